// A full frame of the curve panel at 1280x720, against a bare Direct3D 11 loop on a window of the same size that
// clears, draws as many textured quads in as many draw calls, and presents.
#include "measure.h"

#include "panel/diagdraw.h"
#include "support/screen.h"
#include "support/vtablepatch.h"

#include <d3d11.h>
#include <d3dcompiler.h>
#include <dxgi1_2.h>
#include <wrl/client.h>

#include <cstdlib>

namespace {

using Microsoft::WRL::ComPtr;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr int SAMPLES = 200;
constexpr int ERROR_ROWS = 10;
constexpr double TARGET = 1.5;

using bench::Require;

// 200 rendering intervals around 40 ms, of which ten are anomalies: each has a marker and an error row.
Korvel::QoeSnapshot PanelSnapshot()
{
    using namespace Korvel;
    constexpr TimeStamp time{2024, 3, 4, 7, 8, 9, 10, 0};
    QoeSnapshot snapshot;
    snapshot.curveType = CurveType::RenderInterval;
    int64_t sum = 0;
    for (int i = 0; i < SAMPLES; ++i) {
        // The step is 200 / 10 = 20 samples and the offset half of that, so samples 10, 30 and so
        // on up to 190 are the anomalies. SAMPLES must stay a multiple of ERROR_ROWS: with 30 rows
        // the step would be 6, and 33 samples would match instead of 30.
        const bool anomaly = i % (SAMPLES / ERROR_ROWS) == SAMPLES / ERROR_ROWS / 2;
        const int32_t value = anomaly ? 240 : 38 + i % 5;
        const StatSample sample{i, value, 1000 + i, time};
        const AnomalyType type = anomaly ? AnomalyType::Unsmooth : AnomalyType::None;
        const AnomalyCause cause = anomaly ? AnomalyCause::Network : AnomalyCause::None;
        snapshot.samples.push_back(sample);
        snapshot.points.push_back({cause, type, value, sample});
        if (anomaly)
            snapshot.anomalies.push_back({i, cause, type, sample.frameSeq, value, time});
        sum += value;
    }
    // The extremes are written out by hand from the values in the loop, so they must change along
    // with them. The average is computed: 190 ordinary samples and 10 of 240 ms add up to 10020,
    // and 10020 / 200 is cut to 50.
    snapshot.max = 240;
    snapshot.min = 38;
    snapshot.average = static_cast<int32_t>(sum / SAMPLES);
    snapshot.unsmoothCount = ERROR_ROWS;
    return snapshot;
}

// What a frame hands to the device.
struct FrameWork {
    int draws = 0;
    uint64_t triangles = 0;
    // Vertices of draws whose topology is neither a triangle list nor a strip. They stay out of
    // Quads(), so the bare loop draws nothing in their place, though their calls do count in
    // draws.
    uint64_t lineVertices = 0;

    // Rounds up, so an odd triangle still costs a whole quad: 5 triangles give 3 quads.
    int Quads() const { return static_cast<int>((triangles + 1) / 2); }
};

// An immediate context of a device of our own, whose class is that of the engine's.
ComPtr<ID3D11DeviceContext> AnyContext()
{
    ComPtr<ID3D11DeviceContext> context;
    Require(SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                        nullptr, nullptr, &context)),
            "create a Direct3D 11 device");
    return context;
}

