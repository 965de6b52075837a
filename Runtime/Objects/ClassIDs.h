#pragma once
// Class-ID constants and the constant class table, both made from ClassList.h
// (see its head comment for how to add a class). ClassID::Transform is 4,
// ClassID::NoClass is -1 (no class, the root's base).

#include <cstdint>

namespace ClassID
{
enum : int32_t
{
    NoClass = -1,
#define KELTO_CLASS(id, name, base, kind, owner) name = id,
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
};
} // namespace ClassID

enum class ClassKind : uint8_t
{
    Concrete,
    Abstract,
    BaseOnly, // abstract, registered only through its derived classes
};

// One row of the class table. Names and owners are static strings.
struct ClassTableEntry
{
    int32_t classID;
    const char* name;
    int32_t baseClassID; // ClassID::NoClass for the root
    ClassKind kind;
    const char* owner; // "Pending" while the class has no code
};

inline constexpr ClassTableEntry kClassTable[] = {
#define KELTO_CLASS(id, name, base, kind, owner) {id, #name, ClassID::base, ClassKind::kind, #owner},
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
};
inline constexpr int32_t kClassTableSize = static_cast<int32_t>(sizeof(kClassTable) / sizeof(kClassTable[0]));

// Highest listed class ID plus one: the side of the class derivation matrix.
inline constexpr int32_t kClassCount = kClassTable[kClassTableSize - 1].classID + 1;

// The index of a class ID's row in kClassTable, or -1 when the ID is not listed.
constexpr int32_t FindClassTableIndex(int32_t classID)
{
    int32_t low = 0;
    int32_t high = kClassTableSize;
    while (low < high)
    {
        const int32_t middle = (low + high) / 2;
        if (kClassTable[middle].classID < classID)
            low = middle + 1;
        else
            high = middle;
    }
    return low < kClassTableSize && kClassTable[low].classID == classID ? low : -1;
}

// The table row of a class ID, or null when the ID is not listed.
constexpr const ClassTableEntry* FindClassTableEntry(int32_t classID)
{
    const int32_t index = FindClassTableIndex(classID);
    return index >= 0 ? &kClassTable[index] : nullptr;
}

// The listed base of a class ID; NoClass for the root and for unlisted IDs.
constexpr int32_t GetListedBaseClassID(int32_t classID)
{
    const int32_t index = FindClassTableIndex(classID);
    return index >= 0 ? kClassTable[index].baseClassID : ClassID::NoClass;
}

namespace ClassTableChecks
{
constexpr bool IsStrictlyAscending()
{
    for (int32_t i = 1; i < kClassTableSize; ++i)
    {
        if (kClassTable[i - 1].classID >= kClassTable[i].classID)
            return false;
    }
    return true;
}

constexpr bool EveryBaseIsListedAndNotDerived()
{
    for (const ClassTableEntry& entry : kClassTable)
    {
        if (entry.baseClassID == ClassID::NoClass)
            continue;
        // A cycle would walk forever: bound the walk by the table size.
        int32_t id = entry.baseClassID;
        for (int32_t depth = 0; id != ClassID::NoClass; ++depth)
        {
            if (depth > kClassTableSize || id == entry.classID || FindClassTableIndex(id) < 0)
                return false;
            id = GetListedBaseClassID(id);
        }
    }
    return true;
}
} // namespace ClassTableChecks

static_assert(ClassTableChecks::IsStrictlyAscending(), "ClassList.h: IDs must be unique and in ascending order");
static_assert(ClassTableChecks::EveryBaseIsListedAndNotDerived(),
              "ClassList.h: every base must be a listed class, and no class may derive from itself");
static_assert(kClassTable[0].classID == 0 && kClassTable[0].baseClassID == ClassID::NoClass,
              "ClassList.h: the root Object comes first");
static_assert(kClassCount <= 4096, "class IDs must fit the 12 class-ID bits of the object flags");
