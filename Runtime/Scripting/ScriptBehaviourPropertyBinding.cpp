#include "Runtime/Scripting/ScriptBehaviourPropertyBinding.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/MessageIdentifier.h"

namespace
{
ScriptBehaviourPropertyBinding* s_EnabledBinding = nullptr;
constexpr float kEnabledThreshold = 0.001f;

Behaviour* TargetBehaviour(const BoundCurve& bind) { return static_cast<Behaviour*>(bind.targetObject); }
} // namespace

float ScriptBehaviourPropertyBinding::GetFloatValue(const BoundCurve& bind) const
{
    const Behaviour* behaviour = TargetBehaviour(bind);
    return behaviour && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void ScriptBehaviourPropertyBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    if (Behaviour* behaviour = TargetBehaviour(bind))
        behaviour->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
}

void ScriptBehaviourPropertyBinding::SetPPtrValue(const BoundCurve&, int32_t) const {}

int32_t ScriptBehaviourPropertyBinding::GetPPtrValue(const BoundCurve&) const { return 0; }

bool ScriptBehaviourPropertyBinding::GenerateBinding(const std::string& attributeName, bool isReferenceCurve,
                                                     GenericBinding&) const
{
    return attributeName == "m_Enabled" && !isReferenceCurve;
}

int32_t ScriptBehaviourPropertyBinding::BindValue(Object&, const GenericBinding&, BoundCurve&) const
{
    return kMessageParameterBool;
}

void CreateScriptBehaviourPropertyBinding()
{
    if (s_EnabledBinding)
        return;
    s_EnabledBinding = new ScriptBehaviourPropertyBinding();
    RegisterCustomAnimationBinding(ClassID::ScriptBehaviour, kScriptBehaviourEnabledBindingType, s_EnabledBinding);
}

void DestroyScriptBehaviourPropertyBinding()
{
    UnregisterCustomAnimationBinding(ClassID::ScriptBehaviour, s_EnabledBinding);
    delete s_EnabledBinding;
    s_EnabledBinding = nullptr;
}
