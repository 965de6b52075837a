/*
 * Creates, frees, masks and copies sets of typed animation values. A ValueArrayConstant lists
 * entries, each with an ID, a type and an index into the slot (the array) of that type;
 * CreateValueArray and CreateValueArrayMask count the entries per type to size those slots. Bools
 * and triggers share one slot, and masks cover only the other five. Copies go either slot by slot,
 * by position, or entry by entry through an index map when two constants order their values
 * differently. What a create function allocates goes back through the matching destroy function
 * with the same allocator.
 */
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace vorlix
{
namespace
{
// Elements needed per slot; triggers are counted under bools.
struct SlotCounts
{
    uint32_t bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
};

// Counts entries per type and does not look at m_Index, so slots sized from the result fit only if
// the indices of each type stay below its count. Entries Float, Bool, Float, Trigger give 2 floats
// and 2 bools, so the trigger's index must be 0 or 1 and differ from the bool's to have its own
// element.
SlotCounts CountSlots(const ValueArrayConstant& constant)
{
    SlotCounts counts;
    const ValueConstant* entries = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        switch (static_cast<ValueType>(entries[i].m_Type))
        {
            case ValueType::Float: ++counts.floats; break;
            case ValueType::Int: ++counts.ints; break;
            case ValueType::Bool:
            case ValueType::Trigger: ++counts.bools; break;
            case ValueType::Position: ++counts.positions; break;
            case ValueType::Quaternion: ++counts.quaternions; break;
            case ValueType::Scale: ++counts.scales; break;
            // An unknown type takes no room in any slot, matching CopyEntry, which moves nothing
            // for it.
            default: break;
        }
    }
    return counts;
}

// Sets count and array together, so that a slot's count matches its allocation, and gives each
// element the starting value. The alignment is the caller's choice: 16 bytes for the float4 slots,
// the element size for the others.
template<class T>
void AllocateSlot(uint32_t& count, OffsetPtr<T>& values, uint32_t n, size_t alignment, const T& value,
                  memory::Allocator& allocator)
{
    count = n;
    T* elements = memory::ConstructArray<T>(allocator, n, alignment);
    std::fill(elements, elements + n, value);
    values = elements;
}

// Every slot of a value array or a mask resolved once.
template<class Bools, class Ints, class Floats, class Vectors>
struct Slots
{
    // The initialisers in Resolve follow this field order. Positions, quaternions and scales have
    // the same element type, so swapping two of them would still compile.
    Bools* bools;
    Ints* ints;
    Floats* floats;
    Vectors* positions;
    Vectors* quaternions;
    Vectors* scales;
};

using ArraySlots = Slots<bool, int32_t, float, float4>;
using ConstArraySlots = Slots<const bool, const int32_t, const float, const float4>;
using MaskSlots = Slots<bool, bool, bool, bool>;

ArraySlots Resolve(ValueArray& a)
{
    return {a.m_BoolValues.Get(),     a.m_IntValues.Get(),        a.m_FloatValues.Get(),
            a.m_PositionValues.Get(), a.m_QuaternionValues.Get(), a.m_ScaleValues.Get()};
}
ConstArraySlots Resolve(const ValueArray& a)
{
    return {a.m_BoolValues.Get(),     a.m_IntValues.Get(),        a.m_FloatValues.Get(),
            a.m_PositionValues.Get(), a.m_QuaternionValues.Get(), a.m_ScaleValues.Get()};
}
MaskSlots Resolve(const ValueArrayMask& m)
{
    return {m.m_BoolValues.Get(),     m.m_IntValues.Get(),        m.m_FloatValues.Get(),
            m.m_PositionValues.Get(), m.m_QuaternionValues.Get(), m.m_ScaleValues.Get()};
}

// Calls f(flags, count) for the five non-bool slots of a mask.
template<class F>
void ForEachMaskSlot(ValueArrayMask& mask, F&& f)
{
    // CombineMasks pairs its source arrays with these calls by position, so this order and its
    // sources list must change together.
    f(mask.m_IntValues.Get(), mask.m_IntCount);
    f(mask.m_FloatValues.Get(), mask.m_FloatCount);
    f(mask.m_PositionValues.Get(), mask.m_PositionCount);
    f(mask.m_QuaternionValues.Get(), mask.m_QuaternionCount);
    f(mask.m_ScaleValues.Get(), mask.m_ScaleCount);
}

// Sets each destination flag to f(destination flag, source flag). The loop runs to the
// destination's counts, so the source needs at least as many flags in each slot, as when both
// masks come from the same constant.
template<class F>
void CombineMasks(ValueArrayMask& destination, const ValueArrayMask& source, F&& f)
{
    const MaskSlots from = Resolve(source);
    const bool* sources[5] = {from.ints, from.floats, from.positions, from.quaternions, from.scales};
    // Counts the calls of the lambda: 0 is ints, 4 is scales.
    int slot = 0;
    ForEachMaskSlot(destination, [&](bool* flags, uint32_t count) {
        const bool* other = sources[slot++];
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = f(flags[i], other[i]);
    });
}

// Copies the elements both sides have. From 5 floats into 3, the first 3 are copied; from 3 into
// 5, the last 2 keep their old values.
template<class T>
void CopyPrefix(const T* source, uint32_t sourceCount, T* destination, uint32_t destinationCount)
{
    // The zero test keeps memcpy from being given a null pointer for an empty slot, which the C
    // library does not allow even for zero bytes.
    const uint32_t n = std::min(sourceCount, destinationCount);
    if (n != 0)
        std::memcpy(destination, source, sizeof(T) * n);
}

// Elements whose flag is false keep the destination's value. Source and mask must both hold at
// least count elements.
template<class T>
void CopyMasked(const T* source, T* destination, const bool* mask, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            destination[i] = source[i];
}

// Moves source slot[type][s."m_Index"] to destination slot[type][d."m_Index"]
// when both entries have the same stored type.
void CopyEntry(const ValueConstant& s, const ConstArraySlots& source, const ValueConstant& d,
               const ArraySlots& destination)
{
    // The types must be equal, not merely share a slot: a Bool entry is not copied to a Trigger
    // entry although both live in the bools. The indices are used unchecked, so both constants
    // must fit their value arrays.
    if (s.m_Type != d.m_Type)
        return;
    switch (static_cast<ValueType>(s.m_Type))
    {
        case ValueType::Float: destination.floats[d.m_Index] = source.floats[s.m_Index]; break;
        case ValueType::Int: destination.ints[d.m_Index] = source.ints[s.m_Index]; break;
        case ValueType::Bool:
        case ValueType::Trigger: destination.bools[d.m_Index] = source.bools[s.m_Index]; break;
        case ValueType::Position: destination.positions[d.m_Index] = source.positions[s.m_Index]; break;
        case ValueType::Quaternion: destination.quaternions[d.m_Index] = source.quaternions[s.m_Index]; break;
        case ValueType::Scale: destination.scales[d.m_Index] = source.scales[s.m_Index]; break;
        default: break;
    }
}
// Gather walks the destination entries (map[d] is the source entry), scatter
// the source entries (map[s] is the destination entry); −1 skips.
void MappedCopy(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map,
                bool gather)
{
    // With the map {2, -1}, gather fills destination entry 0 from source entry 2 and leaves
    // destination entry 1 alone. Scatter with the same map writes source entry 0 to destination
    // entry 2 and drops source entry 1.
    const ValueConstant* sourceEntries = sourceConstant.m_ValueArray.Get();
    const ValueConstant* destinationEntries = destinationConstant.m_ValueArray.Get();
    const ConstArraySlots from = Resolve(source);
    const ArraySlots to = Resolve(destination);
    // The map has one element per entry of the side being walked: the destination for gather, the
    // source for scatter.
    const uint32_t count = gather ? destinationConstant.m_Count : sourceConstant.m_Count;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Only -1 is tested; any other element must be a valid entry index on the opposite side.
        // In a scatter, two source entries may name one destination, and the later one wins.
        if (map[i] == -1)
            continue;
        const ValueConstant& s = gather ? sourceEntries[map[i]] : sourceEntries[i];
        const ValueConstant& d = gather ? destinationEntries[i] : destinationEntries[map[i]];
        CopyEntry(s, from, d, to);
    }
}
} // namespace

