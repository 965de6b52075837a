/*
 * Fills a column of labels from an array of value strings, colours some by comparing a value with
 * the context, and tracks the tapped button. Init stores fonts and context, sizes labels from
 * labelPositions, lets the virtual CreateLabels make them, and passes the values to SetLabels,
 * which has the virtual BuildRows turn them into text and colour cells. The subclasses supply the
 * positions, the value count and these two overrides. UpdateButtons works apart from the labels
 * and leaves its result in tappedIndex until it is cleared.
 */
#include "Game/Toolkit/ContextButtonPanel.h"

#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::GUIText;
using KeltoEngine::Rect;
using KeltoEngine::Transform;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using System::String;

namespace
{
Ref<Array<Vector2>> Positions(std::initializer_list<Vector2> positions) { return Array<Vector2>::New(positions); }
} // namespace

void PanelContext::ctor(Ref<Array<String>> contextTexts, int32_t contextValueB)
{
    texts = contextTexts;
    valueB = contextValueB;
}

int32_t PanelContext::GetValueA() { return System::Int32::Parse(texts[4]); }
int32_t PanelContext::GetValueB() { return valueB; }

void ContextButtonPanel::cctor()
{
    StaticFields& s = Statics();
    s.buttonTextureNames =
        Array<String>::New({"ButtonBuy"_s, "ButtonEquip"_s, "ButtonUse"_s, "ButtonInfo"_s, "ButtonExit"_s});
    s.buttonRects = Array<Rect>::New({Rect(530, 220, 160, 60), Rect(620, 220, 160, 60), Rect(710, 220, 160, 60)});
}

void ContextButtonPanel::ctor()
{
    buttons = PanelParts::NewButtonSlots();
    labelColors = PanelParts::NewLabelColors();
    tappedIndex = -1;
}

void ContextButtonPanel::Init(Ref<Array<FontSpec>> fontTable, Ref<PanelContext> panelContext,
                              Ref<Array<String>> values, Ref<Transform> parent)
{
    fonts = fontTable;
    context = panelContext;
    // The order matters: CreateLabelsNamed loops over the length of labels, and SetLabels needs
    // the finished labels and, for the compared rows, the context.
    labels = Array<GUIText>::New(labelPositions->get_Length());
    CreateLabels(parent);
    SetLabels(values);
}

void ContextButtonPanel::CreateLabels(Ref<Transform>) {}

Ref<Array<Array<String>>> ContextButtonPanel::BuildRows(Ref<Array<String>>) { return nullptr; }

void ContextButtonPanel::SetLabels(Ref<Array<String>> values)
{
    // A rejected array leaves the labels as they were. The exact count also keeps the fixed
    // indices in the BuildRows overrides in range, such as v[9] with ten values.
    if (PanelParts::AcceptsValues(values, valueCount))
        PanelParts::WriteRows(labels, BuildRows(values), labelColors);
}

void ContextButtonPanel::SetButton(int32_t slot, int32_t textureIndex, Ref<Transform> parent)
{
    const StaticFields& s = Statics();
    PanelParts::SetButton(buttons, slot, textureIndex, parent, 2, s.buttonTextureNames, s.buttonRects);
}

void ContextButtonPanel::UpdateButtons()
{
    // A frame without a tap keeps the earlier slot, so the screen can read it later but has to
    // clear it before it can tell a new tap on the same slot.
    const int32_t slot = PanelParts::FindTappedSlot(this, buttons);
    if (slot >= 0)
        tappedIndex = slot;
}

int32_t ContextButtonPanel::GetTappedIndex() { return tappedIndex; }
void ContextButtonPanel::ClearTappedIndex() { tappedIndex = -1; }

