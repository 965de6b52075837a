#pragma once
// KeltoEngine.Graphics: texture drawing in GUI screen space into the current
// render target (a null texture logs "DrawGUITexture: texture is null").
//
// Thread: main thread only.

#include "ScriptingApi/Rendering/RenderingRecords.h"

namespace KeltoEngine
{
class Graphics : public System::Object
{
    KELTO_MANAGED_CLASS(Graphics, System::Object)

    KELTO_METHOD(public_static, void, DrawTexture, (InternalDrawTextureArguments arguments));
};
} // namespace KeltoEngine
