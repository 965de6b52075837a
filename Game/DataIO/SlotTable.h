#pragma once
// Game.SlotTable: an ordered list of slot entries built from a flat table
// of typed values whose keys carry a slot number, each entry completed from
// the built-in names of its column. A new table holds the default slots: 4
// with a non-zero short-list flag, else 7 (columns 0 to 6; slot 1 has flag 1
// and kind Featured, the others 0 and Standard).
//
// Source table (Hashtable):
//   "slotCount"                     boxed uint16, the number of slots
//   "flag[i]", "column[i]", "kind[i]"  slot i's boxed byte, boxed int32 (the
//                                   column of slotNames, 0 to 9) and SlotKind
// Entry (Hashtable): "flag", "column", "firstName", "secondName", "text",
// "kind". Apply without the count key sets the count to 0 and keeps the
// slots; a slot below the count missing one of its keys, or naming a column
// outside 0-9, empties the table (count 0). A value of another type raises
// InvalidCastException out of Apply.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace System::Collections
{
class Hashtable;
}

namespace Game
{
using namespace Aotrun;

KELTO_ENUM(SlotKind, int32_t, Standard = 0, Featured = 1)

class SlotTable : public System::Object
{
    KELTO_MANAGED_CLASS(SlotTable, System::Object)

    using Hashtable = System::Collections::Hashtable;

    KELTO_CONSTANT(public, int32_t, ColumnCount, 10);
    static constexpr const char* kCountKey = "slotCount";
    static constexpr const char* kFlagKeyPrefix = "flag[";
    static constexpr const char* kColumnKeyPrefix = "column[";
    static constexpr const char* kKindKeyPrefix = "kind[";
    static constexpr const char* kKeyClosing = "]";
    static constexpr const char* kFlagKey = "flag";
    static constexpr const char* kColumnKey = "column";
    static constexpr const char* kFirstNameKey = "firstName";
    static constexpr const char* kSecondNameKey = "secondName";
    static constexpr const char* kTextKey = "text";
    static constexpr const char* kKindKey = "kind";
    // What SlotValue answers for a missing slot or key.
    static constexpr const char* kNoValue = "(none)";

    // Row 0: "first|second" names per column; row 1: a text per column.
    KELTO_FIELD(public, Ref<Array<Array<System::String>>>, slotNames);
    KELTO_FIELD(public, uint16_t, slotCount);
    KELTO_FIELD(public, int32_t, shortList);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<Hashtable>>, slots);

    KELTO_CTOR(public, (int32_t shortListFlag));
    KELTO_METHOD(public, void, ResetToDefaults, ());
    KELTO_METHOD(public, void, Apply, (Ref<Hashtable> source));
    KELTO_METHOD(public, uint16_t, SlotCount, ());
    KELTO_METHOD(public, void, SetSlotCount, (uint16_t count));
    KELTO_METHOD(public, Ref<System::Object>, SlotValue, (uint16_t slot, Ref<System::String> key));

    // The source keys of slot i.
    static Ref<System::String> FlagKey(int32_t slot);
    static Ref<System::String> ColumnKey(int32_t slot);
    static Ref<System::String> KindKey(int32_t slot);
};
} // namespace Game

KELTO_VALUE_TYPE(Game::SlotKind)
