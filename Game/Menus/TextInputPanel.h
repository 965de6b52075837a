#pragma once
// Game.TextInputPanel: the name entry of the profile editor (its owner): one
// text field drawn in the GUI pass over the place of fieldTexture, taking
// only the letters a-z, A-Z and the digits 0-9, at most seven UTF-16 units.
// The OK button or Return submits a new name to the owner; an empty name or
// the registered one is refused with the refusal sound. The panel locks
// itself on a submit (no input, no field) until the owner frees it, and is
// closed (input group hidden, no field) while the name is registered.
//
// On this platform the field's text comes from the on-screen keyboard as
// well as from key events, so the filter applies to the keyboard's text and
// the field's result too, not only to the typed characters.
//
// Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class LevelMenuE;

class TextInputPanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TextInputPanel, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<LevelMenuE>, owner);
    // Shows the registered name.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, currentNameText);
    // A button that only clicks.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, clickTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, okTexture);
    KELTO_FIELD(public, Ref<TouchButton>, clickButton);
    KELTO_FIELD(public, Ref<TouchButton>, okButton);
    KELTO_FIELD(public, bool, closed);
    // Shown while the entry is open.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, inputGroup);
    // Its pixel inset is the field's place; its height sets the font size.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, fieldTexture);
    KELTO_FIELD(public, Ref<System::String>, text);
    // Its text-field style draws the field.
    KELTO_FIELD(public, Ref<KeltoEngine::GUISkin>, skin);
    // GUI coordinates (y from the top).
    KELTO_FIELD(public, KeltoEngine::Rect, fieldRect);
    KELTO_FIELD(public, int32_t, maxLength);
    KELTO_FIELD(public, bool, locked);

    // The font is this much smaller than the field is high.
    static constexpr float kFontMargin = 5.0f;

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, OnGUI, ());
    KELTO_METHOD(public_virtual, void, SetLocked, (bool value));
    KELTO_METHOD(public_virtual, void, OnClick, ());
    KELTO_METHOD(public_virtual, void, Submit, ());
    KELTO_METHOD(public_virtual, void, SetOpen, (bool open));

    // a-z, A-Z, 0-9.
    static bool IsNameUnit(char16_t unit);
    // text without the units IsNameUnit refuses.
    static Ref<System::String> FilterName(Ref<System::String> text);

private:
    void FilterKeyboardText();
};
} // namespace Game
