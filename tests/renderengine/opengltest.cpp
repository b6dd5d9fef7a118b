// What only the OpenGL back end does: its context, texture units, off-screen target and draw callback.
#include "base/renderbase/openglrenderbase.h"
#include "renderengine/canvas.h"

using namespace render;
using namespace test;

// The program's imports, through which GLEW and the engine both call these.
#ifdef _WIN64
extern decltype(&glGetString) g_importedGetString asm("__imp_glGetString");
// The asm label binds each variable to the linker's import slot for that function, so assigning to
// it redirects every call made through the slot, including calls compiled into other parts of the
// program.
extern decltype(&glDrawArrays) g_importedDrawArrays asm("__imp_glDrawArrays");
extern decltype(&glTexImage2D) g_importedTexImage2D asm("__imp_glTexImage2D");
extern decltype(&glTexSubImage2D) g_importedTexSubImage2D asm("__imp_glTexSubImage2D");
#else
// In 32-bit builds the slot carries the stdcall name, which ends in the size of the arguments in
// bytes: glDrawArrays takes three of four bytes, hence @12, and glTexImage2D takes nine, hence
// @36. A wrong number fails at link time.
extern decltype(&glGetString) g_importedGetString asm("__imp__glGetString@4");
extern decltype(&glDrawArrays) g_importedDrawArrays asm("__imp__glDrawArrays@12");
extern decltype(&glTexImage2D) g_importedTexImage2D asm("__imp__glTexImage2D@36");
extern decltype(&glTexSubImage2D) g_importedTexSubImage2D asm("__imp__glTexSubImage2D@36");
#endif

namespace {

// Replaces one of GLEW's function pointers, or an import, for a scope.
template <typename Function>
class Replaced {
public:
    // The slot alone decides Function. type_identity_t keeps the second argument out of the
    // deduction, so nullptr or the name of a function template's instance converts to the slot's
    // type.
    Replaced(Function& slot, std::type_identity_t<Function> replacement) : m_slot(slot), m_original(slot)
    {
        DWORD protection = 0;
        // An import slot may lie in a read-only page, where the plain assignment would fault. The
        // page stays writable afterwards, which the destructor relies on to put the old pointer
        // back.
        VirtualProtect(&slot, sizeof slot, PAGE_READWRITE, &protection);
        slot = replacement;
    }
    ~Replaced() { m_slot = m_original; }

private:
    Function& m_slot;
    Function m_original;
};

// Gives a version such as "1.4.0" for <1, 4>. Both numbers must be single digits, since each
// becomes one character. Any name other than the two versions gets a null pointer, the list of
// extensions included.
template <int Major, int Minor>
const GLubyte* GLAPIENTRY OldDriverText(GLenum name)
{
    static constexpr GLubyte kVersion[] = {'0' + Major, '.', '0' + Minor, '.', '0', 0}, kLanguage[] = "1.10";
    return name == GL_VERSION ? kVersion : name == GL_SHADING_LANGUAGE_VERSION ? kLanguage : nullptr;
}

// A shader that was never compiled keeps a compile status of false and raises no OpenGL error, so
// only a check of that status can notice.
void GLAPIENTRY FailToCompile(GLuint) {}

// Draws, texture storages made, and copies into storage that there was.
struct Counted {
    // Shared by the whole process and not reset by Replaced, so a test has to zero them before
    // each stretch it counts.
    static inline int draws, storages, copies;
    // Read from the import slots at start-up, before a test replaces them. The counting functions
    // must forward through these copies: a call by the plain name would go through the replaced
    // slot and recurse without end.
    static inline decltype(&glDrawArrays) drawArrays = g_importedDrawArrays;
    static inline decltype(&glTexImage2D) texImage2D = g_importedTexImage2D;
    static inline decltype(&glTexSubImage2D) texSubImage2D = g_importedTexSubImage2D;

    static void GLAPIENTRY DrawArrays(GLenum mode, GLint first, GLsizei count)
    {
        ++draws;
        drawArrays(mode, first, count);
    }
    static void GLAPIENTRY TexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height,
                                      GLint border, GLenum format, GLenum type, const void* pixels)
    {
        ++storages;
        texImage2D(target, level, internal, width, height, border, format, type, pixels);
    }
    static void GLAPIENTRY TexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                         GLenum format, GLenum type, const void* pixels)
    {
        ++copies;
        texSubImage2D(target, level, x, y, width, height, format, type, pixels);
    }
};

