#pragma once
// Game.ShopListMenu: the equipment shop's scrolling item list. One column of
// rows per item category (one equipment slot of the profile each), cloned
// from a row template at start from the game state's item table; only the
// current category's rows are active. The selected row sits on the
// selection line (the template's own position), drawn largest and in
// front; the item panel (ItemListMenu), the detail panel (ShopDetailPanel)
// and the screen controller (AdEventMenu) describe and act on it.
//
// Geometry: pitch = rowHeight + rowGap (screen pixels after scaling). Row r
// of a category is on the line when offsets[category] = r x pitch; a
// positive scroll moves the rows up and raises the offset. The offset stays
// within minOffset = 1 - pitch / 2 and maxOffsets[c] = pitch x (rows - 1)
// + pitch / 2 - 1, so the rounded selection is always a row of c.
//
// Row children with a GUI texture are tinted by ownership (palette slot 5
// not owned, 0 owned, 3 equipped) and carry a GuiElementLayout through
// which they are zoomed by their distance from the line. Two of them are
// known by name: the icon (kIconChild) and the mark (kMarkChild), whose
// texture is one of markTextures: [0] not owned and not affordable,
// [1] attention (notice 1), [2] not owned and affordable, [3] equipped.
//
// Purchases and equips change the game state's tables in memory only;
// SaveProgress writes them. The static purchase rules (GetItemRecord ...
// GetItemStat) are computed from the game data's and the game state's item
// tables at each call: every rule takes (category, row); an index outside
// the tables raises IndexOutOfRangeException, a number cell that is no
// integer FormatException, and nothing is changed then.
//
// Main thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Component;
class GUIText;
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class AdEventMenu;
class ItemListMenu;
class ShopDetailPanel;

class ShopListMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ShopListMenu, KeltoEngine::ScriptBehaviour)

