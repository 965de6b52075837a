/*
 * Holds the state of a panel with labels and three button slots. The functions in PanelParts work
 * on arrays handed to them, and ButtonPanel calls them with its own fields and static tables.
 * CreateLabels and BuildRows are empty hooks here, so SetLabels needs an implementation that
 * returns rows and a set of labels to write to. UpdateButtons stores a tapped slot in tappedIndex,
 * where it stays until ClearTappedIndex.
 */
#include "Game/Toolkit/ButtonPanel.h"

#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Debug;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

void FontSpec::ctor(Ref<System::String> font, Ref<System::String> material)
{
    fontPath = font;
    materialPath = material;
}

namespace PanelParts
{
// The slot number also indexes buttonRects, so the two lengths must agree.
Ref<Array<TouchButton>> NewButtonSlots() { return Array<TouchButton>::New(3); }

// The position is the colour number used in a row's second cell: 0 black, 1 green, 2 red.
Ref<Array<Color>> NewLabelColors() { return Array<Color>::New({Color::get_black(), Color::get_green(), Color::get_red()}); }

// The count must match exactly: with a valueCount of 4, three or five values are refused and the
// labels keep their text. An empty array is refused even if valueCount is 0.
bool AcceptsValues(const Ref<Array<System::String>>& values, int32_t valueCount)
{
    const int32_t count = values->get_Length();
    const bool accepted = count > 0 && count == valueCount;
    if (Debug::get_isDebugBuild())
        Debug::Log((accepted ? "Panel labels from "_s : "Panel labels refused: "_s) + count + " values"_s);
    return accepted;
}

// Each row holds the text first and a colour number second. The loop runs over the labels, so
// there must be at least as many rows; extra ones are ignored.
void WriteRows(const Ref<Array<GUIText>>& labels, const Ref<Array<Array<System::String>>>& rows,
               const Ref<Array<Color>>& colors)
{
    for (int32_t i = 0; i < labels->get_Length(); ++i)
    {
        Ref<Array<System::String>> row = rows[i];
        labels[i]->set_text(row[0]);
        Ref<System::String> cell = row[1];
        // A skipped cell leaves the label's colour alone, so one set by an earlier call stays. Any
        // other cell must parse as an index into colors.
        if (cell != ""_s)
            labels[i]->get_material()->set_color(colors[System::Int32::Parse(cell)]);
    }
}

// Creates, changes or removes the button of one slot. The parent, z and rectangle matter only when
// the button is created; later calls change just its texture, so moving a button means removing it
// first with a textureIndex of -1.
void SetButton(const Ref<Array<TouchButton>>& buttons, int32_t slot, int32_t textureIndex,
               const Ref<Transform>& parent, float z, const Ref<Array<System::String>>& textureNames,
               const Ref<Array<Rect>>& rects)
{
    Ref<TouchButton> button = buttons[slot];
    if (textureIndex == -1)
    {
        if (button)
            KeltoEngine::Object::Destroy(button->texture->get_gameObject());
        // Clearing the slot makes the next call with a texture build a new button instead of using
        // the destroyed one.
        buttons[slot] = nullptr;
        return;
    }
    if (!button)
    {
        Ref<KeltoEngine::GameObject> holder = New<KeltoEngine::GameObject>(System::String::New(kButtonPrefix) + slot);
        Ref<Transform> place = holder->get_transform();
        place->set_parent(parent);
        Ref<GUITexture> texture = Cast<GUITexture>(holder->AddComponent("GUITexture"_s));
        const Vector3 at = place->get_localPosition();
        place->set_localPosition(Vector3(at.x, at.y, z));
        // A GUITexture adds its scale, as a share of the screen, to the pixel inset. With zero
        // scale the inset alone sets the size.
        place->set_localScale(Vector3(0, 0, 0));
        const Rect r = rects[slot];
        const float scaleX = ScreenScale::GetScale();
        const float scaleY = ScreenScale::GetScaleY();
        // Positions are scaled and then offset, sizes only scaled. With both scales 2 and offsets
        // 0 and 10, the rectangle (300, 140, 160, 60) becomes (600, 290, 320, 120).
        texture->set_pixelInset(Rect(ScreenScale::GetOffsetX() + r.get_x() * scaleX,
                                     ScreenScale::GetOffsetY() + r.get_y() * scaleY, r.get_width() * scaleX,
                                     r.get_height() * scaleY));
        button = New<TouchButton>(texture);
        buttons[slot] = button;
    }
    Ref<System::String> name = textureNames[textureIndex];
    Ref<GUITexture> texture = button->texture;
    Ref<KeltoEngine::Texture> shown = texture->get_texture();
    // Showing it already: no second load.
    if (shown && shown->get_name() == name)
        return;
    // If the load yields no texture, the button shows none and the next call for this slot tries
    // again.
    texture->set_texture(As<KeltoEngine::Texture>(
        KeltoEngine::Resources::Load(System::String::New(kTextureFolder) + name, TypeObjectOf<KeltoEngine::Texture>())));
}

// Returns the lowest slot that passes both tests, or -1. If slots 0 and 2 are tapped in the same
// frame, 0 is returned and slot 2 is not asked.
int32_t FindTappedSlot(System::Object* panel, const Ref<Array<TouchButton>>& buttons)
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < buttons->get_Length(); ++i)
    {
        Ref<TouchButton> button = buttons[i];
        // The held test runs first, and a button that fails it never reaches the tapped test.
        if (GuiUtil::IsButtonHeld(button, palette.tint0, palette.tint3) &&
            GuiUtil::IsButtonTapped(button, palette.tint3, palette.tint1))
        {
            if (Debug::get_isDebugBuild())
                Debug::Log(System::String::Concat(Ref<System::Object>(panel), " tapped "_s, button));
            return i;
        }
    }
    return -1;
}
} // namespace PanelParts

