// Format lookups of the OpenGL ES 3.0 render surfaces.

#include "RenderSurfaceGLES30.h"

#include "Platform/Gles/GlesFunctions.h"

#include <iterator>

namespace
{
// Indexed by the engine's render texture format code, 0 to 19, so entries must not be moved. A 0
// marks a code without an internal format: 8 gives GL_RGB10_A2, while 1 and 3 give 0.
constexpr uint32_t kRenderTextureInternalFormats[] = {
    GL_RGBA8,   0,        GL_RGBA16F, 0,       GL_RGB565, GL_RGBA4,          GL_RGB5_A1, GL_RGBA8,  GL_RGB10_A2,
    GL_R11F_G11F_B10F,    GL_RGBA8,   GL_RGBA32F, GL_RG32F, GL_RG16F, GL_R32F, GL_R16F, GL_R8, GL_RGBA32I,
    GL_RG32I,   GL_R32I,
};

// One row of the lookup: the internal format is the key, and the other two are the matching
// arguments for a pixel upload.
struct InternalFormatRowGLES30
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

// The ES 3.0 table of internal format, format and type combinations, first
// type of each internal format.
constexpr InternalFormatRowGLES30 kInternalFormatRows[] = {
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
    {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
    {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
    {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
    {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},
    {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
    {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGB8_SNORM, GL_RGB, GL_BYTE},
    {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
    {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV},
    {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
    {GL_RGB32F, GL_RGB, GL_FLOAT},
    {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE},
    {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE},
    {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT},
    {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT},
    {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT},
    {GL_RGB32I, GL_RGB_INTEGER, GL_INT},
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
    {GL_RG8_SNORM, GL_RG, GL_BYTE},
    {GL_RG16F, GL_RG, GL_HALF_FLOAT},
    {GL_RG32F, GL_RG, GL_FLOAT},
    {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},
    {GL_RG8I, GL_RG_INTEGER, GL_BYTE},
    {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
    {GL_RG16I, GL_RG_INTEGER, GL_SHORT},
    {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
    {GL_RG32I, GL_RG_INTEGER, GL_INT},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
    {GL_R8_SNORM, GL_RED, GL_BYTE},
    {GL_R16F, GL_RED, GL_HALF_FLOAT},
    {GL_R32F, GL_RED, GL_FLOAT},
    {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE},
    {GL_R8I, GL_RED_INTEGER, GL_BYTE},
    {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
    {GL_R16I, GL_RED_INTEGER, GL_SHORT},
    {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},
    {GL_R32I, GL_RED_INTEGER, GL_INT},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
    {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
    {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
    {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
};
} // namespace

uint32_t RenderTextureInternalFormatGLES30(int format)
{
    // Tested before the cast below, which would turn a negative code into a huge index and so into
    // the GL_RGBA8 fallback. Thus -1 gives 0, but 25, past the end of the table, gives GL_RGBA8.
    if (format < 0)
        return 0;
    return size_t(format) < std::size(kRenderTextureInternalFormats) ? kRenderTextureInternalFormats[format]
                                                                     : uint32_t(GL_RGBA8);
}

uint32_t ShadowDepthInternalFormatGLES30(int depthFormat)
{
    // Depth only, without stencil: 1 gives 16 bits and 2 gives 24 bits. Other codes, 0 included,
    // give 0.
    return depthFormat == 1 ? GL_DEPTH_COMPONENT16 : depthFormat == 2 ? GL_DEPTH_COMPONENT24 : 0;
}

uint32_t DepthInternalFormatGLES30(int depthFormat)
{
    // Unlike the shadow lookup, 1 and 2 both give the packed 24-bit depth and 8-bit stencil
    // format, so a request for 1 gets more depth bits than a shadow map would. 0 asks for stencil
    // alone, and other codes give 0.
    return depthFormat == 0 ? GL_STENCIL_INDEX8 : depthFormat == 1 || depthFormat == 2 ? GL_DEPTH24_STENCIL8 : 0;
}

void PixelFormatForInternalFormatGLES30(uint32_t internalFormat, uint32_t& format, uint32_t& type)
{
    // A linear search. Each internal format has a single row, so the order of the rows does not
    // affect the result: GL_RGBA16F gives GL_RGBA with GL_HALF_FLOAT.
    for (const InternalFormatRowGLES30& row : kInternalFormatRows)
    {
        if (row.internalFormat == internalFormat)
        {
            format = row.format;
            type = row.type;
            return;
        }
    }
    // Both outputs are set even without a match, so the caller never keeps stale values.
    // GL_STENCIL_INDEX8, which DepthInternalFormatGLES30 returns for 0, has no row and ends here.
    format = type = 0;
}

uint32_t DisplayColorInternalFormatGLES30()
{
    GlesFunctions& gl = Gl();
    // Starting from zero means that failed queries match no row below and the function returns 0.
    GLint red = 0, green = 0, blue = 0, alpha = 0;
    // The bit counts are those of the framebuffer bound at the time, so the display's own must be
    // bound before this function is called.
    gl.glGetIntegerv(GL_RED_BITS, &red);
    gl.glGetIntegerv(GL_GREEN_BITS, &green);
    gl.glGetIntegerv(GL_BLUE_BITS, &blue);
    gl.glGetIntegerv(GL_ALPHA_BITS, &alpha);
    struct ColorDepthsGLES30
    {
        GLint r, g, b, a;
        GLenum internalFormat;
    };
    // Alpha is what tells the two 8-bit rows apart: 8, 8, 8, 0 is GL_RGB8 and 8, 8, 8, 8 is
    // GL_RGBA8.
    static constexpr ColorDepthsGLES30 kDepths[] = {
        {4, 4, 4, 4, GL_RGBA4}, {5, 5, 5, 1, GL_RGB5_A1}, {5, 6, 5, 0, GL_RGB565},
        {8, 8, 8, 0, GL_RGB8},  {8, 8, 8, 8, GL_RGBA8},
    };
    for (const ColorDepthsGLES30& d : kDepths)
    {
        // All four counts must match exactly; there is no nearest choice. A display with 10, 10,
        // 10, 2 bits finds no row and gets 0.
        if (d.r == red && d.g == green && d.b == blue && d.a == alpha)
            return d.internalFormat;
    }
    return 0;
}
