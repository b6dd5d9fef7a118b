/*
 * Feeds the Direct3D 11 back end with textures, views and swap chains that behave as a decoder or
 * a newer system would provide them. A decoded picture is built by interleaving the planes of a
 * planar one in memory and uploading the bytes, both as two views and as a slice of an array. The
 * swap chains are made by patching method tables: a query on a real chain leads to an empty
 * object, whose patched methods answer from the public fields of NewerSwapChains and record what
 * they are told. The patches live as long as the object that made them, so that object must be
 * created before the code that is to meet them.
 */
#include "renderengine/d3d11standins.h"

using namespace render;

namespace test {
namespace {

// Puts the pixels into the last slice and zeros into the others. With one slice, the last is the
// only one.
ComPtr<ID3D11Texture2D> MakeTexture(ID3D11Device* device, DXGI_FORMAT format, UINT width, UINT height,
                                    const uint8_t* pixels, UINT pitch, UINT slices = 1)
{
    const D3D11_TEXTURE2D_DESC desc{
        width, height, 1, slices, format, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // A two-plane texture reads one and a half times pitch * height bytes for a slice, so twice
    // that covers each format used here.
    const std::vector<uint8_t> blank(pitch * height * 2);
    std::vector<D3D11_SUBRESOURCE_DATA> content(slices, {blank.data(), pitch, 0});
    content.back().pSysMem = pixels;
    ComPtr<ID3D11Texture2D> texture;
    EXPECT_EQ(device->CreateTexture2D(&desc, content.data(), &texture), S_OK);
    return texture;
}

// Rows of interleaved chroma are as many bytes wide as rows of luma, so both planes fit one column
// of rows: 24 rows of NV12 become 36 rows of R8.
HRESULT CreateTwoPlanesAsOne(ID3D11Device* device, const D3D11_TEXTURE2D_DESC* wanted,
                             const D3D11_SUBRESOURCE_DATA* content, ID3D11Texture2D** texture)
{
    D3D11_TEXTURE2D_DESC desc = *wanted;
    if (desc.Format == DXGI_FORMAT_NV12 || desc.Format == DXGI_FORMAT_P010) {
        desc.Format = desc.Format == DXGI_FORMAT_NV12 ? DXGI_FORMAT_R8_UNORM : DXGI_FORMAT_R16_UNORM;
        desc.Height += desc.Height / 2;
    }
    return VtablePatch<&ID3D11Device::CreateTexture2D>::original(device, &desc, content, texture);
}

// Takes the object as a plain first argument, which is how a COM method receives it. Whatever
// interface is asked for, the answer is the same object.
HRESULT STDMETHODCALLTYPE AnswerWithItself(void* self, REFIID, void** result)
{
    *result = self;
    return S_OK;
}

// The blank objects are members of NewerSwapChains, so no release may ever destroy them.
ULONG STDMETHODCALLTYPE CountNothing(void*)
{
    return 1;
}

// Every swap chain shares its method table with this one.
ComPtr<IDXGISwapChain1> AnySwapChain(ID3D11Device* device, HWND window)
{
    ComPtr<IDXGIDevice> dxgi;
    ComPtr<IDXGIAdapter> adapter;
    ComPtr<IDXGIFactory2> factory;
    ComPtr<IDXGISwapChain1> swapChain;
    device->QueryInterface(dxgi.GetAddressOf());
    dxgi->GetAdapter(&adapter);
    adapter->GetParent(IID_PPV_ARGS(factory.GetAddressOf()));
    DXGI_SWAP_CHAIN_DESC1 desc{};
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = desc.BufferCount = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    factory->CreateSwapChainForHwnd(device, window, &desc, nullptr, nullptr, &swapChain);
    return swapChain;
}

} // namespace

CD3D11RenderBase& D3D11Base(const Canvas& canvas)
{
    // The cast to a reference throws std::bad_cast for a canvas of another render type.
    // D3D11Device below does not check this, so it needs a Direct3D 11 canvas.
    return dynamic_cast<CD3D11RenderBase&>(canvas.Base());
}

ID3D11Device* D3D11Device(const Canvas& canvas)
{
    return static_cast<D3D11RenderEnv*>(canvas.Base().GetRenderEnv())->pD3d11Device;
}

// The patch is declared ahead of the textures, so it is already in place when m_slices is created
// below. It stays for the life of the object and so also meets two-plane textures that the engine
// creates meanwhile.
DecodedPicture::DecodedPicture(ID3D11Device* device, const RenderImage& planar)
    : image(planar), m_twoPlaneTextures(device, CreateTwoPlanesAsOne)
{
    const bool deep = planar.BitDepth == BIT_DEPTH_10;
    const UINT bytes = deep ? 2 : 1, width = planar.uWidth[0], height = planar.uHeight[0];
    // The chroma starts after the allocated rows, not after the visible ones. An 8-bit picture of
    // 80 by 16 has 24 rows allocated, its chroma at byte 1920 and 2880 bytes in all.
    const UINT pitch = width * bytes, allocated = height + 8;
    std::vector<uint8_t> surface(pitch * allocated * 3 / 2);
    uint8_t* chroma = surface.data() + pitch * allocated;
    for (int plane = 0; plane < 3; ++plane) {
        for (UINT y = 0; y < planar.uHeight[plane]; ++y) {
            for (UINT x = 0; x < planar.uWidth[plane]; ++x) {
                uint16_t sample = 0;
                std::memcpy(&sample, planar.pData[plane] + y * planar.uWidthStride[plane] + x * bytes, bytes);
                // P010 keeps its ten bits at the top of the word, the planar picture at the
                // bottom: 512 becomes 32768.
                sample <<= deep ? 6 : 0;
                // Plane 1 goes to the even places of a chroma row and plane 2 to the odd ones.
                uint8_t* out =
                    plane == 0 ? &surface[y * pitch + x * bytes] : chroma + y * pitch + (2 * x + plane - 1) * bytes;
                std::memcpy(out, &sample, bytes);
            }
        }
    }

    const auto view = [&](DXGI_FORMAT format, UINT divisor, const uint8_t* pixels, ID3D11ShaderResourceView** result) {
        // The view keeps its own reference to the texture, which may therefore be a temporary.
        device->CreateShaderResourceView(
            MakeTexture(device, format, width / divisor, height / divisor, pixels, pitch).Get(), nullptr, result);
    };
    view(deep ? DXGI_FORMAT_R16_UNORM : DXGI_FORMAT_R8_UNORM, 1, surface.data(), &m_luma);
    view(deep ? DXGI_FORMAT_R16G16_UNORM : DXGI_FORMAT_R8G8_UNORM, 2, chroma, &m_chroma);
    m_slices =
        MakeTexture(device, deep ? DXGI_FORMAT_P010 : DXGI_FORMAT_NV12, width, allocated, surface.data(), pitch, 2);
    m_record = {this, m_luma.Get(), m_chroma.Get()};

    image.DeviceType = DEVICE_TYPE_GPU;
    image.eImageFormat = IMAGE_FORMAT_NV12;
    // The image points into this object, so it can be used only while the object lives.
    image.pData[0] = reinterpret_cast<uint8_t*>(&m_record);
    image.uWidthStride[0] = width;
    image.uHeightStride[0] = allocated;
}

NewerSwapChains::NewerSwapChains(const Canvas& canvas)
{
    auto* swapChain = m_swapChain.As<IDXGISwapChain4>();
    auto* output = m_output.As<IDXGIOutput6>();
    // IUnknown's three methods come first in every table.
    for (Blank* blank : {&m_swapChain, &m_output}) {
        blank->methods[0] = reinterpret_cast<void*>(&AnswerWithItself);
        blank->methods[1] = blank->methods[2] = reinterpret_cast<void*>(&CountNothing);
    }

    // Window and chain go away with the constructor. The patches remain, since they sit in the
    // table that later chains use too.
    const Window window(10, 10, 1000, 1000);
    const ComPtr<IDXGISwapChain1> real = AnySwapChain(D3D11Device(canvas), window.Handle());
    // The cast picks the plain method from the overloads of QueryInterface.
    constexpr auto kQuery =
        static_cast<HRESULT (STDMETHODCALLTYPE IUnknown::*)(REFIID, void**)>(&IUnknown::QueryInterface);
    Patch<kQuery>(real.Get(), [=](IUnknown* self, REFIID id, void** result) {
        if (id == __uuidof(IDXGISwapChain3) || id == __uuidof(IDXGISwapChain4))
            return *result = swapChain, S_OK;
        return VtablePatch<kQuery>::original(self, id, result);
    });
    Patch<&IDXGISwapChain::GetContainingOutput>(
        real.Get(), [=, this](auto*, IDXGIOutput** result) { return display ? (*result = output, S_OK) : E_FAIL; });
    // Only GetContainingOutput hands out this output, and only with a display set, so the optional
    // has a value here.
    Patch<&IDXGIOutput6::GetDesc1>(
        output, [this](auto*, DXGI_OUTPUT_DESC1* desc) { return desc->ColorSpace = *display, S_OK; });
    Patch<&IDXGISwapChain3::CheckColorSpaceSupport>(
        swapChain, [this](auto*, DXGI_COLOR_SPACE_TYPE space, UINT* support) {
            return *support = supported.contains(space) ? DXGI_SWAP_CHAIN_COLOR_SPACE_SUPPORT_FLAG_PRESENT : 0, S_OK;
        });
    // The space is recorded even when the answer is a failure.
    Patch<&IDXGISwapChain3::SetColorSpace1>(
        swapChain, [this](auto*, DXGI_COLOR_SPACE_TYPE space) { return chosen = space, answer; });
    Patch<&IDXGISwapChain4::SetHDRMetaData>(swapChain,
                                            [this](auto*, DXGI_HDR_METADATA_TYPE type, UINT size, void* data) {
                                                EXPECT_EQ(type, DXGI_HDR_METADATA_TYPE_HDR10);
                                                // Eight coordinates of 2 bytes, two luminances of 4
                                                // and two light levels of 2 make 28.
                                                EXPECT_EQ(size, 28u);
                                                return metadata = *static_cast<DXGI_HDR_METADATA_HDR10*>(data), S_OK;
                                            });
}

} // namespace test
