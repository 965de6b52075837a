// Internal calls of KeltoEngine.Texture, Texture2D, RenderTexture and
// Graphics, and the texture of a finished web request (KeltoEngine.WWW).
#include "Runtime/Scripting/RenderingBindings/DrawTextureArguments.h"
#include "Runtime/Scripting/RenderingBindings/RenderingBindings_Local.h"

#include "Runtime/Text/GUITexture.h"
#include "Runtime/Scripting/Bindings/WWWBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialization/WebStream/WWW.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Objects/ClassIDs.h"

#include <cstring>
#include <vector>

namespace
{
// The result is dereferenced untested, so this relies on the strict conversion to raise for a bad
// wrapper instead of returning null.
Texture2D& SelfTexture2D(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Texture2D>(self); }

// The texture, when scripts may touch its pixels; else the engine exception.
Texture2D& ReadableTexture2D(ScriptingObjectPtr self)
{
    Texture2D& texture = SelfTexture2D(self);
    // The pixel calls and Apply go through this test before they touch the texture, so an
    // unreadable one is left unchanged. LoadImage uses SelfTexture2D directly and skips it.
    if (!texture.IsReadable())
        RaiseKeltoException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture.GetName());
    return texture;
}

// Both ends are included: formats 10, 11 and 12 pass, 9 and 13 do not.
bool IsCompressedLoadFormat(int32_t format) { return format >= 10 && format <= 12; }

int32_t Texture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    return ScriptingWrapperToStrict<Texture>(texture)->GetImageWidth();
}

int32_t Texture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return ScriptingWrapperToStrict<Texture>(texture)->GetImageHeight();
}

void Texture_Set_WrapMode(ScriptingObjectPtr self, int32_t mode) { ScriptingWrapperToStrict<Texture>(self)->SetWrapMode(mode); }

// Builds the native texture for a wrapper that scripts have already constructed. The wrapper is
// connected only after the storage exists, so a failed creation leaves it without a texture.
void Texture2D_Internal_Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format, bool mipmap,
                               bool linear, void* nativeTexture)
{
    Texture2D* texture = KELTO_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    // The object needs its instance ID and default values before storage is set up and before a
    // wrapper refers to it.
    Object::AssignRuntimeInstanceID(texture);
    texture->ResetToDefaults();
    if (!texture->InitStorage(width, height, format, mipmap ? Texture2D::kStorageMipMap : 0, 1, nativeTexture))
    {
        // Raising leaves the function, and nothing else refers to the new object yet, so it has to
        // be destroyed first or it would leak.
        DestroySingleObject(texture);
        RaiseKeltoException("Failed to create texture because of invalid parameters.");
    }
    // The argument is inverted: linear true stores 0, false stores 1. It is set before the awake
    // call below, so the texture wakes with its final colour space.
    texture->SetColorSpaceNoApply(linear ? 0 : 1);
    ConnectScriptingWrapper(self, texture);
    texture->AwakeAfterLoad(kAwakeCloned);
}

ScriptingObjectPtr Texture2D_Get_WhiteTexture() { return WrapperOrNull(GetWhiteTexture()); }

void Texture2D_SetPixel(ScriptingObjectPtr self, int32_t x, int32_t y, const ColorRGBA* color)
{
    // The first argument is fixed at 0, here and in GetPixelBilinear; scripts have no parameter to
    // choose another value.
    ReadableTexture2D(self).SetPixel(0, x, y, *color);
}

ColorRGBA Texture2D_GetPixelBilinear(ScriptingObjectPtr self, float u, float v)
{
    return ReadableTexture2D(self).GetPixelBilinear(0, u, v);
}

void Texture2D_SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                         ScriptingArrayPtr colors, int32_t mip)
{
    // Readability is tested before the colour array is looked at, so an unreadable texture raises
    // whatever the array holds.
    Texture2D& texture = ReadableTexture2D(self);
    const int32_t count = GetScriptingArrayLength(colors);
    // An empty array has no element 0 to point at, so it is passed as null with a count of 0. The
    // count goes along with the block size because the two are not compared here.
    const ColorRGBA* data = count > 0 ? GetScriptingArrayElementPtr<ColorRGBA>(colors, 0) : nullptr;
    texture.SetPixels(x, y, blockWidth, blockHeight, count, data, mip, 0);
}

bool Texture2D_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    Texture2D& texture = SelfTexture2D(self);
    const int32_t size = GetScriptingArrayLength(data);
    const uint8_t* bytes = size > 0 ? GetScriptingArrayElementPtr<uint8_t>(data, 0) : nullptr;
    // Taken before the load, so the compress flag follows the format the texture has on entry: a
    // texture in format 12 asks for compression, one in format 5 does not.
    const bool compress = IsCompressedLoadFormat(texture.GetTextureFormat());
    const bool loaded = texture.LoadImage(bytes, size_t(size), compress, false);
    return loaded && !IsCompressedLoadFormat(texture.GetTextureFormat());
}

