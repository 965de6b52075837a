#pragma once
// The custom animation binding of skinned renderers: curves named
// "blendShape." + a channel name animate that channel's weight. The
// attribute is the CRC-32 of the channel name (the channel's name hash); the
// bound index is the channel index.

#include "Runtime/Objects/AnimationBinding.h"

// Custom binding type under which the binding is registered.
inline constexpr int32_t kBlendShapeBindingType = 20;

// The channel index a bound curve of this binding holds.
int BlendShapeChannel(const BoundCurve& bound);

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float ReadFloat(const BoundCurve& bind) const override;
    void WriteFloat(const BoundCurve& bind, float value) const override;
    void WriteReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadReference(const BoundCurve&) const override { return 0; }
    // False for reference curves and names without the case-sensitive prefix.
    bool MakeBinding(const std::string& attributeName, bool isReferenceCurve,
                         GenericBinding& binding) const override;
    // kBindingValueFloat, or -1 without a mesh or a channel of that hash.
    int32_t BindToTarget(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    // "m_BlendShapeWeights.Array.data[i]" <-> "blendShape." + channel i's name.
    std::string PropertyPathToAttribute(Object& target, const char* path) const override;
    std::string BoundCurveToPropertyPath(const BoundCurve& bound) const override;
};
