#pragma once
// Game.GridNavigator: drives a menu by keys or a pad instead of touches. A
// screen registers its buttons as entries on a grid of (column, row) cells,
// each enabled or not; the navigator keeps one selected cell, moves it
// within a column or across columns (wrapping, skipping disabled entries)
// and makes every GUI texture of the selected button blink between palette
// slots 2 and 4 on real time, so it blinks on while the game is paused. When
// the highlight moves or ends the button gets back savedColor: the colour
// its first texture had, or the one the screen set with SetSavedColor.
//
// A screen's use: Clear, AddEntry per button, RecountColumns, RecountRows of
// the start column, Select; every frame UpdateBlink(key navigation active);
// MoveRow and MoveColumn on navigation keys; GetColumn and GetRow on the
// confirm key. Cells are looked up in insertion order: of two entries at
// one cell only the first counts.
//
// A plain object; main thread only.

#include "ScriptingApi/Math/Color.h"

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace KeltoEngine
{
class GameObject;
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

struct NavEntry
{
    KELTO_VALUE_STRUCT(NavEntry)
    // The button.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, target);
    // The column, row and enabled keys (GridNavigator::kColumnKey...).
    KELTO_FIELD(public, Ref<System::Collections::Hashtable>, params);
};

class GridNavigator : public System::Object
{
    KELTO_MANAGED_CLASS(GridNavigator, System::Object)

    // The keys of an entry's table: int32, int32, bool.
    static constexpr const char* kColumnKey = "column";
    static constexpr const char* kRowKey = "row";
    static constexpr const char* kEnabledKey = "enabled";

    KELTO_FIELD(public, Ref<System::Collections::Generic::List<NavEntry>>, entries);
    KELTO_FIELD(public, int32_t, column);
    KELTO_FIELD(public, int32_t, row);
    // 1 + the highest row of the column last counted.
    KELTO_FIELD(public, int32_t, rowCount);
    // 1 + the highest column of all entries, as last counted.
    KELTO_FIELD(public, int32_t, columnCount);
    KELTO_FIELD(public, bool, blinkPhase);
    // Real seconds per half-period of the blink.
    KELTO_FIELD(public, float, blinkInterval);
    KELTO_FIELD(public, float, nextBlinkTime);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<KeltoEngine::GUITexture>>, highlightTextures);
    KELTO_FIELD(public, KeltoEngine::Color, savedColor);
    // 0 idle, 1 highlighting.
    KELTO_FIELD(public, int32_t, state);

    void ctor();

    // Empties the grid and the highlight list and goes idle, restoring no
    // colour; blinkPhase stays.
    KELTO_METHOD(public, void, Reset, ());
    KELTO_METHOD(public, void, Clear, ());
    KELTO_METHOD(public, void, AddEntry, (Ref<KeltoEngine::GameObject> target, int32_t entryColumn, int32_t entryRow));
    KELTO_METHOD(public, void, AddEntryWithState,
                 (Ref<KeltoEngine::GameObject> target, int32_t entryColumn, int32_t entryRow, bool enabled));
    // Keys the entry's table already holds keep their values.
    KELTO_METHOD(public, void, AddPreparedEntry, (NavEntry entry, int32_t entryColumn, int32_t entryRow, bool enabled));
    KELTO_METHOD(public, void, AddPreparedEntryEnabled, (NavEntry entry, int32_t entryColumn, int32_t entryRow));
    KELTO_METHOD(public, void, RecountColumns, ());
    KELTO_METHOD(public, void, RecountRows, (int32_t countedColumn));
    // The first entry at the cell; nothing without one.
    KELTO_METHOD(public, void, SetEntryEnabled, (int32_t entryColumn, int32_t entryRow, bool enabled));
    // The entry at that list index; nothing past the end.
    KELTO_METHOD(public, void, SetEnabledAt, (int32_t index, bool enabled));
    KELTO_METHOD(public, bool, HasEntryAt, (int32_t index));
    // False for a cell without an entry.
    KELTO_METHOD(public, bool, IsEntryEnabled, (int32_t entryColumn, int32_t entryRow));

    // Stores the cell; highlights its first entry, enabled or not. A cell
    // without an entry keeps the old highlight.
    KELTO_METHOD(public, void, Select, (int32_t entryColumn, int32_t entryRow));
    // To the next enabled row of the column, wrapping, with the current row
    // count; with none enabled it stops after rowCount + 1 probes.
    KELTO_METHOD(public, void, MoveRow, (bool forward));
    // To row 0 of the next column, wrapping; a disabled row 0 moves on with
    // MoveRow under the previous column's row count; then recounts the rows.
    KELTO_METHOD(public, void, MoveColumn, (bool forward));

    KELTO_METHOD(public, int32_t, GetColumn, ());
    KELTO_METHOD(public, void, SetColumn, (int32_t value));
    KELTO_METHOD(public, int32_t, GetRow, ());
    KELTO_METHOD(public, void, SetRow, (int32_t value));
    KELTO_METHOD(public, int32_t, GetRowCount, ());
    KELTO_METHOD(public, void, SetRowCount, (int32_t value));
    KELTO_METHOD(public, KeltoEngine::Color, GetSavedColor, ());
    KELTO_METHOD(public, void, SetSavedColor, (KeltoEngine::Color value));

    // Once per frame with whether key navigation is active: the first active
    // frame selects the stored cell, an inactive one ends the highlight.
    KELTO_METHOD(public, void, UpdateBlink, (bool active));

    // The GUI textures of target and its active descendants become the
    // highlight; savedColor takes the first one's colour. A null or
    // destroyed target is logged and changes nothing.
    KELTO_METHOD(public, void, Highlight, (Ref<KeltoEngine::GameObject> target));
    KELTO_METHOD(public, void, EndHighlight, ());
    // In list order, up to the first destroyed texture.
    KELTO_METHOD(public, void, SetHighlightColor, (KeltoEngine::Color color));

private:
    static int32_t ColumnOf(const NavEntry& entry);
    static int32_t RowOf(const NavEntry& entry);
    static bool EnabledOf(const NavEntry& entry);
    // The list index of the first entry at the cell, or -1.
    int32_t FindEntry(int32_t entryColumn, int32_t entryRow);
};
} // namespace Game
