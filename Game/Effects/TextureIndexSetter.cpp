/*
 * Hands the chosen element to the object's GUITexture, which is looked up only after the index and
 * element checks pass.
 */
#include "Game/Effects/TextureIndexSetter.h"

#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void TextureIndexSetter::SetTextureIndex(int32_t index)
{
    if (index < textures->Length() && textures[index])
        GetComponent<KeltoEngine::GUITexture>()->set_texture(textures[index]);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TextureIndexSetter, "Assembly-CSharp", "Game", "TextureIndexSetter") {}