void Texture2D_Apply(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    ReadableTexture2D(self).Apply(updateMipmaps, makeNoLongerReadable);
}

// A render texture's configured size; no render-texture class is built here
// yet, so the texture base answers for it.
int32_t RenderTexture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    // static_cast checks nothing at run time. It is the strict lookup with the RenderTexture class
    // ID that keeps other objects from being read as a texture here.
    return static_cast<Texture*>(ScriptingWrapperToObjectStrict(texture, ClassID::RenderTexture))->GetImageWidth();
}

int32_t RenderTexture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return static_cast<Texture*>(ScriptingWrapperToObjectStrict(texture, ClassID::RenderTexture))->GetImageHeight();
}

// All inputs come in one struct. The rectangles, borders and colour are handed on unchanged; only
// the two wrappers are converted to native objects.
void Graphics_DrawTexture(const ScriptingDrawTextureArguments* arguments)
{
    // Texture and material are optional: null, destroyed or of another class
    // pass as null (a null texture is logged by the drawer).
    DrawGUITexture(arguments->screenRect, ScriptingWrapperTo<Texture>(arguments->texture), arguments->sourceRect,
                   arguments->leftBorder, arguments->rightBorder, arguments->topBorder, arguments->bottomBorder,
                   arguments->color, ScriptingWrapperTo<Kelto::Material>(arguments->material));
}

const char kCachedDataError[] = "WWWCached data can only be accessed using the assetBundle property!";

// Makes a new texture on each successful call, so a script that asks twice gets two separate
// objects. The path depends on the request: a disposed one raises, type 2 logs an error and gives
// null, and the others return a texture.
ScriptingObjectPtr WWW_GetTexture(ScriptingObjectPtr self, bool markNonReadable)
{
    WWW* request = GetWWWOfWrapper(self);
    // A wrapper without a native request is treated as disposed. This must come first, as the code
    // below reads the request's type and data.
    if (!request)
        RaiseNullException("WWW class has already been disposed.");
    if (request->GetType() == 2)
    {
        // Logged rather than raised, so the script carries on and receives null.
        ErrorString(kCachedDataError);
        return nullptr;
    }
    Texture2D* texture = NewTexture2DFromCode(kAwakePlain, kMemBaseObject);
    if (!request->IsDone())
        texture->LoadImage(nullptr, 0, false, markNonReadable);
    else
    {
        // The load result is not examined: data that cannot be decoded still yields a texture
        // object, not null.
        texture->LoadImage(request->GetData(), request->GetSize(), false, markNonReadable);
        // With any policy value other than 1 the pixels are closed to scripts, even if
        // markNonReadable was false. It comes after the load, so the load cannot undo it.
        if (request->GetSecurityPolicy() != 1)
            texture->SetIsReadable(false);
    }
    // The wrapper is created last, when loading and the readability flag are settled.
    return GetOrCreateScriptingWrapper(texture);
}
} // namespace

// Binds the managed names to the functions above. SetPixel has the INTERNAL_CALL_ prefix and takes
// its colour by pointer, while GetPixelBilinear returns its colour by value under its plain name.
void RegisterTextureBindings()
{
    RegisterRenderingCall("KeltoEngine.Texture::Internal_GetWidth", &Texture_Internal_GetWidth);
    RegisterRenderingCall("KeltoEngine.Texture::Internal_GetHeight", &Texture_Internal_GetHeight);
    RegisterRenderingCall("KeltoEngine.Texture::set_wrapMode", &Texture_Set_WrapMode);
    RegisterRenderingCall("KeltoEngine.Texture2D::Internal_Create", &Texture2D_Internal_Create);
    RegisterRenderingCall("KeltoEngine.Texture2D::get_whiteTexture", &Texture2D_Get_WhiteTexture);
    RegisterRenderingCall("KeltoEngine.Texture2D::INTERNAL_CALL_SetPixel", &Texture2D_SetPixel);
    RegisterRenderingCall("KeltoEngine.Texture2D::GetPixelBilinear", &Texture2D_GetPixelBilinear);
    RegisterRenderingCall("KeltoEngine.Texture2D::SetPixels", &Texture2D_SetPixels);
    RegisterRenderingCall("KeltoEngine.Texture2D::LoadImage", &Texture2D_LoadImage);
    RegisterRenderingCall("KeltoEngine.Texture2D::Apply", &Texture2D_Apply);
    RegisterRenderingCall("KeltoEngine.RenderTexture::Internal_GetWidth", &RenderTexture_Internal_GetWidth);
    RegisterRenderingCall("KeltoEngine.RenderTexture::Internal_GetHeight", &RenderTexture_Internal_GetHeight);
    RegisterRenderingCall("KeltoEngine.Graphics::DrawTexture", &Graphics_DrawTexture);
    RegisterRenderingCall("KeltoEngine.WWW::GetTexture", &WWW_GetTexture);
}