// Counts by patching the immediate context's class, which the engine's device and ours share.
template <typename Frame>
FrameWork CountFrame(ID3D11DeviceContext* anyContext, Frame frame)
{
    // The patches' lambdas write to this and to the topology by reference, so both are declared
    // ahead of the patches and destroyed after them.
    FrameWork work;
    // A draw is judged by the topology last set inside this call. A frame that drew before setting
    // one would have its vertices counted as line vertices.
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    const auto add = [&](UINT vertices) {
        ++work.draws;
        // In a list every three vertices make a triangle, so 6 give 2; in a strip each vertex
        // after the second adds one, so 4 give 2. The check for 3 keeps the unsigned subtraction
        // from wrapping round on a shorter strip.
        if (topology == D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST)
            work.triangles += vertices / 3;
        else if (topology == D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP)
            work.triangles += vertices >= 3 ? vertices - 2 : 0;
        else
            work.lineVertices += vertices;
    };
    using Topology = test::VtablePatch<&ID3D11DeviceContext::IASetPrimitiveTopology>;
    using Draw = test::VtablePatch<&ID3D11DeviceContext::Draw>;
    using DrawIndexed = test::VtablePatch<&ID3D11DeviceContext::DrawIndexed>;
    const Topology topologies(anyContext, [&](ID3D11DeviceContext* self, D3D11_PRIMITIVE_TOPOLOGY value) {
        topology = value;
        Topology::original(self, value);
    });
    const Draw draws(anyContext, [&](ID3D11DeviceContext* self, UINT count, UINT first) {
        add(count);
        Draw::original(self, count, first);
    });
    const DrawIndexed indexed(anyContext, [&](ID3D11DeviceContext* self, UINT count, UINT first, INT base) {
        add(count);
        DrawIndexed::original(self, count, first, base);
    });
    frame();
    return work;
}

constexpr char SHADERS[] = R"(
Texture2D picture : register(t0);
SamplerState linearClamp : register(s0);
struct Vertex {
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
};
Vertex vs(float2 position : POSITION, float2 uv : TEXCOORD0)
{
    Vertex output;
    output.position = float4(position, 0, 1);
    output.uv = uv;
    return output;
}
float4 ps(Vertex input) : SV_TARGET
{
    return picture.Sample(linearClamp, input.uv);
}
)";

// 16 bytes: the position, then the texture coordinates 8 bytes in. The input layout in
// CreatePipeline repeats these offsets and WriteQuads fills the buffer with this type, so the
// three change together.
struct QuadVertex {
    float x, y, u, v;
};

// Glyph-sized quads in rows over the window, with alpha blending, from a vertex buffer written every frame.
class BareLoop {
public:
    static constexpr int QUAD_SIZE = 16;
    static constexpr uint32_t TEXEL = 0xFFF0C040; // opaque amber, as 0xAARRGGBB
    // TEXEL's channels in decimal: F0 is 240, C0 is 192 and 40 is 64. RequireShown looks for this
    // color in the window, so the two constants must change together.
    static constexpr test::Rgb COLOR{240, 192, 64};

