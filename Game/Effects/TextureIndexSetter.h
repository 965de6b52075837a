#pragma once
// Game.TextureIndexSetter: shows one of its textures, chosen by index by
// another script, on its object's GUI texture; an index at or beyond the
// length, or an unset element, changes nothing, a negative one raises.
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"

namespace Game
{
using namespace Aotrun;

class TextureIndexSetter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TextureIndexSetter, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, textures);

    KELTO_METHOD(public, void, SetTextureIndex, (int32_t index));
};
} // namespace Game
