/*
 * Draws through the Direct3D 9 renderer into real windows and judges it by the colours they show,
 * the codes its calls return and the requests that reach the driver. The fixture's canvas supplies
 * the render environment, and with it the IDirect3D9 object and the device. To force an answer
 * from the driver, a test holds a patch object for one COM method, and the answer lasts as long as
 * that object. Pictures come from memory or from an NV12 surface that the fixture owns and lends
 * to the drawer. The first test does without the fixture, whose canvas would ask for the device
 * too early.
 */
#include <atomic>
#include <thread>
#include "renderengine/canvas.h"
#include "renderengine/drivers.h"

using namespace render;
using namespace test;

namespace {

// D3DFORMAT has no enumerators for these two, so their four-character codes are cast to it.
constexpr auto kYV12 = static_cast<D3DFORMAT>(MAKEFOURCC('Y', 'V', '1', '2'));
constexpr auto kNV12 = static_cast<D3DFORMAT>(MAKEFOURCC('N', 'V', '1', '2'));
// Left, top, right and bottom, not a width and height.
constexpr RenderRect kWindow{0, 0, 200, 100};

struct D3D9 : testing::Test {
    using Conversion = VtablePatch<&IDirect3D9::CheckDeviceFormatConversion>;

    // The cast is unchecked and holds only because the canvas is built with RENDER_TYPE_D3D9.
    D3D9RenderEnv& Env() const { return *static_cast<D3D9RenderEnv*>(canvas.Base().GetRenderEnv()); }

    // The caller has to keep the returned patch in a named variable while it draws. The format is
    // captured by value, since the lambda outlives this call. The target format is ignored, so the
    // answer is the same for any back buffer.
    Conversion AcceptOnly(D3DFORMAT accepted) const
    {
        return {Env().pd3d9, [=](IDirect3D9*, UINT, D3DDEVTYPE, D3DFORMAT format, D3DFORMAT) {
                    return format == accepted ? D3D_OK : D3DERR_NOTAVAILABLE;
                }};
    }

    // The colour bars as a decoder would give them: in an NV12 surface that is larger than the picture.
    RenderImage DecodedBars(uint32_t width, uint32_t height)
    {
        // Rows of luma in the surface, not in the picture: a picture of 48 rows gets 64, and its
        // chroma starts after row 64.
        const uint32_t rows = height + 16;
        const YuvPicture source = ColorBars(width, height);
        D3DLOCKED_RECT rect{};
        // The fixture's member owns the surface; the image returned below carries just a raw
        // pointer to it, so it is usable only as long as that member is not reset.
        if (FAILED(Env().pd3d9Device->CreateOffscreenPlainSurface(width + 32, rows, kNV12, D3DPOOL_DEFAULT, &decoded,
                                                                  nullptr)) ||
            FAILED(decoded->LockRect(&rect, nullptr, 0)))
            throw std::runtime_error("no NV12 surface");
        // Made only once LockRect has succeeded. The surface must be unlocked before it can be
        // drawn from, and no other statement here does that.
        const D3D9SurfaceLock locked(decoded.Get());
        auto* bytes = static_cast<uint8_t*>(rect.pBits);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const Yuv color = SampleAt(source.image, x, y);
                bytes[y * rect.Pitch + x] = color.y;
                // NV12 keeps U and V side by side at half the rows. For x = 4 and 5 at y = 3, U
                // goes to byte 4 and V to byte 5 of chroma row 1. Rows 2 and 3 write the same
                // bytes, so the lower one stays.
                bytes[(rows + y / 2) * rect.Pitch + x] = x % 2 ? color.v : color.u;
            }
        }
        RenderImage image =
            MakePackedImage(IMAGE_FORMAT_NV12, reinterpret_cast<uint8_t*>(decoded.Get()), width, height);
        image.DeviceType = DEVICE_TYPE_GPU;
        // Tells the reader where the chroma starts; with the picture's own height it would take
        // unused luma rows for chroma.
        image.uHeightStride[0] = rows;
        return image;
    }

    // Replaces the texture coordinates of the four corners and leaves the positions null. The
    // array may be a temporary that is gone before the next picture is drawn.
    int SetTexCoords(const std::array<Vec2, 4>& coords) const
    {
        return canvas.VideoDrawer().SetVerAndTexCoords(SHADER_NAME::None, {4, nullptr, coords.data()});
    }

    Canvas canvas{RENDER_TYPE_D3D9};
    const YuvPicture bars = ColorBars(70, 48);
    // Declared after the canvas, so it is released before the canvas is destroyed.
    ComPtr<IDirect3DSurface9> decoded;
};

