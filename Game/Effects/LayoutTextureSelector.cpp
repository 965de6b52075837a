/*
 * Chooses a texture at start from the number supplied, and can swap in an alternate later on
 * request. Both lists are indexed by phoneIndex, so changing it affects both.
 */
#include "Game/Effects/LayoutTextureSelector.h"

#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
constexpr float kTabletReferenceHeight = 768.0f;
}

void LayoutTextureSelector::ctor()
{
    phoneIndex = 1;
    tabletIndex = 3;
}

void LayoutTextureSelector::Start()
{
    const int32_t count = textures ? textures->Length() : 0;
    if (count == 0)
        return;
    int32_t index = singleIndex;
    // Four is the smallest count that holds the default tabletIndex 3. With four textures, a
    // reference height of 640 gives index 1 and 768 gives index 3.
    if (count > 3)
        index = ScreenScale::GetReferenceHeight() < kTabletReferenceHeight ? phoneIndex : tabletIndex;
    else if (count > 1)
        index = phoneIndex;
    GetComponent<KeltoEngine::GUITexture>()->set_texture(textures[index]);
}

void LayoutTextureSelector::UseAlternateTexture()
{
    // A null element leaves the current texture showing.
    if (alternateTextures && alternateTextures->Length() > 0 && alternateTextures[phoneIndex])
        GetComponent<KeltoEngine::GUITexture>()->set_texture(alternateTextures[phoneIndex]);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LayoutTextureSelector, "Assembly-CSharp", "Game", "LayoutTextureSelector") {}
