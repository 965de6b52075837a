#pragma once
// Text-and-button panels a screen creates and keeps: up to three touch
// buttons, each a GUITexture at a fixed rectangle of the reference layout
// showing one of a fixed list of textures, and a column of GUIText labels
// filled from rows of (text, colour index). Each frame the screen lets the
// panel test its buttons (UpdateButtons), then reads GetTappedIndex.
//
// - ButtonPanel creates no labels and works with its buttons only;
//   CaptionButtonPanel adds a caption (a HUD widget keeps one).
// - ContextButtonPanel (ContextButtonPanel.h) has the same operations over a
//   context object of the game.
//
// Errors are the runtime's and reach the calling screen; what changed before
// the failing step stays changed. Main thread only; UpdateButtons allocates
// nothing outside development builds.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

// The font and material of a panel's labels for one screen size class.
class FontSpec : public System::Object
{
    KELTO_MANAGED_CLASS(FontSpec, System::Object)

    KELTO_FIELD(public, Ref<System::String>, fontPath);
    KELTO_FIELD(public, Ref<System::String>, materialPath);

    KELTO_CTOR(public, (Ref<System::String> font, Ref<System::String> material));
};

// What both panel families share: the three button slots, the label
// colours, the tapped slot and the rows written into the labels.
namespace PanelParts
{
// Folder of the button textures, and the name prefixes of the created
// game objects.
constexpr const char* kTextureFolder = "UI/Panels/";
constexpr const char* kButtonPrefix = "PanelButton";

Ref<Array<TouchButton>> NewButtonSlots();
// Whether SetLabels takes values: at least one and exactly valueCount (logs
// the count either way in development builds). Null raises
// NullReferenceException.
bool AcceptsValues(const Ref<Array<System::String>>& values, int32_t valueCount);
// Black, green, red: the colour cells "0", "1", "2".
Ref<Array<KeltoEngine::Color>> NewLabelColors();
// rows[i] into labels[i] (text, then the colour unless its cell is empty).
void WriteRows(const Ref<Array<KeltoEngine::GUIText>>& labels, const Ref<Array<Array<System::String>>>& rows,
               const Ref<Array<KeltoEngine::Color>>& colors);
// Texture index -1 removes the slot's button; another shows
// textureNames[textureIndex] on it, creating the button at rects[slot]
// (depth z) first when the slot is empty. Uses the scale the last
// ScreenScale::Setup left.
void SetButton(const Ref<Array<TouchButton>>& buttons, int32_t slot, int32_t textureIndex,
               const Ref<KeltoEngine::Transform>& parent, float z, const Ref<Array<System::String>>& textureNames,
               const Ref<Array<KeltoEngine::Rect>>& rects);
// The slot tapped this frame (held, then tapped), or -1; later slots are
// not tested once one is tapped.
int32_t FindTappedSlot(System::Object* panel, const Ref<Array<TouchButton>>& buttons);
} // namespace PanelParts

class ButtonPanel : public System::Object
{
    KELTO_MANAGED_CLASS(ButtonPanel, System::Object)

    // How many values SetLabels accepts (0: it never writes).
    KELTO_FIELD(public, int32_t, valueCount);
    // Reference pixels, made screen pixels in place when labels are created.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector2>>, labelPositions);
    // Indexed by size class.
    KELTO_FIELD(public, Ref<Array<FontSpec>>, fonts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, labels);
    KELTO_FIELD(public, Ref<System::String>, text1);
    KELTO_FIELD(public, Ref<System::String>, text2);
    KELTO_FIELD(public, int32_t, number);
    // One per slot; null: no button there.
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Color>>, labelColors);
    // The slot tapped last; -1: none.
    KELTO_FIELD(public, int32_t, tappedIndex);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<Array<System::String>>, buttonTextureNames);
        // (x, y, width, height) of the slots, reference pixels.
        KELTO_FIELD(public, Ref<Array<KeltoEngine::Rect>>, buttonRects);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    void ctor();
    KELTO_METHOD(public, void, Init, (Ref<Array<FontSpec>> fontTable, Ref<KeltoEngine::Transform> parent));
    KELTO_METHOD(public_virtual, void, CreateLabels, (Ref<KeltoEngine::Transform> parent));
    // One row of (text, colour cell) per label; null here.
    KELTO_METHOD(public_virtual, Ref<Array<Array<System::String>>>, BuildRows, (Ref<Array<System::String>> values));
    KELTO_METHOD(public, void, SetLabels, (Ref<Array<System::String>> values));
    KELTO_METHOD(public, void, SetButton, (int32_t slot, int32_t textureIndex, Ref<KeltoEngine::Transform> parent));
    KELTO_METHOD(public, void, UpdateButtons, ());
    KELTO_METHOD(public, int32_t, GetTappedIndex, ());
    KELTO_METHOD(public, void, ClearTappedIndex, ());
    KELTO_METHOD(public, void, SetText1, (Ref<System::String> value));
    KELTO_METHOD(public, Ref<System::String>, GetText1, ());
    KELTO_METHOD(public, void, SetText2, (Ref<System::String> value));
    KELTO_METHOD(public, Ref<System::String>, GetText2, ());
    KELTO_METHOD(public, void, SetNumber, (int32_t value));
    KELTO_METHOD(public, void, SetFonts, (Ref<Array<FontSpec>> value));
};

class CaptionButtonPanel : public ButtonPanel
{
    KELTO_MANAGED_CLASS(CaptionButtonPanel, ButtonPanel)

    KELTO_FIELD(public, Ref<System::String>, caption);

    KELTO_METHOD(public, void, SetCaption, (Ref<System::String> value));
    KELTO_METHOD(public, Ref<System::String>, GetCaption, ());
};

} // namespace Game