// Two windows that are the first of the process to ask for the device at once. It runs in a process of its own (see
// CMakeLists.txt), since any earlier window would have made the device already.
TEST(D3D9FirstDevice, IsMadeOnceForTwoWindowsThatAskAtOnce)
{
    // The first window's device is held back until the second window asks for one too: reading the display mode is the
    // last thing that a window does before it asks. A second device lets the first go at once; otherwise the second
    // window is given time to come up against the first's lock.
    using Create = VtablePatch<&IDirect3D9Ex::CreateDeviceEx>;
    using DisplayMode = VtablePatch<&IDirect3D9::GetAdapterDisplayMode>;
    constexpr ULONGLONG kAskingPatienceMs = 30'000, kToTheLockMs = 500;
    IDirect3D9Ex* const d3d = CD3DObjSingleton::GetInstance().GetD3D9();
    std::atomic<int> made = 0, asking = 0;
    // Both threads come through here, hence the atomic counters. The count rises before the real
    // call, so it tells that a window is about to ask, not that it has its answer.
    const DisplayMode counted(d3d, [&](IDirect3D9* self, auto... args) {
        ++asking;
        return DisplayMode::original(self, args...);
    });
    // Polls until the condition holds or the time is up, and does not say which; a caller that
    // cares must test the condition again.
    const auto waitFor = [](const auto& condition, ULONGLONG ms) {
        for (const ULONGLONG deadline = GetTickCount64() + ms; !condition() && GetTickCount64() < deadline;)
            Sleep(1);
    };
    const Create held(d3d, [&](IDirect3D9Ex* self, auto... args) {
        // The atomic increment gives the value 1 to one caller only, so just the first creation is
        // held back and a second one would pass straight through.
        if (++made == 1) {
            waitFor([&] { return asking >= 2; }, kAskingPatienceMs);
            EXPECT_GE(asking, 2) << "the second window never asked for a device";
            waitFor([&] { return made >= 2; }, kToTheLockMs);
        }
        return Create::original(self, args...);
    });

    const Rgb colors[] = {kRed, kBlue};
    IDirect3DDevice9Ex* devices[2]{};
    // Not std::latch: with MinGW's threads its waiter can miss the wake-up and sleep for good.
    std::atomic<int> waiting = 2;
    const auto draw = [&](int index) {
        // A starting line for both threads: the first takes the count from 2 to 1 and spins, the
        // second takes it to 0 and releases both.
        for (--waiting; waiting > 0;)
            std::this_thread::yield();
        // An exception that left a thread's function would end the process, so it is turned into a
        // test failure here.
        try {
            const Canvas canvas(RENDER_TYPE_D3D9, 200, 100, 300 * index, 0);
            // Each thread writes its own slot, and the slots are read after both have been joined,
            // so no lock is needed. The pointers are later compared but not followed, as the
            // canvases are gone by then.
            devices[index] = static_cast<D3D9RenderEnv*>(canvas.Base().GetRenderEnv())->pd3d9Device;
            canvas.SetPen(colors[index], 40);
            canvas.Lines({{0, 50}, {200, 50}});
            canvas.Present();
            EXPECT_TRUE(canvas.window.Shows({{100, 50, colors[index]}})) << "window " << index;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "window " << index << ": " << error.what();
        }
    };
    {
        // The threads are joined at the end of this block, before the counters and devices are
        // checked and while the patches are still in place.
        const std::jthread first(draw, 0), second(draw, 1);
    }
    EXPECT_EQ(made, 1);
    // Without this check, two windows that both failed would pass as sharing one device, since
    // null equals null.
    EXPECT_NE(devices[0], nullptr);
    EXPECT_EQ(devices[0], devices[1]);
}

