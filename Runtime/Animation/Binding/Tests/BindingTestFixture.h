#pragma once
// Binding tests: the object model with the rendering, mesh component and
// animation classes and a component of test fields (class 7), and small
// hierarchies built from code.

#include "Runtime/Animation/Binding/AnimationBindingCache.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Fields of every animatable kind and of the kinds that are not.
class AnimatedFields : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(AnimatedFields, Component, 7, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    AnimatedFields(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    ~AnimatedFields() override = default;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void AwakeAfterLoad(AwakeMode mode) override;

    float speed = 0.0f;
    bool visible = false;
    uint8_t shownAsBool = 0; // flagged as a boolean byte
    uint8_t plainByte = 0; // a number: not animatable
    float hidden = 0.0f; // flagged not animatable
    int32_t count = 0;
    struct Color
    {
        float r = 0.0f;
        float g = 0.0f;
        static constexpr const char* kTypeName = "ColorRG";
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(r, "r");
            transfer.Transfer(g, "g");
        }
    } color;
    int animatedWakeUps = 0; // AwakeAfterLoad calls with the animated mode
};

class BindingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a transform (and the named components) under parent.
    Kelto::GameObject& Make(const char* name, Transform* parent = nullptr,
                            std::initializer_list<const char*> components = {});
    static Transform& T(Kelto::GameObject& gameObject) { return *gameObject.QueryComponent<Transform>(); }
    AnimationBindingCache& Cache() { return *GetAnimationBindingCache(); }
};

class AnimationClip;
namespace vorlix
{
struct ControllerConstant;
}

// An animator clip whose muscle clip holds animatedCurves dense curves
// (frames of value 0) and the given constants, bound by bindings in order.
AnimationClip* NewSetTestClip(uint32_t animatedCurves, const std::vector<float>& constants,
                              const std::vector<GenericBinding>& bindings);
GenericBinding TransformBindingOf(uint32_t path, uint32_t attribute);
GenericBinding FloatBindingOf(uint32_t path, int32_t classID, uint32_t attribute, uint8_t customType = 0);
