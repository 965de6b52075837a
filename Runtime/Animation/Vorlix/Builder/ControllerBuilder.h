#pragma once
// Builds controller constants from plain descriptions: layers over state
// machines (StateMachineBuilder) and the parameters with their defaults. For
// the runtime's tests, its benchmarks and the data builder; goes with
// DestroyControllerConstant.

#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Builder/StateMachineBuilder.h"
#include "Runtime/Animation/Vorlix/Controller/Controller.h"

#include <vector>

namespace vorlix
{
namespace builder
{
struct LayerDesc
{
    uint32_t stateMachine = kNoStateMachine;
    uint32_t motionSet = 0;
    int32_t blending = kLayerOverride;
    float defaultWeight = 1.0f;
    bool syncedLayerAffectsTiming = false;
    HumanPoseMask bodyMask = HumanPoseMask::Full();
};

struct ControllerDesc
{
    std::vector<LayerDesc> layers;
    std::vector<StateMachineDesc> stateMachines;
    std::vector<ValueDesc> parameters; // defaults: false, 0, identity
};

ControllerConstant* BuildController(const ControllerDesc& desc, memory::Allocator& allocator);
} // namespace builder
} // namespace vorlix
