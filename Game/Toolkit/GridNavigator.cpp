/*
 * Turns key steps over a sparse (column, row) grid into one blinking button. A cell's position
 * lives in its entry's hashtable, so a lookup is a linear scan that unboxes column and row. Moves
 * go through Select, which stores the cell, gives the old textures their colour back and captures
 * the new ones for UpdateBlink to recolour. MoveRow and MoveColumn wrap at cached counts that
 * adding entries does not update, so the recounts have to follow the last AddEntry.
 */
#include "Game/Toolkit/GridNavigator.h"

#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Debug;
using KeltoEngine::GUITexture;
using System::Collections::Hashtable;
using System::Collections::Generic::List;


void GridNavigator::ctor()
{
    // The lists and the interval must exist before Reset, which clears both lists and adds
    // blinkInterval to the clock.
    entries = New<List<NavEntry>>();
    highlightTextures = New<List<GUITexture>>();
    blinkInterval = 0.4f;
    Reset();
}

void GridNavigator::Reset()
{
    entries->Clear();
    highlightTextures->Clear();
    state = 0;
    nextBlinkTime = KeltoEngine::Time::get_realtimeSinceStartup() + blinkInterval;
    column = 0;
    row = 0;
    rowCount = 0;
    columnCount = 0;
    savedColor = GuiPalette::Statics().tint0;
    if (Debug::get_isDebugBuild())
        Debug::Log("GridNavigator: reset"_s);
}

void GridNavigator::Clear() { Reset(); }

// These three readers unbox without a check, so the table must hold the key with exactly the type
// listed in the header; AddPreparedEntry fills in absent keys.
int32_t GridNavigator::ColumnOf(const NavEntry& entry) { return Unbox<int32_t>(entry.params->get_Item(System::String::New(kColumnKey))); }
int32_t GridNavigator::RowOf(const NavEntry& entry) { return Unbox<int32_t>(entry.params->get_Item(System::String::New(kRowKey))); }
bool GridNavigator::EnabledOf(const NavEntry& entry) { return Unbox<bool>(entry.params->get_Item(System::String::New(kEnabledKey))); }

void GridNavigator::AddEntry(Ref<KeltoEngine::GameObject> target, int32_t entryColumn, int32_t entryRow)
{
    AddEntryWithState(target, entryColumn, entryRow, true);
}

void GridNavigator::AddEntryWithState(Ref<KeltoEngine::GameObject> target, int32_t entryColumn, int32_t entryRow,
                                      bool enabled)
{
    NavEntry entry;
    entry.target = target;
    entry.params = New<Hashtable>();
    AddPreparedEntry(entry, entryColumn, entryRow, enabled);
}

// The table wins over the arguments: an entry whose table already has row 2, added with entryRow
// 5, sits at row 2. params must be set; the table is held by reference, so a later change to the
// caller's table also changes the listed entry.
void GridNavigator::AddPreparedEntry(NavEntry entry, int32_t entryColumn, int32_t entryRow, bool enabled)
{
    if (!entry.params->ContainsKey(System::String::New(kColumnKey)))
        entry.params->Add(System::String::New(kColumnKey), BoxValue(entryColumn));
    if (!entry.params->ContainsKey(System::String::New(kRowKey)))
        entry.params->Add(System::String::New(kRowKey), BoxValue(entryRow));
    if (!entry.params->ContainsKey(System::String::New(kEnabledKey)))
        entry.params->Add(System::String::New(kEnabledKey), BoxValue(enabled));
    entries->Add(entry);
}

void GridNavigator::AddPreparedEntryEnabled(NavEntry entry, int32_t entryColumn, int32_t entryRow)
{
    AddPreparedEntry(entry, entryColumn, entryRow, true);
}

// An empty grid counts 0. Columns 0 and 2 count 3: the gap is still a stop for MoveColumn.
void GridNavigator::RecountColumns()
{
    columnCount = 0;
    for (NavEntry entry : *entries)
        if (columnCount <= ColumnOf(entry))
            columnCount = ColumnOf(entry) + 1;
    if (Debug::get_isDebugBuild())
        Debug::Log("GridNavigator: "_s + columnCount + " columns"_s);
}

void GridNavigator::RecountRows(int32_t countedColumn)
{
    // Gaps stay: rows 0 and 3 count 4.
    rowCount = 0;
    for (NavEntry entry : *entries)
        if (ColumnOf(entry) == countedColumn && rowCount <= RowOf(entry))
            rowCount = RowOf(entry) + 1;
}

int32_t GridNavigator::FindEntry(int32_t entryColumn, int32_t entryRow)
{
    const int32_t count = entries->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const NavEntry entry = entries->get_Item(i);
        if (ColumnOf(entry) == entryColumn && RowOf(entry) == entryRow)
            return i;
    }
    return -1;
}

void GridNavigator::SetEntryEnabled(int32_t entryColumn, int32_t entryRow, bool enabled)
{
    const int32_t index = FindEntry(entryColumn, entryRow);
    // NavEntry is a value, but its table is a shared reference: the write reaches the stored entry
    // even through a copy.
    if (index >= 0)
        entries->get_Item(index).params->set_Item(System::String::New(kEnabledKey), BoxValue(enabled));
}

void GridNavigator::SetEnabledAt(int32_t index, bool enabled)
{
    if (HasEntryAt(index))
        entries->get_Item(index).params->set_Item(System::String::New(kEnabledKey), BoxValue(enabled));
}

bool GridNavigator::HasEntryAt(int32_t index) { return index >= 0 && index < entries->get_Count(); }