TEST_F(D3D9, EachWindowClearsItsOwnBackBuffer)
{
    const Canvas later(RENDER_TYPE_D3D9, 200, 100, 300, 0);
    // Leaves a border on all sides that the picture does not cover, where the colour of the clear
    // stays visible.
    const RenderRect inset{40, 20, 160, 80};
    const auto play = [&](const Canvas& on, Rgb border) {
        const RenderColor color = ToColor(border, 0);
        EXPECT_OK(on.VideoDrawer().SetDrawRects(nullptr, &inset));
        for (int frame = 0; frame < 20; ++frame) {
            EXPECT_OK(RENDER_ClearScreen(on.handle, &color));
            // A present with nothing drawn since the clear is refused. The cleared colour has to
            // outlast that refusal, because the picture that follows must appear with the border
            // around it.
            EXPECT_EQ(RENDER_Present(on.handle), RENDER_ERR_PRESENT);
            on.ShowPicture(bars.image);
        }
    };
    {
        const std::jthread first([&] { play(canvas, kRed); }), second([&] { play(later, kBlue); });
    }
    // The point (190, 90) lies outside the inset, so it shows whose clear reached this window: red
    // here, blue in the other.
    EXPECT_TRUE(canvas.window.Shows({{190, 90, kRed}}));
    EXPECT_TRUE(later.window.Shows({{190, 90, kBlue}}));
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn(inset, kDriverYuvTolerance)));
}

TEST_F(D3D9, ShapesAndPicturesTakeTurnsInAFrame)
{
    // The picture takes only the right half, so the left half keeps the first line. At y = 20 the
    // line is white at x = 50 and covered by the picture's red at x = 120. The line at y = 30
    // comes after the picture and is white on top of it.
    const RenderRect right{100, 0, 200, 100};
    ASSERT_OK(canvas.VideoDrawer().SetDrawRects(nullptr, &right));
    canvas.SetPen(kWhite, 4);
    canvas.Lines({{0, 20}, {200, 20}});
    ASSERT_OK(canvas.VideoDrawer().DrawImage(bars.image));
    canvas.Lines({{0, 30}, {200, 30}});
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows({{50, 20, kWhite}, {120, 20, kRed, kDriverYuvTolerance}, {120, 30, kWhite}}));
}

TEST_F(D3D9, ASwapChainIsMadeAtOnceForVerticalSyncAndAgainAfterAFailure)
{
    using Create = VtablePatch<&IDirect3DDevice9::CreateAdditionalSwapChain>;
    std::vector<UINT> intervals;
    const Create patch(Env().pd3d9Device, [&](IDirect3DDevice9* self, D3DPRESENT_PARAMETERS* parameters, auto chain) {
        // Recorded before the count is looked at, so a size of 2 means that the second request is
        // the one to fail.
        intervals.push_back(parameters->PresentationInterval);
        return intervals.size() == 2 ? D3DERR_OUTOFVIDEOMEMORY : Create::original(self, parameters, chain);
    });
    ASSERT_OK(canvas.Base().SetVerticalSync(true));
    // Asking for the setting already in force must not make another chain: the list at the end has
    // a single default interval.
    ASSERT_OK(canvas.Base().SetVerticalSync(true));
    ASSERT_OK(canvas.VideoDrawer().DrawImage(bars.image));
    canvas.Present();

    EXPECT_EQ(canvas.Base().SetVerticalSync(false), RENDER_ERR_DEVICE_SETUP);
    // The failed request leaves no render target behind. The next picture has to make the third
    // request, again with the immediate interval.
    EXPECT_EQ(canvas.Base().GetRenderDC(), nullptr);
    canvas.ShowPicture(bars.image);
    EXPECT_THAT(intervals, testing::ElementsAre(D3DPRESENT_INTERVAL_DEFAULT, D3DPRESENT_INTERVAL_IMMEDIATE,
                                                D3DPRESENT_INTERVAL_IMMEDIATE));
}

