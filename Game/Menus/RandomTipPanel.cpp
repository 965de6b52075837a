/*
 * Chooses between a text tip and a picture tip by the current language, drawing a new random one
 * from GameState whenever OnEnable runs.
 */
#include "Game/Menus/RandomTipPanel.h"

#include "Game/State/GameState.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void RandomTipPanel::ctor() { wrapLength = 36; }

void RandomTipPanel::ShowTip()
{
    if (GameState::Statics().languageIndex != 0)
    {
        // Both branches set both elements, so a language changed between two showings leaves
        // nothing of the earlier tip visible.
        tipText->set_enabled(false);
        tipPicture->set_enabled(true);
        tipPicture->set_texture(GameState::LoadRandomLoadingImage());
    }
    else
    {
        tipText->set_enabled(true);
        tipPicture->set_enabled(false);
        // The tip is wrapped before it is set, at 36 by default.
        tipText->set_text(GuiUtil::WrapText(GameState::GetRandomLoadingTip(), wrapLength, true));
    }
}

void RandomTipPanel::OnEnable() { ShowTip(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::RandomTipPanel, "Assembly-CSharp", "Game", "RandomTipPanel") {}
KELTO_REGISTER_CLASS(Game::PlaceholderBehaviour, "Assembly-CSharp", "Game", "PlaceholderBehaviour") {}