// Leaves the program unbound and an error pending, so a caller finds out only by asking glGetError
// after the call.
void GLAPIENTRY FailToUseProgram(GLuint)
{
    glEnable(GL_NONE); // any error will do
}

class OpenGL : public testing::Test {
protected:
    COpenGLRenderBase& Base() const { return static_cast<COpenGLRenderBase&>(canvas.Base()); }
    CGLWinSys& WinSys() const { return *static_cast<CGLWinSys*>(Base().GetRenderEnv()); }
    std::shared_ptr<IGPURes> MakeTextures() const
    {
        return MakeGPURes(canvas.Factory().m_pRenderBase, RENDER_TYPE_OPENGL);
    }

    // Takes all the units that are free, and returns them.
    std::vector<uint32_t> TakeFreeUnits() const
    {
        // Allocation goes on until the first refusal. The units stay taken after the return, so a
        // test that wants some of them free must hand them back with ReleaseTextureUnits.
        const GLContextScope context(WinSys());
        std::vector<uint32_t> units;
        for (uint32_t unit = 0; Base().AllocTextureUnits(1, &unit);)
            units.push_back(unit);
        return units;
    }

    // With plain OpenGL, into whichever target is set.
    void Fill(const RECT& fromLowerLeft, Rgb color) const
    {
        const GLContextScope context(WinSys());
        // Saves the scissor box and whether the test is on, so the caller's clipping survives. The
        // clear colour is not part of this group and stays changed.
        glPushAttrib(GL_SCISSOR_BIT);
        glEnable(GL_SCISSOR_TEST);
        // A RECT holds left, top, right, bottom in that order, but OpenGL counts rows from below,
        // so its second field is the lower edge here. {15, 5, 20, 10} becomes a scissor box at
        // (15, 5), five wide and five high.
        const auto [left, bottom, right, top] = fromLowerLeft;
        glScissor(left, bottom, right - left, top - bottom);
        glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glPopAttrib();
    }

    Canvas canvas{RENDER_TYPE_OPENGL};
    const YuvPicture bars = ColorBars(64, 48);
};

TEST(OpenGLDriver, OneThatIsTooOldIsRefused)
{
    // Both strings have to pass: a sufficient OpenGL version with too old a shading language is
    // refused, and "2.0" falls short where "2.0.0" does not.
    EXPECT_TRUE(IsGLVersionSupported("2.0.0", "1.10"));
    EXPECT_TRUE(IsGLVersionSupported("4.6.0 - Build 27", "4.60"));
    EXPECT_FALSE(IsGLVersionSupported("2.0", "1.10"));
    EXPECT_FALSE(IsGLVersionSupported("2.1.0", "1.00"));

    const Window window(200, 100);
    const InitConfig config{RENDER_TYPE_OPENGL, window.Handle(), DEVICE_TYPE_CPU};
    // Must stand before RENDER_Create, which asks for the version while it sets up the engine.
    const Replaced driver(g_importedGetString, OldDriverText<1, 4>);
    EXPECT_EQ(RENDER_Create(&config), nullptr);
    EXPECT_THAT(EngineErrors(), testing::HasSubstr("OpenGL is version is too low, unsupport!"));
    // A refused engine must not leave its half-made context current on the calling thread.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST(OpenGLDriver, OneWithoutFramebufferObjectsStillDraws)
{
    // The replacements are declared before the canvas, so they are in place while it starts up and
    // are undone only after it has been destroyed.
    const Replaced driver(g_importedGetString, OldDriverText<2, 1>);
    const Replaced noGenerate(glGenFramebuffers, nullptr);
    const Replaced noBind(glBindFramebuffer, nullptr);
    const Canvas canvas(RENDER_TYPE_OPENGL);
    EXPECT_EQ(canvas.Base().GetOffScreenRes(), nullptr);
    canvas.ShowPicture(ColorBars(64, 48).image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 200, 100})));
}

