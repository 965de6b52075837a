#pragma once
// KeltoEngine.Texture: the base of all textures. get_width and get_height
// are virtual (slots after the root object's): a render texture answers its
// configured size, other textures their data size.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Rendering/RenderingRecords.h"

namespace KeltoEngine
{
class Texture : public Object
{
    KELTO_MANAGED_CLASS(Texture, Object)

    KELTO_METHOD(public_virtual, int32_t, get_width, ());
    KELTO_METHOD(public_virtual, int32_t, get_height, ());
    // Re-applies the sampler settings when it changes.
    KELTO_METHOD(public, void, set_wrapMode, (TextureWrapMode value));
};
} // namespace KeltoEngine
