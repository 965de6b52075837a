#pragma once
// Value arrays: everything evaluated besides the skeleton and the human pose
// (controller parameters, curve outputs, animated translations, rotations
// and scales). A ValueArrayConstant names each value once (name ID, type,
// index in its type's slot); a ValueArray holds one set of values laid out
// by slot; a ValueArrayMask selects some values of one constant.
//
// All three are offset-pointer records from a memory::Allocator, which is
// always the last argument. Maps and "m_Index" fields are trusted here: the
// loaders check constants with ValidateValueArrayConstant and maps with
// ValidateIndexMap (Validation/ConstantValidation.h) first.

#include "Runtime/Animation/Vorlix/Math/float4.h"
#include "Runtime/Animation/Vorlix/Memory/Allocator.h"
#include "Runtime/Animation/Vorlix/Memory/OffsetPtr.h"

#include <cstdint>

namespace vorlix
{
// The "m_Type" numbers. Any other number (0, 2, 5, 10 and above) has no slot:
// counting, creation and copying skip it.
enum class ValueType : uint32_t
{
    Float = 1,
    Int = 3,
    Bool = 4,
    Position = 6,
    Quaternion = 7,
    Scale = 8,
    Trigger = 9, // a bool the state machine clears once a transition consumed it
    Last = 10, // names no stored value; the type of a fresh ValueConstant
};

// One named value ("ValueConstant").
struct ValueConstant
{
    uint32_t m_ID = 0; // name ID
    uint32_t m_TypeID = 0; // carried, not interpreted
    uint32_t m_Type = static_cast<uint32_t>(ValueType::Last);
    uint32_t m_Index = 0; // position in the ValueArray slot of its type
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;
};

// Six slots in this order; an empty slot has count 0 and a null pointer.
// Defaults: bools false, ints 0, floats 0, positions (0, 0, 0, 0),
// quaternions (0, 0, 0, 1), scales (1, 1, 1, 1).
struct ValueArray
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<float4> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float4> m_ScaleValues;
};

// The same six slots, each a flag per value of that slot. The bool slot is
// always empty: masks select among ints, floats, positions, quaternions and
// scales only.
struct ValueArrayMask
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<bool> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<bool> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<bool> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<bool> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<bool> m_ScaleValues;
};

// --- Creation and destruction. Destroyers accept null.

// count entries of the given type with "m_Index" 0 .. count − 1 and "m_ID" 0
// for the caller to fill.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
// The first count entries of source, copied bytewise (count ≤ source's count).
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                           memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);

// Sized from the constant (types 4 and 9 share the bool slot), every value at
// its default.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);

// Sized like a value array but with an empty bool slot; every flag false.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);

// --- Masks (both masks of one call come from one constant; the counts of
// the destination, or of the single mask, are used).

void SetValueArrayMask(ValueArrayMask& mask, bool flag);
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void OrValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void InvertValueArrayMask(ValueArrayMask& mask);

// --- Copies (nothing allocated).

// Per slot, min(source count, destination count) values from the start.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
// Every masked non-bool value below the destination's counts; bools unchanged.
void ValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// For every destination entry d with map[d] ≠ −1: when the source entry
// s = map[d] has the same slot type, destination slot[d."m_Index"] :=
// source slot[s."m_Index"]. The map has one entry per destination entry.
void ValueArrayCopyGather(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                          const ValueArrayConstant& destinationConstant, ValueArray& destination,
                          const int32_t* map);
// The same walk from the source side: one map entry per source entry.
void ValueArrayCopyScatter(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& destinationConstant, ValueArray& destination,
                           const int32_t* map);

// The first entry whose "m_ID" is id, or −1 (also for a null or empty constant).
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// True for the types that have a slot (1, 3, 4, 6, 7, 8, 9).
bool IsStoredValueType(uint32_t type);
// The slot's value count of a value array for that type (4 and 9 both give
// the bool count); 0 for a type without a slot.
uint32_t ValueArraySlotCount(const ValueArray& values, uint32_t type);
} // namespace vorlix