TEST(OpenGLHost, ItsOwnContextStaysCurrentAndUntouched)
{
    const Window hostWindow(50, 50, 300, 0);
    CWGLWinSysImp host(hostWindow.Handle());
    ASSERT_TRUE(host.MakeCurrent());
    const HGLRC hostContext = wglGetCurrentContext();
    // Each context numbers its textures by itself. If the engine deleted its own names while this
    // context was current, it would delete these instead.
    std::array<GLuint, 8> hostTextures{}; // the same names as the engine's
    glGenTextures(hostTextures.size(), hostTextures.data());
    // glGenTextures only reserves names. A name becomes a texture when it is first bound, and
    // until then glIsTexture would say false at the end of the test.
    for (const GLuint texture : hostTextures)
        glBindTexture(GL_TEXTURE_2D, texture);

    {
        Canvas canvas(RENDER_TYPE_OPENGL);
        const YuvPicture bars = ColorBars(64, 48);
        canvas.ShowPicture(bars.image);
        EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 200, 100})));
        EXPECT_EQ(wglGetCurrentContext(), hostContext);

        // From here on the engine's context cannot be made current, not even to delete its objects.
        EXPECT_OK(canvas.VideoDrawer().DrawImage(bars.image));
        canvas.window.Destroy();
        EXPECT_EQ(RENDER_Present(canvas.handle), RENDER_ERR_GL_CONTEXT);
        EXPECT_EQ(canvas.VideoDrawer().DrawImage(bars.image), RENDER_ERR_GL_CONTEXT);
        EXPECT_EQ(canvas.Base().ClearScreen(0, 0, 0, 0), RENDER_ERR_GL_CONTEXT);
    }

    // Asked again after the canvas is gone, because its destructor runs with a window that no
    // longer exists and must still hand the host its context back.
    EXPECT_EQ(wglGetCurrentContext(), hostContext);
    EXPECT_EQ(wglGetCurrentDC(), host.GetHDC());
    EXPECT_THAT(hostTextures, testing::Each(testing::Truly([](GLuint name) { return glIsTexture(name); })));
    host.DoneCurrent();
}

TEST_F(OpenGL, TextNeedsNoFreeTextureUnitAndLeavesThePictureItsOwn)
{
    canvas.ShowPicture(bars.image);
    // Unit 0 is missing from the free ones because the picture holds it. From here on no unit is
    // left, so the text has to borrow one that is in use.
    ASSERT_THAT(TakeFreeUnits(), testing::Not(testing::Contains(0u)));

    canvas.SetFont(kBlack, 30);
    // The second frame draws the picture after text has been drawn, which would show the wrong
    // texture if the text had not restored the binding of the unit it borrowed.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_OK(canvas.VideoDrawer().DrawImage(bars.image));
        canvas.Text("HH", {30, 10});
        canvas.Present();
    }
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 200, 100})));
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) {
        return picture.Count(kBlack, {30, 10, 80, 45}) > 50;
    }));
}

// A line is one draw from the atlas, whose storage is made once for its size and then only copied into.
TEST_F(OpenGL, ALineIsOneDrawAndItsAtlasKeepsItsStorage)
{
    constexpr char kLine[] = "Seq 1024: 40 ms, lost 7%";
    canvas.SetFont(kWhite, 16);
    // Makes the atlas before the counting starts. Its glyphs are only some of those in kLine, so
    // the first counted line still has new ones to copy.
    canvas.Text("Seq 1024", {4, 4});
    const Replaced drawing(g_importedDrawArrays, Counted::DrawArrays);
    const Replaced storing(g_importedTexImage2D, Counted::TexImage2D);
    const Replaced copying(g_importedTexSubImage2D, Counted::TexSubImage2D);
    // The first pass adds all the missing glyphs in a single copy; the second finds them in the
    // atlas and copies nothing.
    for (const int copies : {1, 0}) {
        Counted::draws = Counted::storages = Counted::copies = 0;
        canvas.Text(kLine, {4, 40});
        EXPECT_EQ(Counted::draws, 1);
        EXPECT_EQ(Counted::storages, 0);
        EXPECT_EQ(Counted::copies, copies);
    }
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) {
        return picture.Count(kWhite, {0, 0, 200, 30}, 60) > 50 && picture.Count(kWhite, {0, 36, 200, 70}, 60) > 100;
    }));
}

TEST_F(OpenGL, TexturesThatCouldNotBeBuiltAreTriedAgainAndKeepNoUnit)
{
    const std::vector<uint32_t> units = TakeFreeUnits();
    // The test needs units[1], units[2] and the last one to be three different units.
    ASSERT_GT(units.size(), 3u);
    // Two units are free, but an I420 picture has three planes. The second attempt must fail in
    // the same way, which also covers what the first one left behind.
    Base().ReleaseTextureUnits(2, &units[1]);
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(canvas.VideoDrawer().DrawImage(bars.image), RENDER_ERR_GL);

    Base().ReleaseTextureUnits(1, &units.back());
    canvas.ShowPicture(bars.image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 200, 100})));

    ASSERT_OK(canvas.Factory().m_pBasicImageDrawer->ResetByImage(bars.image));
    // Resetting the drawer gave up its three units, so exactly those can be taken again. A unit
    // leaked by a failed attempt would be missing here.
    EXPECT_THAT(TakeFreeUnits(), testing::ElementsAre(1, 2, units.back()));
}