TEST_F(D3D9, AWindowWithoutAreaGetsItsSwapChainWhenItGrows)
{
    // A client area of 0 by 0 leaves nothing to make a back buffer for. The window is declared
    // before the base that uses it, so it is destroyed after it.
    Window window(0, 0, 300, 0);
    CD3D9RenderBase base(&Env(), window.Handle());
    EXPECT_EQ(base.GetRenderDC(), nullptr);
    EXPECT_EQ(base.Present(), RENDER_ERR_PRESENT);

    window.Resize(50, 50);
    bool changed = false;
    // The new size is taken up by this call, so it has to come between the resize and the next
    // present.
    EXPECT_OK(base.CheckWindows(changed));
    EXPECT_NE(base.GetRenderDC(), nullptr);
    EXPECT_OK(base.Present());
}

TEST_F(D3D9, AntiAliasingIsRefusedOnSomeAdaptersAndInLargeWindows)
{
    // Either word of an adapter's name is accepted alone, and both together are refused. The two
    // large windows differ by one row: 961 by 540 passes and 961 by 541 does not. Refusals follow
    // acceptances, so the setting must also be switched off again.
    const struct {
        const char* description;
        int width, height;
        bool accepted;
    } kCases[] = {{"NVIDIA RTX", 200, 100, false},
                  {"NVIDIA", 961, 540, true},
                  {"NVIDIA GTX", 200, 100, false},
                  {"RTX", 200, 100, true},
                  {"", 961, 541, false}};
    for (const auto& c : kCases) {
        canvas.Base().SetWindowSize(c.width, c.height);
        canvas.Base().IsWindowSizeChanged();
        // The reference makes &c point into the array, so a failure prints the index of its case.
        EXPECT_EQ(EnableD3D9AntiAlias(canvas.Base(), c.description), c.accepted ? RENDER_OK : RENDER_ERR_UNSUPPORTED)
            << &c - kCases;
        EXPECT_EQ(canvas.Base().IsAntiAliasOn(), c.accepted);
    }
}

TEST_F(D3D9, PackedSurfacesServeWhereYV12DoesNot)
{
    const YuvPicture large = ColorBars(1280, 720);
    // The patch lives until the lambda returns, so the whole draw and the check of the window run
    // with one accepted format.
    const auto showsBars = [&](D3DFORMAT format, const RenderImage& image) {
        const Conversion only = AcceptOnly(format);
        return canvas.ShowsBars(image, kWindow, kDriverYuvTolerance);
    };
    EXPECT_TRUE(showsBars(D3DFMT_YUY2, bars.image));
    EXPECT_TRUE(showsBars(D3DFMT_UYVY, bars.image));
    ASSERT_OK(EnableD3D9AntiAlias(canvas.Base()));
    EXPECT_TRUE(showsBars(D3DFMT_YUY2, large.image));

    const Conversion only = AcceptOnly(D3DFMT_UYVY); // which the scale handle cannot write
    // The size differs from the last picture, so a surface kept from that draw does not fit and a
    // new one has to be found.
    EXPECT_EQ(canvas.VideoDrawer().DrawImage(ColorBars(1280, 360).image), RENDER_ERR_UPLOAD);
}

TEST_F(D3D9, WithoutAYuvSurfaceTheFactoryMovesOn)
{
    // No real format equals D3DFMT_UNKNOWN, so every conversion the drawer asks about is refused.
    const Conversion none = AcceptOnly(D3DFMT_UNKNOWN);
    EXPECT_EQ(canvas.VideoDrawer().DrawImage(bars.image), RENDER_ERR_RESOURCE);
    const Window window(50, 50, 300, 0);
    const InitConfig config{RENDER_TYPE_D3D9, window.Handle(), DEVICE_TYPE_CPU};
    // The factory is asked for Direct3D 9 but falls back to GDI. The handle is declared after the
    // window and so destroyed before it.
    const platform::Unique<void*, &RENDER_Destroy> handle(RENDER_Create(&config));
    EXPECT_EQ(RENDER_GetRenderType(handle.get()), RENDER_TYPE_GDI);
    EXPECT_THAT(EngineErrors(), testing::AllOf(testing::HasSubstr("ResetMainSurface failed!"),
                                               testing::HasSubstr("Check Caps Failed")));
}