public:
    // State codes of GetItemState and GetItemStateSimple.
    KELTO_CONSTANT(public, int32_t, Upgradable, 0);
    KELTO_CONSTANT(public, int32_t, AtMaximum, 1);
    KELTO_CONSTANT(public, int32_t, Unaffordable, 2);

    // The fixed texts of the row template and the shop's resources.
    static constexpr const char* kIconChild = "Icon";
    static constexpr const char* kMarkChild = "Mark";
    // Mark texture names, in the item pictures' folder (GameData's) like
    // the row icons.
    static constexpr const char* kMarkPlain = "ShopMarkPlain";
    static constexpr const char* kMarkAttention = "ShopMarkAttention";
    static constexpr const char* kMarkAffordable = "ShopMarkAffordable";
    static constexpr const char* kMarkEquipped = "ShopMarkEquipped";
    // Row clones are named kRowPrefix + category + kRowSeparator + row.
    static constexpr const char* kRowPrefix = "ShopRow";
    static constexpr const char* kRowSeparator = "_";

    // Scene references; the three partners are found on them at start.
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, itemPanelHost);
    KELTO_FIELD(public, Ref<ItemListMenu>, itemPanel);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, detailPanelHost);
    KELTO_FIELD(public, Ref<ShopDetailPanel>, detailPanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, currencyText);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, controllerObject);
    KELTO_FIELD(public, Ref<AdEventMenu>, controller);
    // Pixels of vertical finger travel that start a drag (2; x layout scale
    // at start); seconds of pressing that make a hold (0.75, not scaled).
    KELTO_FIELD(public, float, dragThreshold);
    KELTO_FIELD(public, float, holdTime);
    // Pixels (120 and 0; x layout scale at start).
    KELTO_FIELD(public, float, rowHeight);
    KELTO_FIELD(public, float, rowGap);
    // Size factor on the line (1.0) and three pitches or more away (0.6).
    KELTO_FIELD(public, float, zoomNear);
    KELTO_FIELD(public, float, zoomFar);
    KELTO_FIELD(public, float, halfPitch);
    // Finger movement to list movement (1.0).
    KELTO_FIELD(public, float, dragFactor);
    KELTO_FIELD(public, bool, started);
    KELTO_FIELD(public, bool, dragging);
    KELTO_FIELD(public, bool, held);
    // A movement of pendingScroll pixels is pending; eased: a snap over
    // several frames, else a drag step finished within the frame.
    KELTO_FIELD(public, bool, moving);
    KELTO_FIELD(public, bool, eased);
    KELTO_FIELD(public, float, pendingScroll);
    KELTO_FIELD(public, float, scrollStep);
    KELTO_FIELD(public, float, minOffset);
    KELTO_FIELD(public, Ref<Array<float>>, maxOffsets);
    // The tracked finger, -1 for none.
    KELTO_FIELD(public, int32_t, fingerId);
    KELTO_FIELD(public, KeltoEngine::Vector2, lastTouch);
    KELTO_FIELD(public, KeltoEngine::Vector2, touchDelta);
    KELTO_FIELD(public, float, pressTime);
    KELTO_FIELD(public, int32_t, category);
    // Per category.
    KELTO_FIELD(public, Ref<Array<int32_t>>, selectedRows);
    KELTO_FIELD(public, Ref<Array<float>>, offsets);
    // Depth of the selected row's icon (20).
    KELTO_FIELD(public, int32_t, baseDepth);
    // The row objects by category and row.
    KELTO_FIELD(public, Ref<Array<Array<KeltoEngine::GameObject>>>, rows);
    // Pictures by category and row; nothing here fills them, and their
    // getters answer null for an empty table or slot.
    KELTO_FIELD(public, Ref<Array<Array<KeltoEngine::Texture>>>, pictureTableA);
    KELTO_FIELD(public, Ref<Array<Array<KeltoEngine::Texture>>>, pictureTableB);
    // The own GUI texture's pixel inset: the list's touch area.
    KELTO_FIELD(public, KeltoEngine::Rect, listRect);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, rowPrefab);
    KELTO_FIELD(public, Ref<Array<System::String>>, markNames);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, markTextures);

    void ctor();

    // ---- set-up, building and the partners (ShopListMenu.cpp) ----
    // Debug builds report a missing row template.
    KELTO_METHOD(public_virtual, void, Awake, ());
    // Touch area, partners, balance shown, scaling, mark textures, then the
    // rows built, laid out and the current category shown.
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, RefreshCurrency, ());
    // The controller's menu sound.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    // First frame: every category on its equipped item, the item panel
    // unlocked, category 0 shown.
    KELTO_METHOD(public_virtual, void, InitSelection, ());

    // ---- touches, scrolling and selection (ShopListMenu_Scrolling.cpp) ----
    KELTO_METHOD(public_virtual, void, ResetTouch, ());
    // Applies a movement set this frame, snaps after a drag, forgets the touch.
    KELTO_METHOD(public_virtual, void, ReleaseTouch, ());
    KELTO_METHOD(public_virtual, void, Update, ());

    // ---- row states (ShopListMenu_States.cpp) ----
    KELTO_METHOD(public_virtual, void, SetCurrentRowColor, (int32_t row, KeltoEngine::Color color));
    KELTO_METHOD(public_virtual, void, SetRowColor, (int32_t category, int32_t row, KeltoEngine::Color color));
    // Every direct child of parent that has a GUI texture.
    KELTO_METHOD(public_virtual, void, SetChildrenColor, (Ref<KeltoEngine::Transform> parent, KeltoEngine::Color color));

    KELTO_METHOD(public_virtual, void, ClampScroll, ());
    // Size factor of one row child by its distance from its home (line) y.
    KELTO_METHOD(public_virtual, void, ApplyRowZoom, (Ref<KeltoEngine::Transform> child));
    // Row j of every category moved j pitches down from the line.
    KELTO_METHOD(public_virtual, void, LayoutRows, ());
    // One movement step of the current category: all of pendingScroll, or
    // eased half of it at a 0.02 s fixed step (all at 0.04 s or more).
    KELTO_METHOD(public_virtual, void, StepScroll, (bool eased));
    KELTO_METHOD(public_virtual, void, StopScroll, ());
    // The nearest row selected, then an eased movement onto it.
    KELTO_METHOD(public_virtual, void, SnapToSelection, ());
    // Makes category current and puts row on its line at once; the shown
    // category stays. The selection update is forced.
    KELTO_METHOD(public_virtual, void, JumpToRow, (int32_t category, int32_t row));
    KELTO_METHOD(public_virtual, void, ShowCurrentCategory, ());
    KELTO_METHOD(public_virtual, void, UpdateSelection, ());
    // Selects the row nearest the line (halves away from zero); unless
    // forced, nothing when it is selected already.
    KELTO_METHOD(public_virtual, void, UpdateSelectionFromOffset, (bool force));
    // Stores the selection; an attention notice of the row settles.
    KELTO_METHOD(public_virtual, void, SetSelectedRow, (int32_t row));
    // baseDepth - 2 x |row - selected row|.
    KELTO_METHOD(public_virtual, int32_t, GetRowDepth, (int32_t row));
    // Tint, mark and the profile's equipped entry by ownership state.
    KELTO_METHOD(public_virtual, void, RefreshRowState, (int32_t category, int32_t row));
    KELTO_METHOD(public_virtual, void, BuildRows, ());
    // Makes c current and shows it at its last offset and selection.
    KELTO_METHOD(public_virtual, void, SelectCategory, (int32_t c));
    KELTO_METHOD(public_virtual, int32_t, GetCategory, ());
    KELTO_METHOD(public_virtual, int32_t, GetSelectedRow, ());
    // A new list of the ownership table's categories (inner arrays shared).
    KELTO_METHOD(public_virtual, Ref<System::Object>, GetOwnershipTable, ());
    KELTO_METHOD(public_virtual, Ref<Array<System::String>>, GetSelectedRecord, ());
    // First value of the selected item's weaponStats entry, truncated.
    KELTO_METHOD(public_virtual, int32_t, GetSelectedTableValue, ());
    KELTO_METHOD(public_virtual, Ref<KeltoEngine::Texture>, GetSelectedPictureA, ());
    KELTO_METHOD(public_virtual, Ref<KeltoEngine::Texture>, GetSelectedPictureB, ());
    KELTO_METHOD(public_virtual, int32_t, GetSelectedOwnState, ());
    KELTO_METHOD(public_virtual, bool, SetSelectedOwnStatePaid, (int32_t state));
    // State 1 buys (with pay, refused with false when the balance is below
    // the purchase price; the item is equipped at once), 2 equips, any
    // state is stored and re-tinted. Nothing is saved.
    KELTO_METHOD(public_virtual, bool, SetSelectedOwnState, (int32_t state, bool pay));
    // The category's equipped item becomes owned; the mark moves to the
    // selected row.
    KELTO_METHOD(public_virtual, void, MoveEquippedMark, ());
    KELTO_METHOD(public_virtual, void, ClearSelectedMark, ());
    // Mark texture [3] and hidden.
    KELTO_METHOD(public_virtual, void, ClearRowMark, (int32_t category, int32_t row));
    KELTO_METHOD(public_virtual, void, ShowEquippedMark, (bool show));
    KELTO_METHOD(public_virtual, void, ShowRowMark, (bool show, int32_t category, int32_t row));
    KELTO_METHOD(public_virtual, int32_t, GetSelectedOwnedValue, ());

    // ---- the selected item's upgrade (ShopListMenu_Rules.cpp) ----
    // Price read first, then the upgrade step; on 0 the price is paid and
    // the upgrade sound played (2 categories 0-1, 5 category 3, else 4).
    KELTO_METHOD(public_virtual, int32_t, BuySelectedItem, ());
    KELTO_METHOD(public_virtual, int32_t, GetSelectedItemState, ());
    KELTO_METHOD(public_virtual, int32_t, GetSelectedItemStat, ());
    KELTO_METHOD(public_virtual, int32_t, GetSelectedItemPrice, ());

    // Changes the balance (no save) and shows it: red at 0, else white.
    KELTO_METHOD(public_virtual, void, ChangeCurrency, (int32_t amount));
    // Sections 5, 4 and 9, then the save file.
    KELTO_METHOD(public_virtual, void, SaveProgress, ());
    KELTO_METHOD(public_virtual, void, SelectRow, (int32_t row));
    // The controller's key-navigation steps; nothing without a controller.
    KELTO_METHOD(public_virtual, void, NavHighlightBuy, ());
    KELTO_METHOD(public_virtual, void, NavHighlightList, ());
    KELTO_METHOD(public_virtual, void, NavHighlightTab, (int32_t column));
    KELTO_METHOD(public_virtual, void, NavHighlightListOnce, ());
    KELTO_METHOD(public_virtual, void, NavStepRow, (bool forward));
    // Balance >= the purchase price of (category, row).
    KELTO_METHOD(public_virtual, bool, CanAfford, (int32_t category, Ref<System::Object> row));
    // Every row's mark by state and notice, then the item panel's badges.
    KELTO_METHOD(public_virtual, void, RefreshMarks, ());
    KELTO_METHOD(public_virtual, Ref<AdEventMenu>, GetController, ());

    // The item's record of the game data (its text cells).
    KELTO_METHOD(public_static, Ref<Array<System::String>>, GetItemRecord, (int32_t category, int32_t row));
    // The item's level: element 2 of its entry in the game state's table.
    KELTO_METHOD(public_static, int32_t, GetOwnedItemValue, (int32_t category, int32_t row));
    // The next upgrade's price: the upgrade price, in category 3 in
    // proportion to the room below the maximum ((max - level) x price / max,
    // truncated; 0 for a maximum of 0).
    KELTO_METHOD(public_static, int32_t, GetItemPrice, (int32_t category, int32_t row));
    // AtMaximum when the level is the maximum, else Unaffordable when the
    // balance is below the price (an equal balance passes), else Upgradable.
    KELTO_METHOD(public_static, int32_t, GetItemStateSimple, (int32_t category, int32_t row));
    // The same code; Upgradable after raising the level by the step, at
    // most to the maximum. Never touches the balance.
    KELTO_METHOD(public_static, int32_t, GetItemState, (int32_t category, int32_t row));
    // The purchase price of the item itself.
    KELTO_METHOD(public_static, int32_t, GetItemStat, (int32_t category, int32_t row));

private:
    // rowHeight + rowGap.
    float Pitch();
};
} // namespace Game
