/*
 * Takes a player name from key events and the on-screen keyboard and hands it to the owner once it
 * differs from the registered one. Update polls the two buttons while OnGUI draws the field, and
 * both can lead to Submit, which either refuses the text or locks the panel and calls
 * OnNameEntered. Text is filtered on the key event, on the keyboard and on the field's result, all
 * through IsNameUnit. Start has to run first, as it makes the buttons and places the field.
 */
#include "Game/Menus/TextInputPanel.h"

#include "Game/Menus/LevelMenuE.h"
#include "Game/Menus/RecordMenuParts.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUITextEditState.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/IMGUI/TouchScreenKeyboard.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <vector>

namespace Game
{
using KeltoEngine::Event;
using KeltoEngine::EventType;
using System::String;

namespace
{
constexpr int32_t kEntryAcceptSound = 0;
constexpr int32_t kEntryRefuseSound = 1;
constexpr int32_t kReturnKey = 13;
constexpr int32_t kNameLength = 7;
} // namespace

void TextInputPanel::ctor()
{
    text = String::Empty();
    maxLength = kNameLength;
}

bool TextInputPanel::IsNameUnit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

Ref<String> TextInputPanel::FilterName(Ref<String> value)
{
    // A null value counts as an empty name.
    if (!value)
        return String::Empty();
    std::vector<char16_t> kept;
    for (int32_t i = 0; i < value->get_Length(); ++i)
        if (IsNameUnit(value->get_Chars(i)))
            kept.push_back(value->get_Chars(i));
    // With nothing dropped the same string goes back and no new one is made. For "ab-1" three of
    // the four units are kept, so the result is a new "ab1".
    if (int32_t(kept.size()) == value->get_Length())
        return value;
    return String::FromUtf16(kept.data(), int32_t(kept.size()));
}

void TextInputPanel::Start()
{
    clickButton = New<TouchButton>(clickTexture);
    okButton = New<TouchButton>(okTexture);
    currentNameText->set_text(GameState::Statics().recordName);
    // closed keeps its value here; the call only brings the input group in line with it.
    SetOpen(!closed);
    // Placed even while closed: the owner may open the entry later.
    if (!fieldTexture)
        return;
    const KeltoEngine::Rect inset = fieldTexture->get_pixelInset();
    // The inset counts y from the bottom, the field from the top: on a screen 480 high, y 100 and
    // height 40 give 480 - 100 - 40 = 340.
    fieldRect = KeltoEngine::Rect(inset.get_x(), float(KeltoEngine::Screen::get_height()) - inset.get_y() - inset.get_height(),
                                  inset.get_width(), inset.get_height());
    if (skin)
        skin->get_textField()->set_fontSize(int32_t(inset.get_height() - kFontMargin));
}

void TextInputPanel::Update()
{
    if (locked)
        return;
    if (ButtonFires(clickButton))
        OnClick();
    if (ButtonFires(okButton))
        Submit();
}

void TextInputPanel::OnGUI()
{
    if (locked || closed)
        return;
    KeltoEngine::GUI::set_skin(skin);
    Ref<Event> current = Event::get_current();
    // Return is handled before the field gets the event. The lock is tested only at the top, so
    // the field is still drawn in the pass that submits.
    if (current->get_type() == static_cast<int32_t>(EventType::KeyDown) && current->get_keyCode() == kReturnKey)
        Submit();
    if (!IsNameUnit(current->get_character()))
        current->set_character(u'\0');
    FilterKeyboardText();
    text = FilterName(KeltoEngine::GUI::TextField(fieldRect, text, maxLength));
}

// The field shows the on-screen keyboard's text as it is: the keyboard of
// this field (the focused one, at its place) gets the filtered text back
// before the field copies it, so the field never shows what a submit drops.
void TextInputPanel::FilterKeyboardText()
{
    const int32_t focused = KeltoEngine::GUIUtility::get_keyboardControl();
    if (focused == 0)
        return;
    Ref<KeltoEngine::GUITextEditState> editor = As<KeltoEngine::GUITextEditState>(
        KeltoEngine::GUIUtility::GetStateObject(TypeObjectOf<KeltoEngine::GUITextEditState>(), focused));
    if (!editor || !editor->touchKeyboard || editor->position != fieldRect)
        return;
    Ref<String> typed = editor->touchKeyboard->get_text();
    Ref<String> kept = FilterName(typed);
    if (!String::Equals(kept.Get(), typed.Get()))
        editor->touchKeyboard->set_text(kept);
}

void TextInputPanel::SetLocked(bool value) { locked = value; }

void TextInputPanel::OnClick()
{
    if (owner)
        owner->PlaySound(kEntryAcceptSound);
}

void TextInputPanel::Submit()
{
    if (String::IsNullOrEmpty(text.Get()) || String::Equals(text.Get(), GameState::Statics().recordName.Get()))
    {
        if (owner)
            owner->PlaySound(kEntryRefuseSound);
        return;
    }
    // Locked before the owner is told, so that an unlock made inside OnNameEntered stays in force;
    // locking afterwards would undo it.
    SetLocked(true);
    if (!owner)
        return;
    owner->PlaySound(kEntryAcceptSound);
    owner->OnNameEntered(text);
}

void TextInputPanel::SetOpen(bool open)
{
    closed = !open;
    if (inputGroup)
        inputGroup->SetActiveRecursively(open);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TextInputPanel, "Assembly-CSharp", "Game", "TextInputPanel") {}
