#pragma once
// The custom animation binding of skinned renderers: curves named
// "blendShape." + a channel name animate that channel's weight. The
// attribute is the CRC-32 of the channel name (the channel's name hash); the
// bound index is the channel index.

#include "Runtime/Objects/AnimationBinding.h"

// Custom binding type under which the binding is registered.
inline constexpr int32_t kBlendShapeBindingType = 20;
// Value type code of a bound float.
inline constexpr int32_t kBoundFloatValueType = 100002;

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override;
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // False for reference curves and names without the case-sensitive prefix.
    bool GenerateBinding(const std::string& attributeName, bool isReferenceCurve,
                         GenericBinding& binding) const override;
    // kBoundFloatValueType, or -1 without a mesh or a channel of that hash.
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    // "m_BlendShapeWeights.Array.data[i]" <-> "blendShape." + channel i's name.
    std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const override;
    std::string CurveAttributeToSerializedPath(const BoundCurve& bound) const override;
};
