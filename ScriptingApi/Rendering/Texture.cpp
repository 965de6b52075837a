// Texture, Texture2D and RenderTexture: each member resolves its internal
// call once, by full signature.
#include "ScriptingApi/Rendering/RenderTexture.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
namespace
{
using CreateCall = void (*)(System::Object*, int32_t, int32_t, int32_t, bool, bool, void*);
// Both constructors share this signature. The managed enum crosses as int32_t and the IntPtr as
// void*, so CreateCall has to keep the same parameter order and widths.
constexpr const char* kCreateSignature =
    "KeltoEngine.Texture2D::Internal_Create(KeltoEngine.Texture2D,System.Int32,System.Int32,"
    "KeltoEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)";
} // namespace

int32_t Texture::get_width()
{
    // The instance is passed explicitly as the first native argument.
    return KELTO_ICALL(IntGetter, "KeltoEngine.Texture::Internal_GetWidth(KeltoEngine.Texture)")(this);
}

int32_t Texture::get_height()
{
    return KELTO_ICALL(IntGetter, "KeltoEngine.Texture::Internal_GetHeight(KeltoEngine.Texture)")(this);
}

void Texture::set_wrapMode(TextureWrapMode value)
{
    // For this instance method the signature lists only the managed parameter, yet the native
    // function type still takes the object first. Adding the instance to the signature text would
    // name a different call.
    KELTO_ICALL(void (*)(System::Object*, int32_t), "KeltoEngine.Texture::set_wrapMode(KeltoEngine.TextureWrapMode)")(
        this, static_cast<int32_t>(value));
}

void Texture2D::ctor(int32_t width, int32_t height)
{
    // The short form fixes the format to ARGB32 and turns mipmaps on. The last two arguments are
    // false and null in both constructors.
    KELTO_ICALL(CreateCall, kCreateSignature)(this, width, height, static_cast<int32_t>(TextureFormat::ARGB32), true,
                                              false, nullptr);
}

void Texture2D::ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    KELTO_ICALL(CreateCall, kCreateSignature)(this, width, height, static_cast<int32_t>(format), mipmap, false,
                                              nullptr);
}

Ref<Texture2D> Texture2D::get_whiteTexture()
{
    // The engine hands back a raw object pointer, and EngineResult turns it into the typed
    // reference.
    return EngineResult<Texture2D>(
        KELTO_ICALL(System::Object * (*)(), "KeltoEngine.Texture2D::get_whiteTexture()")());
}

void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    // The signature ends in Color&, so the color goes by address. It points at this function's own
    // parameter, which lives only until the call returns.
    KELTO_ICALL(void (*)(System::Object*, int32_t, int32_t, const ColorRGBA*),
                "KeltoEngine.Texture2D::INTERNAL_CALL_SetPixel(KeltoEngine.Texture2D,System.Int32,System.Int32,"
                "KeltoEngine.Color&)")(this, x, y, AsEngine<ColorRGBA>(&color));
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    // The native call returns its own color record by value, which is then copied channel by
    // channel into the scripting type.
    const ColorRGBA color = KELTO_ICALL(ColorRGBA (*)(System::Object*, float, float),
                                        "KeltoEngine.Texture2D::GetPixelBilinear(System.Single,System.Single)")(
        this, u, v);
    return Color(color.r, color.g, color.b, color.a);
}

void Texture2D::SetPixels(Ref<Aotrun::Array<Color>> colors, int32_t miplevel)
{
    // Shifted as the managed code does: the engine refuses a bad level.
    const int32_t shift = miplevel & 31;
    // For a 256 x 64 texture, level 3 gives 32 x 8. Level 33 is shifted by 33 & 31 = 1 and gives
    // 128 x 32, so the shift count stays in the range 0 to 31 even for a negative level.
    int32_t width = get_width() >> shift;
    int32_t height = get_height() >> shift;
    // Small edges reach zero before the last level: a 16 x 2 texture at level 3 shifts to 2 x 0,
    // and the height is raised to 1.
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    // The unmasked miplevel is passed on, not the shift, so that the engine sees the level the
    // caller really asked for and can refuse it.
    SetPixels(0, 0, width, height, colors, miplevel);
}

void Texture2D::SetPixels(Ref<Aotrun::Array<Color>> colors) { SetPixels(colors, 0); }

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                          Ref<Aotrun::Array<Color>> colors, int32_t miplevel)
{
    // All the SetPixels overloads end here. Nothing compares the array length with blockWidth *
    // blockHeight before the call.
    KELTO_ICALL(void (*)(System::Object*, int32_t, int32_t, int32_t, int32_t, System::Array*, int32_t),
                "KeltoEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,"
                "KeltoEngine.Color[],System.Int32)")(this, x, y, blockWidth, blockHeight, AsArray(colors), miplevel);
}

bool Texture2D::LoadImage(Ref<Aotrun::Array<uint8_t>> data)
{
    return KELTO_ICALL(bool (*)(System::Object*, System::Array*), "KeltoEngine.Texture2D::LoadImage(System.Byte[])")(
        this, AsArray(data));
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // The other Apply overloads funnel into this one.
    KELTO_ICALL(void (*)(System::Object*, bool, bool), "KeltoEngine.Texture2D::Apply(System.Boolean,System.Boolean)")(
        this, updateMipmaps, makeNoLongerReadable);
}

// The shorter overloads keep the texture readable, so further pixel writes stay possible after the
// upload.
void Texture2D::Apply(bool updateMipmaps) { Apply(updateMipmaps, false); }
void Texture2D::Apply() { Apply(true, false); }

int32_t RenderTexture::get_width()
{
    // A render texture has its own pair of size calls, separate from those the Texture getters
    // use.
    return KELTO_ICALL(IntGetter, "KeltoEngine.RenderTexture::Internal_GetWidth(KeltoEngine.RenderTexture)")(this);
}

int32_t RenderTexture::get_height()
{
    return KELTO_ICALL(IntGetter, "KeltoEngine.RenderTexture::Internal_GetHeight(KeltoEngine.RenderTexture)")(this);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Texture, "KeltoEngine", "KeltoEngine", "Texture") {}
KELTO_REGISTER_CLASS(KeltoEngine::Texture2D, "KeltoEngine", "KeltoEngine", "Texture2D") {}
KELTO_REGISTER_CLASS(KeltoEngine::RenderTexture, "KeltoEngine", "KeltoEngine", "RenderTexture") {}