void ContextButtonPanel::CreateLabelsNamed(const Ref<Transform>& parent, const char* prefix)
{
    // Setup comes before the loop because the scale read there is the one its last call left.
    ScreenScale::Setup(ScreenFit::FitHeight);
    for (int32_t i = 0; i < labels->get_Length(); ++i)
    {
        Ref<KeltoEngine::GameObject> holder = New<KeltoEngine::GameObject>(String::New(prefix) + i);
        Ref<Transform> place = holder->get_transform();
        place->set_parent(parent);
        Ref<GUIText> text = Cast<GUIText>(holder->AddComponent("GUIText"_s));
        place->set_localScale(Vector3(0, 0, 0));
        const Vector3 at = place->get_localPosition();
        place->set_localPosition(Vector3(at.x, at.y, 2));
        const Vector2 reference = labelPositions[i];
        // With offset 10 and scale 0.5, x = 520 becomes 10 + 260 = 270. The result replaces the
        // reference position, so this runs once per panel: a second pass would scale screen pixels
        // again.
        labelPositions[i] = Vector2(ScreenScale::GetOffsetX() + reference.x * ScreenScale::GetScale(),
                                    ScreenScale::GetOffsetY() + reference.y * ScreenScale::GetScaleY());
        text->set_pixelOffset(labelPositions[i]);
        Ref<FontSpec> sizeFont = fonts[ScreenScale::GetSizeClass()];
        text->set_font(Cast<KeltoEngine::Font>(KeltoEngine::Resources::Load(sizeFont->fontPath)));
        text->set_material(Cast<KeltoEngine::Material>(KeltoEngine::Resources::Load(sizeFont->materialPath)));
        labels[i] = text;
    }
}

Ref<Array<Array<String>>> ContextButtonPanel::NewRows(int32_t count)
{
    Ref<Array<Array<String>>> rows = Array<Array<String>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        rows[i] = Array<String>::New(2);
    return rows;
}

void ContextButtonPanel::SetRow(const Ref<Array<Array<String>>>& rows, int32_t row, Ref<String> text,
                                Ref<String> color)
{
    Ref<Array<String>> cells = rows[row];
    cells[0] = text;
    cells[1] = color;
}

// Equality counts as enough: against "12", a context value of 12 gives green "1" and 11 gives red
// "2". The empty test comes first because Parse cannot take an empty text.
Ref<String> ContextButtonPanel::CompareCell(const Ref<String>& value, int32_t contextValue)
{
    if (value == ""_s)
        return ""_s;
    return contextValue < System::Int32::Parse(value) ? "2"_s : "1"_s;
}

Ref<String> ContextButtonPanel::NoteFor(const Ref<String>& first)
{
    return first == ""_s ? ""_s : String::New(kNoteText);
}

Ref<String> ContextButtonPanel::PrefixedValue(const Ref<String>& value)
{
    return value == ""_s ? ""_s : String::New(kValuePrefix) + value;
}

Ref<String> ContextButtonPanel::CompareWithA(const Ref<String>& value)
{
    // Tested here as well as in CompareCell because the argument GetValueA() would be evaluated
    // before the call, parsing texts[4] even when there is nothing to compare.
    if (value == ""_s)
        return ""_s;
    return CompareCell(value, context->GetValueA());
}

void ContextButtonPanel7::ctor()
{
    valueCount = 7;
    labelPositions = Positions({Vector2(520, 540), Vector2(550, 490), Vector2(730, 490), Vector2(550, 455),
                                Vector2(730, 455), Vector2(520, 400), Vector2(550, 350)});
}

void ContextButtonPanel7::CreateLabels(Ref<Transform> parent) { CreateLabelsNamed(parent, "PanelLabelA"); }

Ref<Array<Array<String>>> ContextButtonPanel7::BuildRows(Ref<Array<String>> v)
{
    Ref<Array<Array<String>>> rows = NewRows(labels->get_Length());
    SetRow(rows, 0, v[1], "2"_s);
    // Values 2 to 5 go one row up, v[2] to row 1 and v[5] to row 4, since v[1] takes row 0 and
    // v[0] is not shown.
    for (int32_t k = 2; k <= 5; ++k)
        SetRow(rows, k - 1, v[k], "1"_s);
    SetRow(rows, 5, NoteFor(v[1]), "0"_s);
    SetRow(rows, 6, PrefixedValue(v[6]), CompareWithA(v[6]));
    return rows;
}