    BareLoop(HWND window, FrameWork work) : m_work(work)
    {
        Require(SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                            D3D11_SDK_VERSION, &m_device, nullptr, &m_context)),
                "create a Direct3D 11 device");
        CreateSwapChain(window);
        CreatePipeline();
        CreateTexture();
        // Room for six vertices of 16 bytes per quad, so 500 quads take 48000 bytes. Direct3D
        // refuses a buffer of zero bytes, so the work must hold at least one triangle, which main
        // checks beforehand. WriteQuads can map with discard because the buffer is dynamic and
        // writable by the CPU.
        const D3D11_BUFFER_DESC desc{static_cast<UINT>(sizeof(QuadVertex) * 6 * m_work.Quads()),
                                     D3D11_USAGE_DYNAMIC,
                                     D3D11_BIND_VERTEX_BUFFER,
                                     D3D11_CPU_ACCESS_WRITE,
                                     0,
                                     0};
        Require(SUCCEEDED(m_device->CreateBuffer(&desc, nullptr, &m_vertices)), "create a vertex buffer");
    }

    void Frame()
    {
        constexpr float CLEAR[] = {0.07f, 0.08f, 0.1f, 1};
        m_context->OMSetRenderTargets(1, m_target.GetAddressOf(), nullptr);
        const D3D11_VIEWPORT viewport{0, 0, WIDTH, HEIGHT, 0, 1};
        m_context->RSSetViewports(1, &viewport);
        m_context->ClearRenderTargetView(m_target.Get(), CLEAR);
        WriteQuads();

        constexpr UINT stride = sizeof(QuadVertex), offset = 0;
        m_context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        m_context->IASetInputLayout(m_layout.Get());
        m_context->IASetVertexBuffers(0, 1, m_vertices.GetAddressOf(), &stride, &offset);
        m_context->VSSetShader(m_vertexShader.Get(), nullptr, 0);
        m_context->PSSetShader(m_pixelShader.Get(), nullptr, 0);
        m_context->PSSetShaderResources(0, 1, m_view.GetAddressOf());
        m_context->PSSetSamplers(0, 1, m_sampler.GetAddressOf());
        m_context->OMSetBlendState(m_blend.Get(), nullptr, 0xFFFFFFFF);
        // The quads are shared out over as many draw calls as the panel makes.
        const int quads = m_work.Quads(), draws = std::max(1, std::min(m_work.draws, quads));
        for (int draw = 0, first = 0; draw < draws; ++draw) {
            // Each bound is computed from the total, so rounding loses no quad: 10 quads in 4
            // calls end at 2, 5, 7 and 10, which makes calls of 2, 3, 2 and 3 quads.
            const int next = quads * (draw + 1) / draws;
            m_context->Draw(6 * (next - first), 6 * first);
            first = next;
        }
        // A sync interval of 0 presents without waiting for the vertical blank, which would
        // otherwise govern the measured time. The empty parameters mean that the whole frame has
        // changed.
        constexpr DXGI_PRESENT_PARAMETERS parameters{};
        Require(SUCCEEDED(m_swapChain->Present1(0, 0, &parameters)), "present");
    }

