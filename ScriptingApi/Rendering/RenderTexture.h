#pragma once
// KeltoEngine.RenderTexture: an off-screen render target.
//
// Thread: main thread only.

#include "ScriptingApi/Rendering/Texture.h"

namespace KeltoEngine
{
class RenderTexture : public Texture
{
    KELTO_MANAGED_CLASS(RenderTexture, Texture)

    // The configured size.
    KELTO_METHOD(public_override, int32_t, get_width, ());
    KELTO_METHOD(public_override, int32_t, get_height, ());
};
} // namespace KeltoEngine