void ButtonPanel::cctor()
{
    StaticFields& s = Statics();
    // The order is the meaning of textureIndex in SetButton: 3 selects "ButtonNext".
    s.buttonTextureNames = Array<System::String>::New({"ButtonOk"_s, "ButtonCancel"_s, "ButtonRetry"_s, "ButtonNext"_s,
                                                       "ButtonBack"_s, "ButtonMenu"_s});
    // One rectangle per slot, in units that SetButton still scales and offsets for the screen.
    s.buttonRects = Array<Rect>::New({Rect(300, 140, 160, 60), Rect(400, 140, 160, 60), Rect(500, 220, 160, 60)});
}

void ButtonPanel::ctor()
{
    buttons = PanelParts::NewButtonSlots();
    labelColors = PanelParts::NewLabelColors();
    // Slot 0 is a valid tap, so -1 stands for none.
    tappedIndex = -1;
}

void ButtonPanel::Init(Ref<Array<FontSpec>> fontTable, Ref<Transform> parent)
{
    // Stored before CreateLabels runs, so an implementation of it can already use the fonts.
    fonts = fontTable;
    CreateLabels(parent);
}

void ButtonPanel::CreateLabels(Ref<Transform>) {}

Ref<Array<Array<System::String>>> ButtonPanel::BuildRows(Ref<Array<System::String>>) { return nullptr; }

void ButtonPanel::SetLabels(Ref<Array<System::String>> values)
{
    // BuildRows is called only for accepted values, so it can count on exactly valueCount entries.
    if (PanelParts::AcceptsValues(values, valueCount))
        PanelParts::WriteRows(labels, BuildRows(values), labelColors);
}

void ButtonPanel::SetButton(int32_t slot, int32_t textureIndex, Ref<Transform> parent)
{
    const StaticFields& s = Statics();
    PanelParts::SetButton(buttons, slot, textureIndex, parent, 52, s.buttonTextureNames, s.buttonRects);
}

void ButtonPanel::UpdateButtons()
{
    const int32_t slot = PanelParts::FindTappedSlot(this, buttons);
    // A frame without a tap keeps the earlier index, so a caller may read it some frames later; a
    // new tap replaces it.
    if (slot >= 0)
        tappedIndex = slot;
}

int32_t ButtonPanel::GetTappedIndex() { return tappedIndex; }
// To be called once a tap is handled, or GetTappedIndex goes on reporting it.
void ButtonPanel::ClearTappedIndex() { tappedIndex = -1; }

// Only stores the value, like the other setters below; no label changes here.
void ButtonPanel::SetText1(Ref<System::String> value)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("Panel text 1: "_s + value);
    text1 = value;
}

Ref<System::String> ButtonPanel::GetText1() { return text1; }

void ButtonPanel::SetText2(Ref<System::String> value)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("Panel text 2: "_s + value);
    text2 = value;
}

Ref<System::String> ButtonPanel::GetText2() { return text2; }

void ButtonPanel::SetNumber(int32_t value)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("Panel number: "_s + value);
    number = value;
}

void ButtonPanel::SetFonts(Ref<Array<FontSpec>> value) { fonts = value; }

void CaptionButtonPanel::SetCaption(Ref<System::String> value)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("Panel caption: "_s + value);
    caption = value;
}

Ref<System::String> CaptionButtonPanel::GetCaption() { return caption; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::FontSpec, "Assembly-CSharp", "Game", "FontSpec") {}
KELTO_REGISTER_CLASS(Game::ButtonPanel, "Assembly-CSharp", "Game", "ButtonPanel") {}
KELTO_REGISTER_CLASS(Game::CaptionButtonPanel, "Assembly-CSharp", "Game", "CaptionButtonPanel") {}