private:
    void CreateSwapChain(HWND window)
    {
        ComPtr<IDXGIFactory2> factory;
        Require(SUCCEEDED(CreateDXGIFactory1(IID_PPV_ARGS(&factory))), "create a DXGI factory");
        // As the engine makes its 8-bit ones.
        DXGI_SWAP_CHAIN_DESC1 desc{};
        desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = 1;
        desc.Scaling = DXGI_SCALING_STRETCH;
        desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
        desc.Flags = DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE;
        Require(
            SUCCEEDED(factory->CreateSwapChainForHwnd(m_device.Get(), window, &desc, nullptr, nullptr, &m_swapChain)),
            "create a swap chain");
        // The view holds a reference to the back buffer, so the local pointer can go. With the
        // discard effect buffer 0 remains the one to draw to, and a single view serves every Frame
        // call.
        ComPtr<ID3D11Texture2D> backBuffer;
        Require(SUCCEEDED(m_swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer))) &&
                    SUCCEEDED(m_device->CreateRenderTargetView(backBuffer.Get(), nullptr, &m_target)),
                "get the back buffer");
    }

    ComPtr<ID3DBlob> Compile(const char* entry, const char* profile) const
    {
        ComPtr<ID3DBlob> code, errors;
        const HRESULT hr =
            D3DCompile(SHADERS, sizeof SHADERS - 1, nullptr, nullptr, nullptr, entry, profile, 0, 0, &code, &errors);
        if (FAILED(hr) && errors)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(errors->GetBufferSize()),
                         static_cast<const char*>(errors->GetBufferPointer()));
        Require(SUCCEEDED(hr), "compile a shader");
        return code;
    }

    void CreatePipeline()
    {
        const ComPtr<ID3DBlob> vs = Compile("vs", "vs_5_0"), ps = Compile("ps", "ps_5_0");
        Require(SUCCEEDED(m_device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr,
                                                       &m_vertexShader)) &&
                    SUCCEEDED(m_device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr,
                                                          &m_pixelShader)),
                "create the shaders");
        const D3D11_INPUT_ELEMENT_DESC layout[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        // Direct3D checks the layout against the input signature in the compiled vertex shader, so
        // that blob must still be at hand here. The semantic names have to match those in SHADERS.
        Require(SUCCEEDED(m_device->CreateInputLayout(layout, std::size(layout), vs->GetBufferPointer(),
                                                      vs->GetBufferSize(), &m_layout)),
                "create the input layout");

        // The color becomes source * alpha + target * (1 - alpha). TEXEL has full alpha, so
        // blending is switched on but the quads still show COLOR, which RequireShown depends on.
        D3D11_BLEND_DESC blend{};
        blend.RenderTarget[0] = {TRUE,
                                 D3D11_BLEND_SRC_ALPHA,
                                 D3D11_BLEND_INV_SRC_ALPHA,
                                 D3D11_BLEND_OP_ADD,
                                 D3D11_BLEND_ONE,
                                 D3D11_BLEND_ZERO,
                                 D3D11_BLEND_OP_ADD,
                                 D3D11_COLOR_WRITE_ENABLE_ALL};
        D3D11_SAMPLER_DESC sampler{};
        sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
        sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        sampler.MaxLOD = D3D11_FLOAT32_MAX;
        Require(SUCCEEDED(m_device->CreateBlendState(&blend, &m_blend)) &&
                    SUCCEEDED(m_device->CreateSamplerState(&sampler, &m_sampler)),
                "create the states");
    }

    void CreateTexture()
    {
        const std::vector<uint32_t> texels(QUAD_SIZE * QUAD_SIZE, TEXEL);
        const D3D11_TEXTURE2D_DESC desc{QUAD_SIZE,
                                        QUAD_SIZE,
                                        1,
                                        1,
                                        DXGI_FORMAT_B8G8R8A8_UNORM,
                                        {1, 0},
                                        D3D11_USAGE_DEFAULT,
                                        D3D11_BIND_SHADER_RESOURCE,
                                        0,
                                        0};
        const D3D11_SUBRESOURCE_DATA content{texels.data(), QUAD_SIZE * sizeof(uint32_t), 0};
        ComPtr<ID3D11Texture2D> texture;
        Require(SUCCEEDED(m_device->CreateTexture2D(&desc, &content, &texture)) &&
                    SUCCEEDED(m_device->CreateShaderResourceView(texture.Get(), nullptr, &m_view)),
                "create the texture");
    }

    void WriteQuads()
    {
        D3D11_MAPPED_SUBRESOURCE mapped{};
        // Discarding hands out fresh memory rather than waiting for the GPU to finish with the
        // last frame's vertices. The old contents are gone, so every vertex has to be written
        // again in each frame.
        Require(SUCCEEDED(m_context->Map(m_vertices.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)), "map");
        auto* vertex = static_cast<QuadVertex*>(mapped.pData);
        // Cells of 20 pixels, 16 for the quad and 4 for the gap, give 1280 / 20 = 64 quads a row.
        constexpr int PER_ROW = WIDTH / (QUAD_SIZE + 4);
        // Pixels become normalized device coordinates: x runs from -1 at 0 to 1 at 1280, while y
        // is flipped and runs from 1 at the top to -1 at 720.
        const auto ndcX = [](int x) { return 2.0f * x / WIDTH - 1; };
        const auto ndcY = [](int y) { return 1 - 2.0f * y / HEIGHT; };
        for (int quad = 0; quad < m_work.Quads(); ++quad) {
            // Quad 65 lands in column 1 of row 1, at pixel (20, 20). The window holds 720 / 20 =
            // 36 rows; from quad 2304 on they start again at the top, so further quads overlap
            // earlier ones instead of leaving the window and costing no pixels.
            const int x = quad % PER_ROW * (QUAD_SIZE + 4),
                      y = quad / PER_ROW % (HEIGHT / (QUAD_SIZE + 4)) * (QUAD_SIZE + 4);
            const float left = ndcX(x), right = ndcX(x + QUAD_SIZE), top = ndcY(y), bottom = ndcY(y + QUAD_SIZE);
            // Both triangles run clockwise on the screen. The loop sets no rasterizer state, and
            // the default one culls counterclockwise triangles.
            const QuadVertex corners[] = {{left, top, 0, 0},    {right, top, 1, 0}, {left, bottom, 0, 1},
                                          {left, bottom, 0, 1}, {right, top, 1, 0}, {right, bottom, 1, 1}};
            vertex = std::copy(std::begin(corners), std::end(corners), vertex);
        }
        m_context->Unmap(m_vertices.Get(), 0);
    }

    FrameWork m_work;
    ComPtr<ID3D11Device> m_device;
    ComPtr<ID3D11DeviceContext> m_context;
    ComPtr<IDXGISwapChain1> m_swapChain;
    ComPtr<ID3D11RenderTargetView> m_target;
    ComPtr<ID3D11VertexShader> m_vertexShader;
    ComPtr<ID3D11PixelShader> m_pixelShader;
    ComPtr<ID3D11InputLayout> m_layout;
    ComPtr<ID3D11ShaderResourceView> m_view;
    ComPtr<ID3D11SamplerState> m_sampler;
    ComPtr<ID3D11BlendState> m_blend;
    ComPtr<ID3D11Buffer> m_vertices;
};