TEST_F(OpenGL, AProgramOrDrawThatFailedSaysSoAndIsTriedAgain)
{
    const RenderColor fill = ToColor(kRed);
    const RenderRect rect{0, 0, 200, 100};
    canvas.SetPen(kRed, 1, &fill);
    {
        // The ellipse's program is built when it is first drawn, so the failure reaches the caller
        // of the draw and not the creation of the canvas.
        const Replaced compiler(glCompileShader, FailToCompile);
        EXPECT_EQ(RENDER_DrawEllipse(canvas.handle, &rect), RENDER_ERR_GL_COMPILE);
    }
    {
        const Replaced use(glUseProgram, FailToUseProgram);
        EXPECT_EQ(RENDER_DrawEllipse(canvas.handle, &rect), RENDER_ERR_GL);
        EXPECT_EQ(canvas.VideoDrawer().DrawImage(bars.image), RENDER_ERR_GL);
    }
    // Works only if neither failure was remembered as a finished program.
    ASSERT_OK(RENDER_DrawEllipse(canvas.handle, &rect));
    canvas.Present();
    // (3, 3) lies in the rectangle but outside the ellipse: with half axes of 100 and 50, 0.97² +
    // 0.94² is about 1.8, which is more than 1.
    EXPECT_TRUE(canvas.window.Shows({{100, 50, kRed}, {3, 3, kBlack}}));
}

TEST_F(OpenGL, EachDrawUsesItsOwnIndices)
{
    const auto& pBase = canvas.Factory().m_pRenderBase;
    CRenderPipelineDrawer upper(pBase, RENDER_TYPE_OPENGL), lower(pBase, RENDER_TYPE_OPENGL);
    const auto upload = [](CRenderPipelineDrawer& pipeline, Rgb color, std::vector<uint32_t> indices) {
        // The colours and indices die when the lambda returns, before anything is drawn, so the
        // pipeline has to take them over during the call below.
        const std::vector colors(4, ToColor(color));
        EXPECT_OK(pipeline.SetPipeline({.eShaderName = SHADER_NAME::Geometry}));
        EXPECT_OK(pipeline.SetVerAndTexCoords(SHADER_NAME::Geometry,
                                              {4, DefaultQuadVertices.data(), nullptr, colors.data(),
                                               static_cast<uint32_t>(indices.size()), indices.data()}));
    };
    upload(upper, kRed, {0, 1, 2});
    upload(lower, kBlue, {1, 2, 3});
    // Both uploads come before both draws. If the pipelines shared an index buffer, the upper one
    // would now draw with the indices of the lower.
    ASSERT_OK(upper.DrawGeometry());
    ASSERT_OK(lower.DrawGeometry());
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows({{180, 10, kRed}, {20, 90, kBlue}}));

    // Without indices the four vertices are drawn in order and cover the whole window, so indices
    // left from the first upload would show as a blue corner.
    upload(upper, kGreen, {});
    ASSERT_OK(upper.DrawGeometry());
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows({{180, 10, kGreen}, {20, 90, kGreen}}));
}

TEST_F(OpenGL, PicturesOfOtherFormatsOrWithoutAPlaneAreRefused)
{
    const struct {
        RenderDeviceType device;
        ImageFormat format;
        int missingPlane, result;
    } cases[] = {
        {DEVICE_TYPE_CPU, IMAGE_FORMAT_I444, -1, RENDER_ERR_UNSUPPORTED},
        {DEVICE_TYPE_CPU, IMAGE_FORMAT_YUV_1, -1, RENDER_ERR_UNSUPPORTED},
        {DEVICE_TYPE_GPU, IMAGE_FORMAT_NV12, -1, RENDER_ERR_UNSUPPORTED},
        {RenderDeviceType{2}, IMAGE_FORMAT_I420, -1, RENDER_ERR_UNSUPPORTED},
        {DEVICE_TYPE_CPU, IMAGE_FORMAT_I420, 2, RENDER_ERR_NULL},
        {DEVICE_TYPE_CPU, IMAGE_FORMAT_NV12, 1, RENDER_ERR_NULL},
        {DEVICE_TYPE_CPU, IMAGE_FORMAT_GRAY8, 0, RENDER_ERR_NULL},
        {DEVICE_TYPE_GPU, IMAGE_FORMAT_RGB32, 0, RENDER_ERR_NULL},
    };
    const std::shared_ptr<IGPURes> textures = MakeTextures();
    for (const auto& [device, format, missingPlane, result] : cases) {
        RenderImage picture = bars.image;
        picture.DeviceType = device;
        picture.eImageFormat = format;
        // -1 keeps all the planes, so such a case is refused for its device or format alone.
        if (missingPlane >= 0)
            picture.pData[missingPlane] = nullptr;
        // A refusal must not leave textures behind that let the same picture pass the next time.
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(textures->UpdateGPURes(picture), result) << "device " << device << ", format " << format;
    }
}

