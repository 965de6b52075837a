/*
 * Turns the matching rows of an entry table into touch buttons and remembers which one was tapped.
 * Setup fills the slots, then UpdateTouch polls them in slot order and leaves the result in
 * selectedIndex, where it stays until another tap.
 */
#include "Game/Toolkit/ChoiceList.h"

#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void ChoiceList::ctor()
{
    buttons = Array<TouchButton>::New(kMaxButtons);
    selectedIndex = -1;
}

void ChoiceList::Setup(Ref<Array<Array<System::String>>> entryTable, Ref<KeltoEngine::Transform> parent)
{
    entries = entryTable;
    if (!entryTable)
        return;
    int32_t slot = 0;
    for (int32_t i = 0; i < entryTable->Length() && slot < kMaxButtons; ++i)
    {
        Ref<Array<System::String>> entry = entryTable[i];
        // Skipped rows use no slot, so selectedIndex counts button rows only: if row 0 is of
        // another kind, the button in row 1 gets slot 0.
        if (!entry || entry->Length() < 2 || !System::String::Equals(entry[1], System::String::New(kButtonKind)))
            continue;
        Ref<KeltoEngine::Transform> child = parent->Find(entry[0]);
        Ref<KeltoEngine::GUITexture> texture = child ? child->GetComponent<KeltoEngine::GUITexture>() : nullptr;
        buttons[slot] = texture ? New<TouchButton>(texture) : nullptr;
        slot = slot + 1;
    }
}

void ChoiceList::UpdateTouch()
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < buttons->Length(); ++i)
    {
        Ref<TouchButton> button = buttons[i];
        if (!button)
            continue;
        // The tap test runs only after the held test passes. Returning at the first tap leaves the
        // later slots untested for this frame.
        if (GuiUtil::IsButtonHeld(button, palette.tint0, palette.tint3) &&
            GuiUtil::IsButtonTapped(button, palette.tint3, palette.tint1))
        {
            selectedIndex = i;
            return;
        }
    }
}

void ChoiceList::SetPrompt(Ref<System::String> text) { prompt = text; }

void CaptionedChoiceList::SetCaption(Ref<System::String> text) { caption = text; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ChoiceList, "Assembly-CSharp", "Game", "ChoiceList") {}
KELTO_REGISTER_CLASS(Game::CaptionedChoiceList, "Assembly-CSharp", "Game", "CaptionedChoiceList") {}
