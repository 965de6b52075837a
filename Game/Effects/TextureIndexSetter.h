#pragma once
// Game.TextureIndexSetter: shows one of its textures on its object's GUI
// texture, by an index another script passes.
//
// Declared ahead of its own work: SetTextureIndex raises
// NotImplementedException until built.
//
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class TextureIndexSetter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TextureIndexSetter, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, textures);

    KELTO_METHOD(public_virtual, void, SetTextureIndex, (int32_t index));
};
} // namespace Game