// No program shows these, so the texture itself is read.
TEST_F(OpenGL, TenBitSamplesArriveWhole)
{
    // Values above 255 need both bytes. Chroma is taken at even positions, so the four samples are
    // 1000, 1000 + 2, 1000 + 3 * 2 and 1000 + 2 + 3 * 2.
    const auto sample = [](uint32_t x, uint32_t y) { return Yuv{0, 0, static_cast<int>(1000 + x + 3 * y)}; };
    const std::shared_ptr<IGPURes> textures = MakeTextures();
    ASSERT_OK(textures->UpdateGPURes(YuvPicture(4, 4, sample, BIT_DEPTH_10).image));

    const GLContextScope context(WinSys());
    std::array<uint16_t, 4> cr{};
    glBindTexture(GL_TEXTURE_2D, textures->GetResourceID()[2]);
    // Each texel holds one sample, its low byte as luminance and its high byte as alpha. Read as
    // two bytes, they form the 16-bit number again on a little-endian machine.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, cr.data());
    EXPECT_THAT(cr, testing::ElementsAre(1000, 1002, 1006, 1008));
}

TEST_F(OpenGL, APictureOnTheGpuIsDrawnAndNeverDeleted)
{
    // The lowest byte is the first channel, and Bitmap_BGRA8 exchanges the first and the third, so
    // it comes out as blue.
    constexpr uint32_t kBlueTexel = 0xFF0000FF;
    RenderImage picture = MakePackedImage(IMAGE_FORMAT_RGB32, reinterpret_cast<const uint8_t*>(&kBlueTexel), 1, 1);
    std::shared_ptr<IGPURes> decoder = MakeTextures();
    ASSERT_OK(decoder->UpdateGPURes(picture));
    const GLuint texture = *decoder->GetResourceID();
    picture.DeviceType = DEVICE_TYPE_GPU;
    // For a picture on the GPU this field carries the name of a texture and not an address.
    picture.pData[0] = reinterpret_cast<uint8_t*>(uintptr_t{texture});
    {
        // The pipeline ends with this block, so the check below sees whether its destruction took
        // the borrowed texture along.
        CRenderPipelineDrawer pipeline(canvas.Factory().m_pRenderBase, RENDER_TYPE_OPENGL);
        ASSERT_OK(pipeline.SetPipeline({.eShaderName = SHADER_NAME::Bitmap_BGRA8}));
        ASSERT_OK(pipeline.SetVerAndTexCoords(SHADER_NAME::Bitmap_BGRA8,
                                              {4, DefaultQuadVertices.data(), DefaultQuadTexCoords.data()}));
        ASSERT_OK(pipeline.DrawImage(picture));
    }
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows({{100, 50, kBlue}}));

    const GLContextScope context(WinSys());
    EXPECT_TRUE(glIsTexture(texture));
    // The decoder's textures own the name, and releasing them is what deletes it.
    decoder = nullptr;
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(OpenGL, OffScreenTargetStartsEachFrameCleanAndIsStretchedOverTheWindow)
{
    const std::shared_ptr<IGPURes> target = Base().GetOffScreenRes();
    ImageCommonInfo wrongFormat = ImageMidInfo(20, 10);
    wrongFormat.m_eImageFormat = IMAGE_FORMAT_BGRA;
    EXPECT_EQ(target->ResetRes(wrongFormat), RENDER_ERR_INVALID_PARAM);
    // The target has no storage until a ResetRes succeeds, and textures that are not an off-screen
    // target are refused as well.
    EXPECT_EQ(Base().SetRenderTarget(target), RENDER_ERR_NULL);
    EXPECT_EQ(Base().SetRenderTarget(MakeTextures()), RENDER_ERR_NULL);
    ASSERT_OK(target->ResetRes(ImageMidInfo(20, 10)));
    // 1 << 20 is 1,048,576 pixels, wider than a texture can be. The reset after it shows that the
    // target recovers.
    EXPECT_EQ(target->ResetRes(ImageMidInfo(1 << 20, 10)), RENDER_ERR_GL);
    ASSERT_OK(target->ResetRes(ImageMidInfo(20, 10)));

    ASSERT_OK(Base().SetRenderTarget(target));
    // The target of 20 by 10 is stretched tenfold to 200 by 100. The five lowest rows and leftmost
    // columns become x from 0 to 49 and y from 50 to 99, counted from the top.
    Fill({0, 0, 5, 5}, kRed);
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows({{49, 50, kRed}, {50, 50, kBlack}, {49, 49, kBlack}}));

    ASSERT_OK(Base().SetRenderTarget(target));
    Fill({15, 5, 20, 10}, kBlue);
    canvas.Present();
    // The red of the frame before would still be at (49, 50) if the target were not cleared when
    // it is set.
    EXPECT_TRUE(canvas.window.Shows({{150, 49, kBlue}, {49, 50, kBlack}}));

    // A frame that is given up leaves the target bound.
    ASSERT_OK(Base().SetRenderTarget(target));
    Base().DiscardFrame();
    canvas.ShowPicture(bars.image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 200, 100})));
}

