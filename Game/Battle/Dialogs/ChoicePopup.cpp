/*
 * Polls a choice list and a close button each frame, both built over scene elements when the
 * object wakes. Opening and closing switch the whole object subtree and mirror the state in a flag
 * that other code can poll.
 */
#include "Game/Battle/Dialogs/ChoicePopup.h"

#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void ChoicePopup::Awake()
{
    choiceList = New<CaptionedChoiceList>();
    choiceList->Setup(GameState::Statics().panelTable, get_transform());
    closeButton = New<TouchButton>(closeImage);
    messageText->set_text(""_s);
}

void ChoicePopup::Start() {}

void ChoicePopup::Update()
{
    choiceList->UpdateTouch();
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    // The tap test runs only when the held test passes. The list has had its touch test by then,
    // so closing does not cost it this frame's input.
    if (GuiUtil::IsButtonHeld(closeButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(closeButton, palette.tint3, palette.tint1))
        Close();
}

bool ChoicePopup::IsClosed() { return closed; }

void ChoicePopup::Close()
{
    get_gameObject()->SetActiveRecursively(false);
    closed = true;
}

void ChoicePopup::Open()
{
    get_gameObject()->SetActiveRecursively(true);
    closed = false;
}

void ChoicePopup::SetMessage(Ref<System::Object> text)
{
    // The cast comes before both assignments, so a failed one leaves caption and message in step.
    // The list receives null unchanged.
    Ref<System::String> message = Cast<System::String>(text);
    choiceList->SetCaption(message);
    messageText->set_text(message ? message : ""_s);
}

void ChoicePopup::SetPrompt(Ref<System::Object> value) { choiceList->SetPrompt(Cast<System::String>(value)); }

KeltoEngine::Rect ChoicePopup::GetFrameInset() { return frameImage->get_pixelInset(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ChoicePopup, "Assembly-CSharp", "Game", "ChoicePopup") {}