// Accepts the types that have a slot. CountSlots, CopyEntry and ValueArraySlotCount switch over
// the same set, so a new type has to be added to all of them.
bool IsStoredValueType(uint32_t type)
{
    switch (static_cast<ValueType>(type))
    {
        case ValueType::Float:
        case ValueType::Int:
        case ValueType::Bool:
        case ValueType::Position:
        case ValueType::Quaternion:
        case ValueType::Scale:
        case ValueType::Trigger: return true;
        default: return false;
    }
}

// Gives the bound for an entry's m_Index within its type's slot. An unknown type gives 0, so no
// index passes a below-count test.
uint32_t ValueArraySlotCount(const ValueArray& values, uint32_t type)
{
    switch (static_cast<ValueType>(type))
    {
        case ValueType::Float: return values.m_FloatCount;
        case ValueType::Int: return values.m_IntCount;
        case ValueType::Bool:
        case ValueType::Trigger: return values.m_BoolCount;
        case ValueType::Position: return values.m_PositionCount;
        case ValueType::Quaternion: return values.m_QuaternionCount;
        case ValueType::Scale: return values.m_ScaleCount;
        default: return 0;
    }
}

// Builds a constant whose entries all have one type, with entry i using element i of that slot.
// The IDs are not set here, and FindValueIndex needs them, so the caller fills them in.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = memory::Construct<ValueArrayConstant>(allocator, 8);
    constant->m_Count = count;
    ValueConstant* entries = memory::ConstructArray<ValueConstant>(allocator, count, 4);
    for (uint32_t i = 0; i < count; ++i)
    {
        entries[i].m_Type = type;
        entries[i].m_Index = i;
    }
    constant->m_ValueArray = entries;
    return constant;
}

