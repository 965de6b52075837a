#include "Runtime/Textures/LowerResBlitTexture.h"

#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Runtime/Core/Memory/Memory.h"

namespace
{
// Hidden, not saved, not unloaded.
constexpr int32_t kLowerResBlitHideFlags = 13;
} // namespace

LowerResBlitTexture::LowerResBlitTexture(MemLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

// The bound GL texture is the shell's: only the binding goes.
LowerResBlitTexture::~LowerResBlitTexture() { RemoveNativeTexture(GetTextureID()); }

LowerResBlitTexture* LowerResBlitTexture::Create()
{
    auto* texture = KELTO_NEW(LowerResBlitTexture, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(texture);
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(AwakeMode(4));
    texture->SetHideFlags(kLowerResBlitHideFlags);
    return texture;
}
