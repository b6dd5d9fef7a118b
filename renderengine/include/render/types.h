// The records and result codes of the render engine's interface. No Windows header is needed for them.
#pragma once

#include <cstdint>

#ifdef _WIN32
#define RENDER_CALL __stdcall
#else
#define RENDER_CALL
#endif

// Every engine function answers with one of these. A few values mean one thing on one back end and another thing
// on the next, and so have two names.
enum RenderResult : int32_t {
    RENDER_OK = 0,
    RENDER_ERR_UNSUPPORTED = -2,     // not on this back end, or not for this format
    RENDER_ERR_LOCK_SURFACE = -1,    // Direct3D 9
    RENDER_ERR_SCALE_HANDLE = 2,     // the scaler refused the sizes or the picture
    RENDER_ERR_NO_MEMORY = 3,        // for shader constants or shader text
    RENDER_ERR_NO_COMPILER = 4,      // d3dcompiler_47.dll or its entry point is missing
    RENDER_ERR_SHADER = 5,           // not in the catalogue or the pipeline, or it cannot be built
    RENDER_ERR_NULL = 6,             // a required pointer is null, a rectangle is invalid or the back end is gone
    RENDER_ERR_TEXTURE_LAYOUT = 7,   // the number of textures differs from the shader's samplers
    RENDER_ERR_RESOURCE = 8,         // a device context, glyph, buffer, surface or GL texture cannot be made
    RENDER_ERR_SWAP_CHAIN = 9,       // there is none, or it was not resized
    RENDER_ERR_PRESENT = 10,         // the present failed; on Direct3D 9 also: nothing was drawn
    RENDER_ERR_TEXTURE = 11,         // a texture or view cannot be made, or is missing
    RENDER_ERR_INVALID_IMAGE = 12,   // a mask or glyph without pixels
    RENDER_ERR_INVALID_HANDLE = 13,  // the render handle is not registered
    RENDER_ERR_INVALID_PARAM = 14,   // an argument is out of range
    RENDER_ERR_INPUT_LAYOUT = 18,    // Direct3D 11
    RENDER_ERR_COLOR_SPACE = 19,     // the swap chain refused it
    RENDER_ERR_NO_DEVICE = 21,       // Direct3D 9
    RENDER_ERR_CROP = 26,            // GDI
    RENDER_ERR_DEVICE_SETUP = 32,    // Direct3D 9: no object, device, swap chain or back buffer
    RENDER_ERR_WRONG_BACK_END = 32,  // OpenGL: the render base is of another kind
    RENDER_ERR_DEVICE_CAPS = 33,     // Direct3D 9
    RENDER_ERR_DISPLAY_MODE = 34,    // Direct3D 9
    RENDER_ERR_UPLOAD = 35,          // Direct3D 9: copying, scaling or stretching a picture into its surface
    RENDER_ERR_RENDER_TARGET = 36,   // Direct3D 9: the device refused the back buffer
    RENDER_ERR_DRAW = 37,            // no drawing implementation, a segment that cannot be tessellated, a failed blit
    RENDER_ERR_CREATE = 38,          // making an object failed
    RENDER_ERR_COPY_TO_SURFACE = 40, // Direct3D 9
    RENDER_ERR_GL_COMPILE = 41,      // making, compiling or linking an OpenGL program
    RENDER_ERR_NOTHING_DRAWN = 42,   // since the last present
    RENDER_ERR_GL_CONTEXT = 43,      // it could not be made current
    RENDER_ERR_GL = 44,              // OpenGL reported an error, or has no free texture unit
    RENDER_ERR_NO_VERTICES = 46,     // nothing is batched; on Direct3D 9: the default quad cannot be built
    RENDER_ERR_PIPELINE = 47,        // its attributes are missing or inconsistent
    RENDER_ERR_ELLIPSE = 48,         // it cannot be built
};

enum RenderType : int32_t {
    RENDER_TYPE_NONE = 0,
    RENDER_TYPE_GDI = 1,
    RENDER_TYPE_DDRAW = 2,
    RENDER_TYPE_D3D9 = 3,
    RENDER_TYPE_D3D11 = 4,
    RENDER_TYPE_OPENGL = 7,
    // Further members of the OpenGL family. Parts of the engine accept them, but no back end is made for them.
    RENDER_TYPE_RESERVED_8 = 8,
    RENDER_TYPE_RESERVED_9 = 9,
    RENDER_TYPE_RESERVED_10 = 10,
};

// Where the pictures that a handle will draw lie.
enum RenderDeviceType : int32_t {
    DEVICE_TYPE_CPU = 0,
    DEVICE_TYPE_GPU = 1,
};

enum LineType : int32_t {
    LINE_TYPE_SOLID = 0,
    LINE_TYPE_DOTTED = 1,
    LINE_TYPE_HALF_DOTTED = 2, // refused with RENDER_ERR_UNSUPPORTED
};

enum ArrowType : int32_t {
    ARROW_TYPE_OPEN = 0,   // an open head at the last point
    ARROW_TYPE_DOUBLE = 1, // open heads at both ends
    ARROW_TYPE_FILLED = 2, // a head filled in the line colour at the last point
};

struct InitConfig {
    RenderType eRenderType;
    void* pHWND;
    RenderDeviceType eDeviceType;
};

// Each component 0..255.
struct RenderColor {
    uint32_t r, g, b, a;
};

// Window pixels; y grows downwards.
struct RenderPoint2D_ {
    int32_t x, y;
    bool operator==(const RenderPoint2D_&) const = default;
};

struct RenderRect {
    int32_t left, top, right, bottom;
    bool operator==(const RenderRect&) const = default;
};

struct DottedAttr {
    float fSolidDotRate;      // dash length over gap length; above 0 and below 2
    uint32_t uSolidDotLength; // one dash and one gap, in pixels; at most 10000
};

struct ElementInfo {
    uint32_t uiSize; // line width, 1..255 pixels
    RenderColor stObjColor;
    LineType eLineType;
    const DottedAttr* pDottedAttr;    // null keeps the attributes given last
    const RenderColor* pFillingColor; // null: no filling
};

struct FontInfo {
    int32_t FontType;  // the GDI face: 0 and 2 Tahoma, 1 FixedSys
    uint32_t FontSize; // 1..255 pixels; sizes only the glyphs of Direct3D 11 and OpenGL
    RenderColor stColor;
    int32_t FontWidth;    // GDI only
    uint32_t uFontHeight; // the line advance, and the height of GDI text
    int32_t FontWeight;   // GDI only
};