TEST_F(OpenGL, DrawCallbackDrawsInPixelsAndItsStateIsUndone)
{
    const auto callback = [](HWND window, HDC dc, void* pWindow, void* pCalls) {
        EXPECT_EQ(window, pWindow);
        EXPECT_EQ(dc, wglGetCurrentDC());
        ++*static_cast<int*>(pCalls);

        // From memory, which works only when the frame's buffers and row length are gone.
        constexpr GLint kCorners[] = {20, 10, 60, 10, 20, 30, 60, 30};
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_INT, 0, kCorners);
        // Blending is on for the callback: half red over the blue bar gives {128, 0, 127}.
        glColor4f(1, 0, 0, 0.5f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
        const std::vector<uint32_t> black(10 * 10, 0xFF000000);
        // The callback counts rows from below, so 10 to 19 there are 80 to 89 in the window, where
        // the black pixels are checked.
        glRasterPos2i(150, 10);
        glDrawPixels(10, 10, GL_RGBA, GL_UNSIGNED_BYTE, black.data());

        // Left behind on purpose: the scissor box would clip the next frame to one pixel, and the
        // skipped rows would shift the picture it uploads.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 20);
        glEnable(GL_NONE); // an error, which is not the next frame's
    };
    int calls = 0;
    Base().SetDrawCallback(callback, canvas.window.Handle(), &calls);
    canvas.ShowPicture(bars.image);
    EXPECT_TRUE(canvas.window.Shows(
        {{20, 70, {128, 0, 127}}, {59, 89, {128, 0, 127}}, {60, 89, kBlue, 6}, {150, 80, kBlack}, {159, 89, kBlack}}));

    // A null callback switches the drawing off, so the count stays at the one call from the first
    // frame.
    Base().SetDrawCallback(nullptr, nullptr, nullptr);
    canvas.ShowPicture(bars.image);
    EXPECT_TRUE(canvas.window.Shows({{40, 80, kBlue, 6}, {100 - 8, 50 - 8, kRed, 6}}));
    EXPECT_EQ(calls, 1);
}

TEST_F(OpenGL, HasNoMaskAntiAliasingOrVerticalSync)
{
    EXPECT_EQ(Base().SetAntiling(true), RENDER_ERR_UNSUPPORTED);
    EXPECT_EQ(Base().SetVerticalSync(true), RENDER_ERR_UNSUPPORTED);

    constexpr uint8_t kOpaque = 255;
    canvas.Factory().m_pProfiledWindowDrawer = std::make_shared<CProfiledWindowDrawer>(
        canvas.Factory().m_pRenderBase, RENDER_TYPE_OPENGL, CProfiledWindowDrawer::MaskImage{&kOpaque, 1, 1});
    canvas.FillRect({0, 0, 200, 100}, ToColor(kRed));
    // The mask is applied as the frame is presented, so the failure appears here and not when the
    // drawer is made or the rectangle is filled.
    EXPECT_EQ(RENDER_Present(canvas.handle), RENDER_ERR_NULL);
    EXPECT_THAT(EngineErrors(), testing::HasSubstr("pGPURes is nullptr!"));
}

} // namespace
