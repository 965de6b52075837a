#pragma once
// What the joint tests share: the kit's description of a component's joint.

#include "Runtime/Physics/Joint.h"

#include "Platform/PhysicsKit/Joint.h"

#include <gtest/gtest.h>

namespace JointTest
{
template<class Desc>
Desc KitDesc(const Kelto::Joint& joint)
{
    Desc desc;
    EXPECT_NE(joint.GetKitJoint(), nullptr);
    if (joint.GetKitJoint())
        EXPECT_TRUE(joint.GetKitJoint()->saveToDesc(desc));
    return desc;
}

inline float Dot(const PhysicsKit::Vec3& a, const PhysicsKit::Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
} // namespace JointTest
