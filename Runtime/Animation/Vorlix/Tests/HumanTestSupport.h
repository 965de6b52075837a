#pragma once
// Shared by the human tests: a fixture holding one humanoid (see
// Testing/HumanoidFixture.h) with a local, a global and a scratch pose of
// its skeleton, random human poses, and pose comparisons.

#include "Runtime/Animation/Vorlix/Human/HumanPose.h"
#include "Runtime/Animation/Vorlix/Human/HumanRetarget.h"
#include "Runtime/Animation/Vorlix/Skeleton/SkeletonMuscle.h"
#include "Runtime/Animation/Vorlix/Testing/HumanoidFixture.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace vorlix
{
class HumanTest : public VorlixTest
{
protected:
    void TearDown() override
    {
        Release();
        VorlixTest::TearDown();
    }

    // A humanoid with the given options, replacing the one built before.
    void Build(const testing::HumanoidOptions& options = {})
    {
        Release();
        m_Human = builder::BuildHuman(testing::MakeHumanoidDesc(options), m_Allocator);
        m_Local = CreateSkeletonPose(HumanSkeleton(), m_Allocator);
        m_Global = CreateSkeletonPose(HumanSkeleton(), m_Allocator);
        m_Scratch = CreateSkeletonPose(HumanSkeleton(), m_Allocator);
    }
    void Release()
    {
        DestroySkeletonPose(m_Scratch, m_Allocator);
        DestroySkeletonPose(m_Global, m_Allocator);
        DestroySkeletonPose(m_Local, m_Allocator);
        DestroyHuman(m_Human, m_Allocator);
        m_Human = nullptr;
        m_Local = m_Global = m_Scratch = nullptr;
    }

    const Skeleton& HumanSkeleton() const { return *m_Human->m_Skeleton; }
    const SkeletonPose& Reference() const { return *m_Human->m_SkeletonPose; }
    int32_t Node(int32_t bone) const { return m_Human->m_HumanBoneIndex[bone]; }
    xform& L(int32_t bone) { return m_Local->m_X[Node(bone)]; }
    xform& G(int32_t bone) { return m_Global->m_X[Node(bone)]; }
    uint32_t NodeCount() const { return HumanSkeleton().m_Count; }

    // Retargets pose (no bone pose) into the local pose and makes the global
    // pose from it.
    void Retarget(const HumanPose& pose, HumanPose& work, const xform& avatarX = xform())
    {
        HumanPoseToSkeletonPose(*m_Human, pose, nullptr, avatarX, work, *m_Local, *m_Global);
        SkeletonPoseComputeGlobal(HumanSkeleton(), *m_Local, *m_Global);
    }

    // The x axis of a node's axes frame in global space: where the bone points.
    float4 BoneAxis(const SkeletonPose& global, int32_t node) const
    {
        const int32_t axes = HumanSkeleton().m_Node[node].m_AxesId;
        const float4 post = axes == -1 ? QuatIdentity() : HumanSkeleton().m_AxesArray[axes].m_PostQ;
        return QuatRotate(QuatMul(global.m_X[node].q, post), float4(1, 0, 0, 0));
    }

    bool PoseIsFinite(const SkeletonPose& pose) const
    {
        for (uint32_t i = 0; i < pose.m_Count; ++i)
            for (const float4* v : {&pose.m_X[i].t, &pose.m_X[i].q, &pose.m_X[i].s})
                for (int lane = 0; lane < 4; ++lane)
                    if (!std::isfinite((*v)[lane]))
                        return false;
        return true;
    }

    // A pose of the human's skeleton that the test gives back however it ends.
    std::unique_ptr<SkeletonPose, std::function<void(SkeletonPose*)>> NewPose()
    {
        return {CreateSkeletonPose(HumanSkeleton(), m_Allocator),
                [this](SkeletonPose* pose) { DestroySkeletonPose(pose, m_Allocator); }};
    }

    Human* m_Human = nullptr;
    SkeletonPose* m_Local = nullptr;
    SkeletonPose* m_Global = nullptr;
    SkeletonPose* m_Scratch = nullptr;
};

// Muscles and finger muscles in [−range, range]; root and goals random
// placements (translations within ±0.5, unit scales), look-at and weights
// left at 0.
inline HumanPose RandomHumanPose(VorlixRandom& random, float range = 1.0f)
{
    HumanPose pose;
    for (float& m : pose.m_DoFArray)
        m = random.Range(-range, range);
    for (HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
        for (float& m : hand->m_DoFArray)
            m = random.Range(-range, range);
    pose.m_RootX = xform(random.Vector(-0.5f, 0.5f), random.Rotation(), float4(1.0f));
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = xform(random.Vector(-0.5f, 0.5f), random.Rotation(), float4(1.0f));
    return pose;
}

// Angle in degrees between two directions.
inline float AngleBetween(float4 a, float4 b)
{
    const double dot = double(Dot3(a, b)) / (double(Length3(a)) * double(Length3(b)));
    return float(std::acos(std::clamp(dot, -1.0, 1.0)) * 180.0 / 3.14159265358979323846);
}

// Every field of two human poses within epsilon (rotations up to sign).
inline ::testing::AssertionResult SameHumanPose(const HumanPose& a, const HumanPose& b, float epsilon)
{
    const auto sameX = [epsilon](const xform& x, const xform& y) -> ::testing::AssertionResult {
        if (auto r = Near4(x.t, y.t, epsilon, 3); !r)
            return r << " (translation)";
        if (auto r = SameRotation(x.q, y.q, epsilon); !r)
            return r << " (rotation)";
        if (auto r = Near4(x.s, y.s, epsilon, 3); !r)
            return r << " (scale)";
        return ::testing::AssertionSuccess();
    };
    if (auto r = sameX(a.m_RootX, b.m_RootX); !r)
        return r << " of the root";
    for (int32_t g = 0; g < GoalCount; ++g)
        if (auto r = sameX(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X); !r)
            return r << " of goal " << g;
    for (int32_t m = 0; m < MuscleCount; ++m)
        if (!(std::fabs(a.m_DoFArray[m] - b.m_DoFArray[m]) <= epsilon))
            return ::testing::AssertionFailure() << "muscle " << m << ": " << a.m_DoFArray[m] << " vs " << b.m_DoFArray[m];
    for (int32_t i = 0; i < HandMuscleCount; ++i)
    {
        if (!(std::fabs(a.m_LeftHandPose.m_DoFArray[i] - b.m_LeftHandPose.m_DoFArray[i]) <= epsilon))
            return ::testing::AssertionFailure() << "left finger muscle " << i;
        if (!(std::fabs(a.m_RightHandPose.m_DoFArray[i] - b.m_RightHandPose.m_DoFArray[i]) <= epsilon))
            return ::testing::AssertionFailure() << "right finger muscle " << i;
    }
    return ::testing::AssertionSuccess();
}
} // namespace vorlix