// Copies the first count entries with their IDs, types and slot indices unchanged. A value array
// created from a shortened copy fits only if the kept indices stay below the new counts: of two
// floats with indices 1 and 0, keeping just the first leaves index 1 in a slot of size 1.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                           memory::Allocator& allocator)
{
    // Checked in debug builds only; the caller must not ask for more entries than the source has.
    assert(count <= source.m_Count);
    ValueArrayConstant* constant = memory::Construct<ValueArrayConstant>(allocator, 8);
    constant->m_Count = count;
    ValueConstant* entries = memory::ConstructArray<ValueConstant>(allocator, count, 4);
    if (count != 0)
        std::memcpy(entries, source.m_ValueArray.Get(), sizeof(ValueConstant) * count);
    constant->m_ValueArray = entries;
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The entries go first, because their pointer is stored in the constant. A null constant is
    // accepted and ignored.
    memory::Free(allocator, constant->m_ValueArray.Get());
    memory::Free(allocator, constant);
}

// Sizes each slot from the constant's entries and starts it at a neutral value: false, zero, the
// identity quaternion (w = 1) and scale one, so a transform nobody writes stays unmoved and
// unscaled. The constant itself is not kept; functions that work by entry take it again.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    const SlotCounts counts = CountSlots(constant);
    ValueArray* values = memory::Construct<ValueArray>(allocator, 8);
    AllocateSlot(values->m_BoolCount, values->m_BoolValues, counts.bools, 1, false, allocator);
    AllocateSlot(values->m_IntCount, values->m_IntValues, counts.ints, 4, int32_t(0), allocator);
    AllocateSlot(values->m_FloatCount, values->m_FloatValues, counts.floats, 4, 0.0f, allocator);
    AllocateSlot(values->m_PositionCount, values->m_PositionValues, counts.positions, 16, Zero4(), allocator);
    AllocateSlot(values->m_QuaternionCount, values->m_QuaternionValues, counts.quaternions, 16,
                 float4(0.0f, 0.0f, 0.0f, 1.0f), allocator);
    AllocateSlot(values->m_ScaleCount, values->m_ScaleValues, counts.scales, 16, float4(1.0f), allocator);
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    // Slot arrays are separate allocations whose pointers live in the value array, so they are
    // freed before it.
    memory::Free(allocator, values->m_BoolValues.Get());
    memory::Free(allocator, values->m_IntValues.Get());
    memory::Free(allocator, values->m_FloatValues.Get());
    memory::Free(allocator, values->m_PositionValues.Get());
    memory::Free(allocator, values->m_QuaternionValues.Get());
    memory::Free(allocator, values->m_ScaleValues.Get());
    memory::Free(allocator, values);
}