TEST_F(D3D9, TenBitsLoseTwoWithoutP010AndAreNeverScaled)
{
    const YuvPicture source = ColorBars(640, 400);
    const YuvPicture deep(
        640, 400,
        [&](uint32_t x, uint32_t y) {
            const Yuv color = SampleAt(source.image, x, y);
            // Eight bits times four leave the two lowest of the ten bits at zero, so dropping them
            // gives the source back exactly: 100 becomes 400 and then 100 again.
            return Yuv{color.y * 4, color.u * 4, color.v * 4};
        },
        BIT_DEPTH_10);
    const Conversion only = AcceptOnly(kYV12);
    ASSERT_OK(EnableD3D9AntiAlias(canvas.Base()));
    canvas.ShowPicture(deep.image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn(kWindow, kDriverYuvTolerance)));
}

// Wine has no P010, so a YUY2 surface of the same pitch and enough rows stands in for it, to be read and not shown.
TEST_F(D3D9, TenBitsGoIntoP010WhereThereIsOne)
{
    using Create = VtablePatch<&IDirect3DDevice9::CreateOffscreenPlainSurface>;
    const Conversion only = AcceptOnly(static_cast<D3DFORMAT>(MAKEFOURCC('P', '0', '1', '0')));
    const Create patch(Env().pd3d9Device, [&](auto self, UINT width, UINT height, D3DFORMAT, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* shared) {
        // YUY2 and P010 luma both take two bytes a pixel. P010 needs half as many chroma rows
        // again, 12 for a picture of 8, and doubling the height gives 16.
        const HRESULT result = Create::original(self, width, 2 * height, D3DFMT_YUY2, pool, surface, shared);
        // Keeps a reference to the drawer's own surface, so that its bytes can be read after the
        // picture has been shown.
        decoded = *surface;
        return result;
    });
    canvas.ShowPicture(YuvPicture(
                           16, 8,
                           [](uint32_t, uint32_t) {
                               return Yuv{1023, 1, 512};
                           },
                           BIT_DEPTH_10)
                           .image);

    D3DLOCKED_RECT rect{};
    ASSERT_HRESULT_SUCCEEDED(decoded->LockRect(&rect, nullptr, D3DLOCK_READONLY));
    const D3D9SurfaceLock locked(decoded.Get());
    // The pitch counts bytes and the pointer 16-bit samples, hence the halving; the chroma begins
    // after 8 rows of luma.
    const auto *luma = static_cast<const uint16_t*>(rect.pBits), *chroma = luma + 8 * rect.Pitch / 2;
    // P010 holds its ten bits at the top of each 16-bit word, a shift by six: 1023 becomes 0xFFC0,
    // 1 becomes 0x0040 and 512 becomes 0x8000.
    EXPECT_THAT((std::array{luma[15], chroma[0], chroma[1]}), testing::ElementsAre(0xFFC0, 0x0040, 0x8000));
}

TEST_F(D3D9, APictureOnTheGpuIsStretchedAndCaught)
{
    RenderImage image = DecodedBars(64, 48);
    const RenderImage* shot = canvas.ScreenShotOf(image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn(kWindow, kDriverYuvTolerance)));
    ASSERT_NE(shot, nullptr);
    // The last column and the last row of the picture. The surface goes on beyond both, so a wrong
    // chroma offset or width would show here.
    EXPECT_EQ(SampleAt(*shot, 63, 0), kYuvGreen);
    EXPECT_EQ(SampleAt(*shot, 0, 47), kYuvBlue);

    image.pData[0] = nullptr;
    EXPECT_EQ(canvas.VideoDrawer().DrawImage(image), RENDER_ERR_TEXTURE);
    // The surface pointer is still null, yet the code changes: the bit depth is judged before the
    // surface is.
    image.BitDepth = BIT_DEPTH_10;
    EXPECT_EQ(canvas.VideoDrawer().DrawImage(image), RENDER_ERR_UNSUPPORTED);
    // The drawer must still work after two refusals. Reset then returns the references that are
    // left, and zero means that the drawer kept none.
    canvas.ShowPicture(bars.image);
    EXPECT_EQ(decoded.Reset(), 0u); // it was only borrowed
}

