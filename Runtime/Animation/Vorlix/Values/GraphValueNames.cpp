/*
 * Pairs each built-in graph value name with its CRC-32 name ID, so callers can address a value by
 * a fixed index. The names stand as string literals, are hashed in one pass and then kept in a
 * static table. Both public functions read that table, and whichever is called first builds it.
 */
#include "Runtime/Animation/Vorlix/Values/GraphValueNames.h"

#include "Runtime/Animation/Vorlix/Values/NameID.h"

#include <cassert>

namespace vorlix
{
namespace
{
// Position is the index callers use, so an insertion or swap shifts the meaning of later indices.
// Too few strings would leave null pointers at the end, which NameID cannot take; too many do not
// compile.
constexpr const char* kNames[kGraphValueNameCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin",
    "MinMax", "MaxMin", "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA",
    "WeightB", "WeightC", "WeightD", "WeightE", "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem",
    "DampTime", "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX",
    "RefWeight", "PivotWeight", "XI", "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime",
    "DoTransition", "NextStateStartTime", "TransitionDuration", "TransitionOffset", "TransitionStartTime",
    "StateMachineWeight", "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX",
    "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt",
    "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ",
    "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ",
    "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX",
    "RightFootSafeX", "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ",
    "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve",
};

GraphValueNames MakeGraphValueNames()
{
    GraphValueNames table;
    for (auto& entry : table.entries)
        entry = {0, nullptr};
    // The entry keeps the literal's own pointer, so nothing has to be freed. Entry 0 becomes
    // {0xBE047A60, "T"}.
    for (uint32_t i = 0; i < kGraphValueNameCount; ++i)
        table.entries[i] = {NameID(kNames[i]), kNames[i]};
    return table;
}
} // namespace

const GraphValueNames& BuildGraphValueNames()
{
    static const GraphValueNames s_Table = MakeGraphValueNames();
    return s_Table;
}

uint32_t GetGraphValueID(uint32_t index)
{
    assert(index < kGraphValueNameCount);
    return BuildGraphValueNames().entries[index].ID;
}
} // namespace vorlix
