/*
 * Fills one table with the name and ID of each curve slot and answers lookups from it. Names are
 * written group by group at the first-slot constants of ClipCurveIndex, and the IDs follow in a
 * last pass over the finished strings. The lookups go through BuildGenericBindingNames, so
 * whichever runs first triggers the build.
 */
#include "Runtime/Animation/Vorlix/Clip/GenericBindingNames.h"

#include "Runtime/Animation/Vorlix/Human/HumanBody.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"

#include <cassert>
#include <cstdio>

namespace vorlix
{
namespace
{
void SetName(GenericBindingNames& table, uint32_t slot, const char* a, const char* b = "", const char* c = "",
             const char* d = "")
{
    // snprintf cuts a long name to 127 characters and always terminates it.
    std::snprintf(table.names[slot], kGenericBindingNameLength, "%s%s%s%s", a, b, c, d);
}

void AddTransformNames(GenericBindingNames& table, uint32_t first, const char* name)
{
    static const char* const kT[] = {"T.x", "T.y", "T.z"};
    static const char* const kQ[] = {"Q.x", "Q.y", "Q.z", "Q.w"};
    for (uint32_t i = 0; i < 3; ++i)
        SetName(table, first + i, name, kT[i]);
    // The rotation starts after the three translation slots, so a group takes first to first + 6:
    // "Root" at 7 puts "RootQ.w" in slot 13.
    for (uint32_t i = 0; i < 4; ++i)
        SetName(table, first + 3 + i, name, kQ[i]);
}

GenericBindingNames MakeGenericBindingNames()
{
    GenericBindingNames table = {};
    AddTransformNames(table, kMotionXSlot, "Motion");
    AddTransformNames(table, kRootXSlot, "Root");
    // A goal is named after the end bone of its chain. Goal 2 starts at 14 + 7 * 2 = 28.
    for (int32_t goal = 0; goal < GoalCount; ++goal)
        AddTransformNames(table, uint32_t(kGoalXSlot + kTransformSlotCount * goal),
                          HumanBoneName(GetGoalChain(goal).end));
    for (int32_t muscle = 0; muscle < MuscleCount; ++muscle)
        SetName(table, uint32_t(kMuscleSlot + muscle), MuscleName(muscle));
    const struct
    {
        int32_t first;
        const char* prefix;
    } hands[] = {{kLeftHandMuscleSlot, "LeftHand."}, {kRightHandMuscleSlot, "RightHand."}};
    // The parts of one finger are adjacent and the fingers follow one another, so part 0 of finger
    // 1 comes right after the last part of finger 0.
    for (const auto& hand : hands)
        for (int32_t finger = 0; finger < kFingerCount; ++finger)
            for (int32_t part = 0; part < kFingerMuscleCount; ++part)
                SetName(table, uint32_t(hand.first + kFingerMuscleCount * finger + part), hand.prefix,
                        FingerName(finger), ".", FingerMuscleName(part));
    for (uint32_t slot = 0; slot < kClipCurveIndexCount; ++slot)
        table.IDs[slot] = NameID(table.names[slot]);
    return table;
}
} // namespace

const GenericBindingNames& BuildGenericBindingNames()
{
    static const GenericBindingNames s_Table = MakeGenericBindingNames();
    return s_Table;
}

const char* GetGenericBindingName(uint32_t slot)
{
    assert(slot < kClipCurveIndexCount);
    return BuildGenericBindingNames().names[slot];
}

uint32_t GetGenericBindingID(uint32_t slot)
{
    assert(slot < kClipCurveIndexCount);
    return BuildGenericBindingNames().IDs[slot];
}

// Scans in slot order and returns the first match; an unknown ID costs a pass over the 134
// entries.
int32_t FindGenericBindingSlot(uint32_t id)
{
    const GenericBindingNames& table = BuildGenericBindingNames();
    for (uint32_t slot = 0; slot < kClipCurveIndexCount; ++slot)
        if (table.IDs[slot] == id)
            return int32_t(slot);
    return -1;
}
} // namespace vorlix