// Each contender's window must show its own frame, or the times say nothing. A window that Wine has only just mapped
// may miss the first presents.
template <typename Frame>
void RequireShown(const test::Window& window, Frame frame, test::Rgb color, const char* what)
{
    // A frame is drawn before each capture, so a later try presents again. One pixel of the color
    // is enough to pass.
    Require(test::WaitUntil([&] {
                frame();
                return window.Capture().Count(color, {0, 0, WIDTH, HEIGHT}, 12) > 0;
            }),
            what);
}

} // namespace

// The order matters: the panel's frame is counted first, the bare loop is built from that count,
// and both windows are checked before anything is timed. The windows are declared first and so are
// destroyed after the panel and the bare loop that draw to them.
int main()
{
    // They overlap, since the screen is 1920 by 1080; the panel lies on top.
    const test::Window bareWindow(WIDTH, HEIGHT, WIDTH / 2, HEIGHT / 2);
    const test::Window panelWindow(WIDTH, HEIGHT);
    const Korvel::QoeSnapshot snapshot = PanelSnapshot();
    Korvel::CDiagDraw panel(panelWindow.Handle(), SAMPLES, snapshot.samples.front().time);

    // The first frame fills the glyph caches; the second is a steady one.
    panel.Draw(snapshot);
    const FrameWork work = CountFrame(AnyContext().Get(), [&] { panel.Draw(snapshot); });
    Require(work.Quads() > 0, "count the panel's quads");
    BareLoop bare(bareWindow.Handle(), work);
    RequireShown(
        panelWindow, [&] { panel.Draw(snapshot); }, {62, 255, 234}, "see the panel's curve");
    RequireShown(
        bareWindow, [&] { bare.Frame(); }, BareLoop::COLOR, "see the bare loop's quads");

    std::printf("\nA panel frame hands over %d draw calls, %llu triangles (%d quads) and %llu line vertices\n",
                work.draws, static_cast<unsigned long long>(work.triangles), work.Quads(),
                static_cast<unsigned long long>(work.lineVertices));
    bench::PrintHeading("Panel frame, 1280x720, 200 points");
    // Both sides pump messages after each frame, so that cost is part of the two times alike.
    const auto [ours, theirs] = bench::MedianTimes(
        {.rounds = 101, .callsPerRound = 5},
        [&] {
            panel.Draw(snapshot);
            test::PumpMessages();
        },
        [&] {
            bare.Frame();
            test::PumpMessages();
        });
    bench::PrintRow({"clear, 10 markers, 10 error rows, present", ours, "bare D3D11", theirs, TARGET});
}