void ContextButtonPanel8::ctor()
{
    valueCount = 8;
    labelPositions = Positions({Vector2(520, 540), Vector2(550, 500), Vector2(550, 470), Vector2(550, 440),
                                Vector2(520, 400), Vector2(550, 350), Vector2(660, 350), Vector2(780, 350)});
}

void ContextButtonPanel8::CreateLabels(Ref<Transform> parent) { CreateLabelsNamed(parent, "PanelLabelB"); }

Ref<Array<Array<String>>> ContextButtonPanel8::BuildRows(Ref<Array<String>> v)
{
    Ref<Array<Array<String>>> rows = NewRows(v->get_Length());
    SetRow(rows, 0, v[1] + " "_s + v[2], "2"_s);
    // For example "Adds # points" with v[4] "15" becomes "Adds 15 points". A later call with the
    // same array finds the mark already replaced, so a new v[4] needs the original text in v[3]
    // again.
    v[3] = v[3]->Replace("#"_s, v[4]);
    SetRow(rows, 1, v[3], "1"_s);
    SetRow(rows, 2, ""_s, "1"_s);
    SetRow(rows, 3, ""_s, "1"_s);
    SetRow(rows, 4, NoteFor(v[1]), "0"_s);
    SetRow(rows, 5, PrefixedValue(v[5]), CompareWithA(v[5]));
    // GetValueB() is evaluated even for an empty v[6], so this row needs a context whatever the
    // values are.
    SetRow(rows, 6, v[6], CompareCell(v[6], context->GetValueB()));
    SetRow(rows, 7, v[7], CompareCell(v[7], context->GetValueB()));
    return rows;
}

void ContextButtonPanel10::ctor()
{
    valueCount = 10;
    labelPositions = Positions({Vector2(520, 540), Vector2(550, 490), Vector2(730, 490), Vector2(550, 455),
                                Vector2(730, 455), Vector2(520, 400), Vector2(550, 350), Vector2(660, 350),
                                Vector2(780, 350)});
}

void ContextButtonPanel10::CreateLabels(Ref<Transform> parent) { CreateLabelsNamed(parent, "PanelLabelC"); }

Ref<Array<Array<String>>> ContextButtonPanel10::BuildRows(Ref<Array<String>> v)
{
    // One row per value; the tenth has no label.
    Ref<Array<Array<String>>> rows = NewRows(v->get_Length());
    SetRow(rows, 0, v[1] + " "_s + v[2], "2"_s);
    for (int32_t k = 2; k <= 5; ++k)
        SetRow(rows, k - 1, v[k], "1"_s);
    SetRow(rows, 5, NoteFor(v[1]), "0"_s);
    // Value 6 has no row, so from here on the row number is one below the value's index: v[7] goes
    // to row 6 and v[9] to row 8. Row 9 keeps its unset cells.
    SetRow(rows, 6, PrefixedValue(v[7]), CompareWithA(v[7]));
    SetRow(rows, 7, v[8], CompareCell(v[8], context->GetValueB()));
    SetRow(rows, 8, v[9], CompareCell(v[9], context->GetValueB()));
    return rows;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::PanelContext, "Assembly-CSharp", "Game", "PanelContext") {}
KELTO_REGISTER_CLASS(Game::ContextButtonPanel, "Assembly-CSharp", "Game", "ContextButtonPanel") {}
KELTO_REGISTER_CLASS(Game::ContextButtonPanel7, "Assembly-CSharp", "Game", "ContextButtonPanel7") {}
KELTO_REGISTER_CLASS(Game::ContextButtonPanel8, "Assembly-CSharp", "Game", "ContextButtonPanel8") {}
KELTO_REGISTER_CLASS(Game::ContextButtonPanel10, "Assembly-CSharp", "Game", "ContextButtonPanel10") {}
