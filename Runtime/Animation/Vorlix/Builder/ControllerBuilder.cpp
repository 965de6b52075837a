/*
 * Assembles a controller record from a description, bottom up: it fills an array of layers, builds
 * the state machines, then creates the parameter table and its default values. Layers name their
 * state machine by index, so both arrays keep the order of the description. Indices are copied
 * without a check.
 */
#include "Runtime/Animation/Vorlix/Builder/ControllerBuilder.h"

#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

namespace vorlix
{
namespace builder
{
ControllerConstant* BuildController(const ControllerDesc& desc, memory::Allocator& allocator)
{
    ControllerConstant* controller = memory::Construct<ControllerConstant>(allocator, 8);
    controller->m_LayerCount = uint32_t(desc.layers.size());
    OffsetPtr<LayerConstant>* layers = memory::ConstructArray<OffsetPtr<LayerConstant>>(allocator, desc.layers.size(), 8);
    for (size_t l = 0; l < desc.layers.size(); ++l)
    {
        LayerConstant* layer = memory::Construct<LayerConstant>(allocator, 8);
        layer->m_StateMachineIndex = desc.layers[l].stateMachine;
        layer->m_StateMachineMotionSetIndex = desc.layers[l].motionSet;
        layer->m_LayerBlendingMode = desc.layers[l].blending;
        layer->m_DefaultWeight = desc.layers[l].defaultWeight;
        layer->m_SyncedLayerAffectsTiming = desc.layers[l].syncedLayerAffectsTiming;
        layer->m_BodyMask = desc.layers[l].bodyMask;
        layers[l] = layer;
    }
    controller->m_LayerArray = layers;
    controller->m_StateMachineCount = uint32_t(desc.stateMachines.size());
    OffsetPtr<StateMachineConstant>* machines =
        memory::ConstructArray<OffsetPtr<StateMachineConstant>>(allocator, desc.stateMachines.size(), 8);
    // BuildStateMachine gets the same allocator as the rest, so the whole controller comes from
    // one source.
    for (size_t s = 0; s < desc.stateMachines.size(); ++s)
        machines[s] = BuildStateMachine(desc.stateMachines[s], allocator);
    controller->m_StateMachineArray = machines;
    ValueArrayConstant* parameters = BuildValueArrayConstant(desc.parameters, allocator);
    controller->m_Values = parameters;
    // The parameter constant must exist first, because the value array is created from it. No
    // value from the description is written into the defaults.
    controller->m_DefaultValues = CreateValueArray(*parameters, allocator);
    return controller;
}
} // namespace builder
} // namespace vorlix
