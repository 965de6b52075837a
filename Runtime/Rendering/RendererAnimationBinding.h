#pragma once
// The renderer's two custom animation bindings, registered for class 25 at
// its class start-up:
// - RendererAnimationBinding (type 21): reference curves on
//   "m_Materials.Array.data[<index>]" swap the material at that index;
// - RendererMaterialAnimationBinding (type 22): float curves on
//   "material.<name>" (a float), "material.<name>.<r|g|b|a>" (a colour
//   component) or "material.<name>.<x|y|z|w>" (a vector component) write the
//   renderer's custom property values, which override its materials'.
//
// Material binding word: bits 0-27 the low 28 bits of the name's CRC-32
// (after binding: the property name's id), bits 28-29 the component (0 r/x
// .. 3 a/w), bits 30-31 the kind (0 vector component, 1 colour component,
// 2 float).
//
// Thread: main thread.

#include "Runtime/Objects/AnimationBinding.h"

inline constexpr int32_t kRendererBindingType = 21;
inline constexpr int32_t kRendererMaterialBindingType = 22;

class RendererAnimationBinding final : public IAnimationBinding
{
public:
    float ReadFloat(const BoundCurve&) const override { return 0.0f; }
    void WriteFloat(const BoundCurve&, float) const override {}
    // Out-of-range indices are ignored; reads there give 0.
    void WriteReference(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t ReadReference(const BoundCurve& bound) const override;
    bool MakeBinding(const std::string& attribute, bool isReference, GenericBinding& binding) const override;
    // The material class (21) for a renderer, else −1.
    int32_t BindToTarget(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
};

class RendererMaterialAnimationBinding final : public IAnimationBinding
{
public:
    // The renderer's custom value, else the first of its materials that has
    // the property, else 0.
    float ReadFloat(const BoundCurve& bound) const override;
    // Colours are written in gamma space and stored linear in a linear
    // colour space.
    void WriteFloat(const BoundCurve& bound, float value) const override;
    void WriteReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadReference(const BoundCurve&) const override { return 0; }
    // Registers the property name, so that a later bind finds it.
    bool MakeBinding(const std::string& attribute, bool isReference, GenericBinding& binding) const override;
    // kBindingValueFloat when a registered property name has the word's
    // hash (the renderer is not asked), else −1.
    int32_t BindToTarget(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
};

// Creates the two bindings and registers them (once); the clean-up removes them.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