bool GridNavigator::IsEntryEnabled(int32_t entryColumn, int32_t entryRow)
{
    const int32_t index = FindEntry(entryColumn, entryRow);
    return index >= 0 && EnabledOf(entries->get_Item(index));
}

void GridNavigator::Select(int32_t entryColumn, int32_t entryRow)
{
    column = entryColumn;
    row = entryRow;
    const int32_t index = FindEntry(entryColumn, entryRow);
    if (index < 0)
        return;
    // Restore before capture: Highlight empties the texture list and overwrites savedColor. The
    // other way round, the old button would keep its blink colour, and selecting the same cell
    // again would save a half-blended colour as the normal one.
    EndHighlight();
    Highlight(entries->get_Item(index).target);
}

void GridNavigator::MoveRow(bool forward)
{
    int32_t tries = 0;
    for (;;)
    {
        // Steps before testing: with 3 rows, forward from 2 gives 0 and back from 0 gives 2.
        if (forward)
        {
            if (++row >= rowCount)
                row = 0;
        }
        else if (--row < 0)
        {
            row = rowCount - 1;
        }
        if (IsEntryEnabled(column, row))
            break;
        // The current row is reached after a full round, so a single enabled row is found again:
        // of 3 rows, forward from 0, the probes are 1, 2, 0. If none is enabled, a fourth probe
        // ends the loop and Select takes the row reached, here 1.
        if (++tries > rowCount)
        {
            if (Debug::get_isDebugBuild())
                Debug::Log("GridNavigator: no enabled row in column "_s + column);
            break;
        }
    }
    Select(column, row);
    if (Debug::get_isDebugBuild())
        Debug::Log("GridNavigator: row moved to "_s + column + ", "_s + row);
}

void GridNavigator::MoveColumn(bool forward)
{
    row = 0;
    if (forward)
    {
        if (++column >= columnCount)
            column = 0;
    }
    else if (--column < 0)
    {
        column = columnCount - 1;
    }
    Select(column, 0);
    // Still under the previous column's row count: recounted only after.
    if (!IsEntryEnabled(column, 0))
        MoveRow(true);
    if (Debug::get_isDebugBuild())
        Debug::Log("GridNavigator: column moved to "_s + column + ", "_s + row);
    // From here on MoveRow wraps at the new column's count.
    RecountRows(column);
}

int32_t GridNavigator::GetColumn() { return column; }
// Leaves the highlight alone; the first active UpdateBlink after an idle spell selects the stored
// cell.
void GridNavigator::SetColumn(int32_t value) { column = value; }
int32_t GridNavigator::GetRow() { return row; }
void GridNavigator::SetRow(int32_t value) { row = value; }
int32_t GridNavigator::GetRowCount() { return rowCount; }
void GridNavigator::SetRowCount(int32_t value) { rowCount = value; }
Color GridNavigator::GetSavedColor() { return savedColor; }
// Call it after Select: Highlight replaces the colour with that of the first texture it finds.
void GridNavigator::SetSavedColor(Color value) { savedColor = value; }

void GridNavigator::Highlight(Ref<KeltoEngine::GameObject> target)
{
    if (!target)
    {
        if (Debug::get_isDebugBuild())
            Debug::LogError("GridNavigator: the entry's button is missing"_s);
        return;
    }
    highlightTextures->Clear();
    Ref<Array<GUITexture>> found = target->FindComponentsInChildren<GUITexture>(false);
    for (int32_t i = 0; i < found->get_Length(); ++i)
        highlightTextures->Add(found[i]);
    if (highlightTextures->get_Count() > 0)
        savedColor = highlightTextures->get_Item(0)->get_color();
}

void GridNavigator::EndHighlight() { SetHighlightColor(savedColor); }

void GridNavigator::SetHighlightColor(Color color)
{
    for (Ref<GUITexture> texture : *highlightTextures)
    {
        if (!texture)
            break;
        texture->set_color(color);
    }
}

void GridNavigator::UpdateBlink(bool active)
{
    if (!active)
    {
        // Restores once, on the change to inactive; later idle frames write no colours.
        if (state == 1)
        {
            state = 0;
            EndHighlight();
        }
        return;
    }
    if (state == 0)
    {
        Select(column, row);
        state = 1;
    }
    // t runs from 0 to 1 over the half-period ending at nextBlinkTime: a
    // triangle wave between the two palette colours, on real time.
    const float now = KeltoEngine::Time::get_realtimeSinceStartup();
    // With an interval of 0.4 and nextBlinkTime 10.4, t is 0 at 10.0, 0.5 at 10.2 and 1 at 10.4.
    // blinkInterval must not be 0, as it divides.
    float t = (blinkInterval + (now - nextBlinkTime)) / blinkInterval;
    if (nextBlinkTime < now)
    {
        // The new half-period counts from now, so a long gap causes one flip instead of a burst.
        // The flip swaps the Lerp ends, and with t back at 0 the blend resumes from the colour it
        // was heading for.
        nextBlinkTime = now + blinkInterval;
        blinkPhase = !blinkPhase;
        t = 0;
    }
    if (highlightTextures->get_Count() == 0)
        return;
    const auto& palette = GuiPalette::Statics();
    SetHighlightColor(blinkPhase ? Color::Lerp(palette.tint4, palette.tint2, t)
                                 : Color::Lerp(palette.tint2, palette.tint4, t));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::NavEntry, "Assembly-CSharp", "Game", "NavEntry") {}
KELTO_REGISTER_CLASS(Game::GridNavigator, "Assembly-CSharp", "Game", "GridNavigator") {}
