#include "Game/Effects/TextureIndexSetter.h"

#include "Game/Core/NotBuilt.h"

#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: raises, naming itself.
void TextureIndexSetter::SetTextureIndex(int32_t) { NotBuilt("TextureIndexSetter::SetTextureIndex"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::TextureIndexSetter, "Assembly-CSharp", "Game", "TextureIndexSetter") {}
