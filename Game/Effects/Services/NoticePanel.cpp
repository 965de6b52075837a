/*
 * Drives a three-line message panel by its touch buttons. Show fills the lines first and turns the
 * elements on second, so a message that fails to split leaves the visibility alone. Update polls
 * the buttons and sends a tap to the handler whose index matches. Start has to run before Show,
 * SetVisible or Update, because it makes the array their loops run over. The pending texts form a
 * ring that works apart from the shown lines.
 */
#include "Game/Effects/Services/NoticePanel.h"

#include "Game/Effects/Services/ServicesTexts.h"
#include "Game/Toolkit/GuiPalette.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void NoticePanel::ctor()
{
    // firstButtonIndex is not set here and keeps its zero default, so the three indices are 0, 1
    // and 2.
    buttonTextures = Array<KeltoEngine::GUITexture>::New(3);
    secondButtonIndex = 1;
    thirdButtonIndex = 2;
    pending = Array<System::String>::New(Statics().pendingCapacity);
}

void NoticePanel::cctor() { Statics().pendingCapacity = 20; }

void NoticePanel::Start()
{
    buttons = Array<TouchButton>::New(buttonTextures->Length());
    for (int32_t i = 0; i < buttons->Length(); ++i)
        buttons[i] = New<TouchButton>(buttonTextures[i]);
    SetVisible(false);
}

void NoticePanel::Show(Ref<System::String> message)
{
    SetLines(message);
    SetVisible(true);
}

void NoticePanel::Update()
{
    for (int32_t i = 0; i < buttons->Length(); ++i)
    {
        // A handler runs only in an update where both calls return true; when the first returns
        // false, the second is not made.
        if (!GuiUtil::IsButtonHeld(buttons[i], GuiPalette::Statics().tint0, GuiPalette::Statics().tint3) ||
            !GuiUtil::IsButtonTapped(buttons[i], GuiPalette::Statics().tint3, GuiPalette::Statics().tint1))
            continue;
        if (i == firstButtonIndex)
            OnFirstButton();
        else if (i == secondButtonIndex)
            OnSecondButton();
        else if (i == thirdButtonIndex)
            OnThirdButton();
    }
}

void NoticePanel::OnFirstButton() { SetVisible(false); }

void NoticePanel::OnSecondButton() {}

void NoticePanel::OnThirdButton() { SetVisible(false); }

void NoticePanel::SetVisible(bool visible)
{
    for (int32_t i = 0; i < buttons->Length(); ++i)
        buttonTextures[i]->set_enabled(visible);
    backgroundElement->set_enabled(visible);
    line1Text->set_enabled(visible);
    line2Text->set_enabled(visible);
    line3Text->set_enabled(visible);
}

void NoticePanel::PushPending(Ref<System::String> text)
{
    const int32_t capacity = Statics().pendingCapacity;
    pending[pendingIndex] = text;
    // With a capacity of 20, a push into slot 19 moves the index to 0, which holds the oldest
    // entry once the ring is full.
    pendingIndex = (pendingIndex + 1) % capacity;
    // A full stack has just lost its oldest entry to this one.
    if (pendingCount < capacity)
        ++pendingCount;
    hasPending = true;
}

void NoticePanel::PopPending()
{
    if (!hasPending || pendingCount <= 0)
        return;
    const int32_t capacity = Statics().pendingCapacity;
    // Adding the capacity keeps the dividend from going negative: at index 0 this gives 19, where
    // -1 % 20 would give -1.
    pendingIndex = (pendingIndex - 1 + capacity) % capacity;
    pending[pendingIndex] = nullptr;
    if (--pendingCount == 0)
        hasPending = false;
}

Ref<Array<System::String>> NoticePanel::SplitMessage(Ref<System::String> text)
{
    Ref<Array<System::String>> separators = Array<System::String>::New(1);
    separators[0] = ServicesTexts::NoticeSeparator();
    // None keeps empty fields, so "K||B|C" still has four fields and B stays on the second line.
    return text->Split(separators.Get(), System::StringSplitOptions::None);
}

void NoticePanel::SetLines(Ref<System::String> message)
{
    Ref<Array<System::String>> parts = SplitMessage(message);
    line1Text->set_text(parts[1]);
    line2Text->set_text(parts[2]);
    line3Text->set_text(parts[3]);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::NoticePanel, "Assembly-CSharp", "Game", "NoticePanel") {}