// The decoded surface has 64 rows of luma and 32 of chroma; a picture of 48 rows reads 24 of them.
TEST_F(D3D9, ASnapshotReadsNoRowBeyondThePicturesSurface)
{
    RenderImage image = DecodedBars(64, 48);
    // The chroma would start at row 73 and end at 97, one past the 96 rows there are. Starting at
    // row 72 it ends at 96 and just fits.
    image.uHeightStride[0] = 96 - 24 + 1;
    EXPECT_EQ(canvas.ScreenShotOf(image), nullptr);
    EXPECT_THAT(EngineErrors(), testing::HasSubstr("larger than its surface"));
    image.uHeightStride[0] = 96 - 24;
    EXPECT_NE(canvas.ScreenShotOf(image), nullptr);
}

TEST_F(D3D9, TextureCoordinatesMirrorAPictureOnTheGpuAtAnyWindowSize)
{
    const RenderImage image = DecodedBars(64, 48);
    const VerAndTexCoords triangle{3, nullptr, DefaultQuadTexCoords.data()};
    // Without a shader, exactly this count of three is refused as unsupported; naming a shader
    // makes the same call an invalid parameter.
    EXPECT_EQ(canvas.VideoDrawer().SetVerAndTexCoords(SHADER_NAME::None, triangle), RENDER_ERR_UNSUPPORTED);
    EXPECT_EQ(canvas.VideoDrawer().SetVerAndTexCoords(SHADER_NAME::VideoI420, triangle), RENDER_ERR_INVALID_PARAM);

    // Swaps left and right: the green of the upper right corner moves to the upper left, and the
    // blue of the lower left to the lower right.
    ASSERT_OK(SetTexCoords({{{0, 0}, {0, 1}, {1, 0}, {1, 1}}}));
    for (const int width : {200, 280}) {
        canvas.window.Resize(width, 100);
        EXPECT_TRUE(canvas.window.Shows([&](const Picture& picture) {
            // Drawn inside the check, so the pixels read are those of a draw made after the
            // resize. The coordinates were set once and must hold at both widths.
            canvas.ShowPicture(image);
            return IsNear(picture.At(8, 8), kGreen, kDriverYuvTolerance) &&
                   IsNear(picture.At(width - 8, 92), kBlue, kDriverYuvTolerance);
        }));
    }
    // Changed coordinates work for pictures on the GPU only. Once the defaults are back, a picture
    // from memory is accepted again, as the last line shows.
    EXPECT_EQ(canvas.VideoDrawer().DrawImage(bars.image), RENDER_ERR_UNSUPPORTED);

    ASSERT_OK(SetTexCoords(DefaultQuadTexCoords));
    canvas.ShowPicture(image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 280, 100}, kDriverYuvTolerance)));
    canvas.ShowPicture(bars.image);
}

TEST_F(D3D9, AntiAliasingDrawsAPictureOnTheGpuFromASmallerLevel)
{
    const RenderImage image = DecodedBars(960, 480);
    ASSERT_OK(EnableD3D9AntiAlias(canvas.Base()));
    canvas.ShowPicture(image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn(kWindow, kDriverYuvTolerance)));

    // Selects columns 576 to 672 and rows 48 to 96 of the 960 by 480 picture, a piece of one
    // colour. If the coordinates did not fit the smaller level, other colours could come in.
    ASSERT_OK(SetTexCoords({{{0.6f, 0.1f}, {0.6f, 0.2f}, {0.7f, 0.1f}, {0.7f, 0.2f}}}));
    canvas.ShowPicture(image);
    EXPECT_TRUE(canvas.window.Shows({{8, 92, kGreen, kDriverYuvTolerance}}));
}

} // namespace
