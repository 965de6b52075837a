/*
 * Picks one rectangle from a list by screen layout and applies it once, so a later change of
 * layout is not followed.
 */
#include "Game/Effects/LayoutInsetSelector.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/EffectTexts.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void LayoutInsetSelector::ctor() { tabletIndex = 1; }

void LayoutInsetSelector::Start()
{
    if (!insets || insets->Length() == 0)
        return;
    // The list must reach the chosen index: with the default tabletIndex 1, a tablet layout needs
    // at least two insets.
    const int32_t index = ScreenScale::IsTabletLayout() ? tabletIndex : phoneIndex;
    GetComponent<KeltoEngine::GUITexture>()->set_pixelInset(insets[index]);
    LogInDevelopment(System::String::New(EffectTexts::kLayoutHeight) + ScreenScale::GetReferenceHeight());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LayoutInsetSelector, "Assembly-CSharp", "Game", "LayoutInsetSelector") {}
