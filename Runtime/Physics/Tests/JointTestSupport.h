#pragma once
// What the joint tests share: the kit's description of a component's joint.

#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Platform/PhysicsKit/Joint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace JointTest
{
template<class Desc>
Desc KitDesc(const Kelto::Joint& joint)
{
    Desc desc;
    EXPECT_NE(joint.GetKitJoint(), nullptr);
    if (joint.GetKitJoint())
    {
        EXPECT_TRUE(joint.GetKitJoint()->saveToDesc(desc));
    }
    return desc;
}

// Objects 1..count of "level0" as read back, written again by a new
// builder: the bytes the original description built.
inline void ExpectRewrittenUnchanged(TestDataFolder& data, DataBuilder& original, int32_t count)
{
    DataBuilder again;
    ASSERT_TRUE(again.AddFile("level0"));
    for (int32_t id = 1; id <= count; ++id)
        ASSERT_EQ(again.AddObject("level0", *data.Load<Object>("level0", id), id), id);
    std::vector<uint8_t> rewritten, built;
    ASSERT_TRUE(again.BuildFile("level0", rewritten));
    ASSERT_TRUE(original.BuildFile("level0", built));
    EXPECT_EQ(rewritten, built);
}

// Bodies without gravity carrying a joint.
class JointFixture : public PhysicsTest
{
protected:
    // An active body at position with a box collider and a joint of class kind.
    template<class T>
    T& Jointed(const char* kind, const Vector3f& position = Vector3f(0, 2, 0))
    {
        Kelto::GameObject& object = NewObject("jointed", position, {"BoxCollider", kind});
        Get<Rigidbody>(object).SetUseGravity(false);
        return Get<T>(object);
    }
};

inline float Dot(const PhysicsKit::Vec3& a, const PhysicsKit::Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
} // namespace JointTest
