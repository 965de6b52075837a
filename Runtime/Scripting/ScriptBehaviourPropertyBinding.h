#pragma once
// The custom animation binding of script components (class 114, custom type
// 24): animation clips switch a script component on and off through its
// "m_Enabled" field, read as 1 or 0 and written through SetEnabled, so that
// an animated switch runs OnEnable and OnDisable as the value leaves or
// enters the band around 0 (|value| <= 0.001 is off).
//
// Thread: main thread.

#include "Runtime/Objects/AnimationBinding.h"

class ScriptBehaviourPropertyBinding final : public IAnimationBinding
{
public:
    float ReadFloat(const BoundCurve& bind) const override;
    void WriteFloat(const BoundCurve& bind, float value) const override;
    void WriteReference(const BoundCurve& bind, int32_t instanceID) const override;
    int32_t ReadReference(const BoundCurve& bind) const override;
    // Only "m_Enabled", and only for a curve that is no reference curve.
    bool MakeBinding(const std::string& attributeName, bool isReferenceCurve,
                         GenericBinding& binding) const override;
    // A boolean value (code 100001).
    int32_t BindToTarget(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
};

// The custom binding type of the enabled switch.
constexpr int32_t kScriptBehaviourEnabledBindingType = 24;

// Creates the binding and registers it for class 114 / frees it (the class
// initialise and clean-up hooks of ScriptBehaviour).
void CreateScriptBehaviourPropertyBinding();
void DestroyScriptBehaviourPropertyBinding();