// Counts slots as CreateValueArray does, so for the same constant flag i belongs to element i of
// the same slot. All flags start false, and a masked copy moves nothing until some are set. No
// bool flags are allocated.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    const SlotCounts counts = CountSlots(constant);
    ValueArrayMask* mask = memory::Construct<ValueArrayMask>(allocator, 8);
    AllocateSlot(mask->m_IntCount, mask->m_IntValues, counts.ints, 1, false, allocator);
    AllocateSlot(mask->m_FloatCount, mask->m_FloatValues, counts.floats, 1, false, allocator);
    AllocateSlot(mask->m_PositionCount, mask->m_PositionValues, counts.positions, 1, false, allocator);
    AllocateSlot(mask->m_QuaternionCount, mask->m_QuaternionValues, counts.quaternions, 1, false, allocator);
    AllocateSlot(mask->m_ScaleCount, mask->m_ScaleValues, counts.scales, 1, false, allocator);
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    // Frees the five arrays that CreateValueArrayMask allocated, then the mask that holds their
    // pointers.
    memory::Free(allocator, mask->m_IntValues.Get());
    memory::Free(allocator, mask->m_FloatValues.Get());
    memory::Free(allocator, mask->m_PositionValues.Get());
    memory::Free(allocator, mask->m_QuaternionValues.Get());
    memory::Free(allocator, mask->m_ScaleValues.Get());
    memory::Free(allocator, mask);
}

// Sets every flag of the five slots, to select all values or none before combining.
void SetValueArrayMask(ValueArrayMask& mask, bool flag)
{
    ForEachMaskSlot(mask, [flag](bool* flags, uint32_t count) { std::fill(flags, flags + count, flag); });
}

void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    // The destination's old flag is ignored. Counts are not changed, so this copies flags into an
    // existing mask and does not resize it.
    CombineMasks(destination, source, [](bool, bool b) { return b; });
}

// Selects what either mask selects; the result replaces the destination.
void OrValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](bool a, bool b) { return a || b; });
}

// Keeps only what both masks select.
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](bool a, bool b) { return a && b; });
}

void InvertValueArrayMask(ValueArrayMask& mask)
{
    ForEachMaskSlot(mask, [](bool* flags, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = !flags[i];
    });
}

// Copies by slot position without looking at IDs or types, so it suits arrays whose constants
// share a layout, or where one extends the other. Slots of different length copy their common
// part, and bools and triggers are included. The two arrays must not overlap, since the copy uses
// memcpy.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    const ConstArraySlots from = Resolve(source);
    const ArraySlots to = Resolve(destination);
    CopyPrefix(from.bools, source.m_BoolCount, to.bools, destination.m_BoolCount);
    CopyPrefix(from.ints, source.m_IntCount, to.ints, destination.m_IntCount);
    CopyPrefix(from.floats, source.m_FloatCount, to.floats, destination.m_FloatCount);
    CopyPrefix(from.positions, source.m_PositionCount, to.positions, destination.m_PositionCount);
    CopyPrefix(from.quaternions, source.m_QuaternionCount, to.quaternions, destination.m_QuaternionCount);
    CopyPrefix(from.scales, source.m_ScaleCount, to.scales, destination.m_ScaleCount);
}

// Leaves bools and triggers untouched, as masks have no flags for them. Unlike ValueArrayCopy it
// does not take the smaller count: source and mask need at least the destination's count in each
// slot.
void ValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    const ConstArraySlots from = Resolve(source);
    const ArraySlots to = Resolve(destination);
    const MaskSlots flags = Resolve(mask);
    CopyMasked(from.ints, to.ints, flags.ints, destination.m_IntCount);
    CopyMasked(from.floats, to.floats, flags.floats, destination.m_FloatCount);
    CopyMasked(from.positions, to.positions, flags.positions, destination.m_PositionCount);
    CopyMasked(from.quaternions, to.quaternions, flags.quaternions, destination.m_QuaternionCount);
    CopyMasked(from.scales, to.scales, flags.scales, destination.m_ScaleCount);
}

// Pulls values: map has one element per destination entry, naming its source entry, so one source
// value may feed several destinations.
void ValueArrayCopyGather(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                          const ValueArrayConstant& destinationConstant, ValueArray& destination,
                          const int32_t* map)
{
    MappedCopy(sourceConstant, source, destinationConstant, destination, map, true);
}

// Pushes values: map has one element per source entry, naming its destination entry. Destination
// entries no element names keep their values.
void ValueArrayCopyScatter(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& destinationConstant, ValueArray& destination,
                           const int32_t* map)
{
    MappedCopy(sourceConstant, source, destinationConstant, destination, map, false);
}

// Searches linearly and returns the entry's position, not its m_Index, so the result suits an
// index map but not direct access to a slot. The first match wins when IDs repeat; a null constant
// or an unknown ID gives -1, the value the mapped copies skip.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (entries[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}
} // namespace vorlix
