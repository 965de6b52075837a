/*
 * Lets animation curves drive the enabled state of a behaviour as a float. MakeBinding accepts or
 * refuses a curve, BindToTarget reports its value type, and ReadFloat and WriteFloat then act on
 * the target held by the BoundCurve. The class adds no fields, so one shared instance, registered
 * by the create function and freed by the destroy function, can serve many curves.
 */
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

float ScriptBehaviourPropertyBinding::ReadFloat(const BoundCurve& bind) const
{
    const Behaviour* behaviour = TargetBehaviour(bind);
    return behaviour && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void ScriptBehaviourPropertyBinding::WriteFloat(const BoundCurve& bind, float value) const
{
    // A missing target is skipped. For example, 0.0005 switches off while 0.5 and -0.5 both switch
    // on.
    if (Behaviour* behaviour = TargetBehaviour(bind))
        behaviour->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
}

void ScriptBehaviourPropertyBinding::WriteReference(const BoundCurve&, int32_t) const {}

int32_t ScriptBehaviourPropertyBinding::ReadReference(const BoundCurve&) const { return 0; }

bool ScriptBehaviourPropertyBinding::MakeBinding(const std::string& attributeName, bool isReferenceCurve,
                                                     GenericBinding&) const
{
    return attributeName == "m_Enabled" && !isReferenceCurve;
}

int32_t ScriptBehaviourPropertyBinding::BindToTarget(Object&, const GenericBinding&, BoundCurve&) const
{
    return kMessageParameterBool;
}

void CreateScriptBehaviourPropertyBinding()
{
    // A repeated call keeps the first instance, so nothing is registered twice.
    if (s_EnabledBinding)
        return;
    s_EnabledBinding = new ScriptBehaviourPropertyBinding();
    RegisterCustomAnimationBinding(ClassID::ScriptBehaviour, kScriptBehaviourEnabledBindingType, s_EnabledBinding);
}

void DestroyScriptBehaviourPropertyBinding()
{
    // Unregistering comes before the delete, so the registry holds no pointer to freed memory.
    UnregisterCustomAnimationBinding(ClassID::ScriptBehaviour, s_EnabledBinding);
    delete s_EnabledBinding;
    s_EnabledBinding = nullptr;
}
