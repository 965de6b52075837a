/*
 * Lays out a test humanoid in global space and then converts it into a parent-relative
 * description. MakeHumanoidDesc adds nodes through a RigBuilder, stores their indices in the bone
 * maps, and gives a bone its axes once the node it aims at exists. RigBuilder::Finish runs last,
 * because it turns the collected global positions and frames into local transforms. One generator
 * supplies the frames, signs and limits in call order, so a seed repeats a rig within one build
 * only if the options and the sequence of calls stay the same.
 */
#include "Runtime/Animation/Vorlix/Testing/HumanoidFixture.h"

#include "Runtime/Animation/Vorlix/Values/NameID.h"

#include <cmath>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorlix
{
namespace testing
{
namespace
{
const float4 kUp(0.0f, 1.0f, 0.0f, 0.0f);
const float4 kForward(0.0f, 0.0f, 1.0f, 0.0f);
const float4 kBack(0.0f, 0.0f, -1.0f, 0.0f);

float4 Point(float x, float y, float z) { return float4(x, y, z, 0.0f); }

// v must have a nonzero length, because the scale divides by it.
float4 Unit(float4 v) { return v * (1.0f / Length3(v)); }

// The rotation whose matrix has the columns x, y, z (orthonormal), in double.
float4 QuatFromFrame(float4 x, float4 y, float4 z)
{
    const double m00 = x.x(), m10 = x.y(), m20 = x.z();
    const double m01 = y.x(), m11 = y.y(), m21 = y.z();
    const double m02 = z.x(), m12 = z.y(), m22 = z.z();
    // For a unit quaternion the trace is 4w² − 1, so s below is 4w when the trace is positive.
    // Otherwise w may be near zero, and the case with the largest diagonal entry divides by that
    // component instead. A half turn about y has the diagonal (−1, 1, −1) and trace −1: the third
    // case gives s = 4 and q = (0, 1, 0, 0).
    const double trace = m00 + m11 + m22;
    double q[4];
    if (trace > 0.0)
    {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q[0] = (m21 - m12) / s, q[1] = (m02 - m20) / s, q[2] = (m10 - m01) / s, q[3] = 0.25 * s;
    }
    else if (m00 > m11 && m00 > m22)
    {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q[0] = 0.25 * s, q[1] = (m01 + m10) / s, q[2] = (m02 + m20) / s, q[3] = (m21 - m12) / s;
    }
    else if (m11 > m22)
    {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q[0] = (m01 + m10) / s, q[1] = 0.25 * s, q[2] = (m12 + m21) / s, q[3] = (m02 - m20) / s;
    }
    else
    {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q[0] = (m02 + m20) / s, q[1] = (m12 + m21) / s, q[2] = 0.25 * s, q[3] = (m10 - m01) / s;
    }
    return QuatNormalize(float4(float(q[0]), float(q[1]), float(q[2]), float(q[3])));
}

class RigBuilder
{
public:
    explicit RigBuilder(uint32_t seed) : m_Random(seed) {}

    // A node at global position; its frame is a random turn (the root's the
    // identity). Returns its index.
    int32_t Add(const std::string& name, int32_t parent, float4 position)
    {
        const int32_t index = int32_t(m_Nodes.size());
        // Position and frame are both global here. Each node except the root draws from m_Random,
        // so adding a node shifts the random values of whatever follows it.
        m_Nodes.push_back({name, parent, position, parent == -1 ? QuatIdentity() : RandomRotation()});
        return index;
    }

    // Axes for node: x along direction, z along direction × hint (the hinge
    // of the lane-z muscle), y completing the frame.
    void SetAxes(int32_t node, float4 direction, float4 hint, float length)
    {
        // The frame's y comes out as the part of hint perpendicular to direction, since (x × hint)
        // × x removes the component along x. A leg pointing down with hint kBack gets z = +x and y
        // = back. The hint must not be parallel to direction, or z would have no length to divide
        // by.
        const float4 x = Unit(direction);
        const float4 z = Unit(Cross(x, hint));
        const float4 frame = QuatFromFrame(x, Cross(z, x), z);
        const Nodes& n = m_Nodes[size_t(node)];
        // The node needs a parent: the root's −1 would index far outside m_Nodes.
        const float4 parentFrame = m_Nodes[size_t(n.parent)].frame;
        Axes axes;
        axes.m_Type = 1;
        // Both rotations describe the same global axes frame, m_PostQ as seen from the node and
        // m_PreQ as seen from its parent. m_PreQ times the conjugate of m_PostQ is therefore the
        // node's local reference rotation, the one Finish writes, which is why zero muscles land
        // on the reference pose.
        axes.m_PostQ = QuatNormalize(QuatMul(QuatConj(n.frame), frame));
        axes.m_PreQ = QuatNormalize(QuatMul(QuatConj(parentFrame), frame));
        axes.m_Sgn = float4(Sign(), Sign(), Sign(), 1.0f);
        // The minimum is at most −0.5 and the maximum at least 0.5, so zero lies inside the limits
        // on all three lanes.
        axes.m_Limit.m_Min = float4(Range(-1.4f, -0.5f), Range(-1.4f, -0.5f), Range(-1.4f, -0.5f), 0.0f);
        axes.m_Limit.m_Max = float4(Range(0.5f, 1.4f), Range(0.5f, 1.4f), Range(0.5f, 1.4f), 0.0f);
        axes.m_Length = length;
        // Read before the push, so it is the index the new axes will have.
        m_AxesOf[size_t(node)] = int32_t(m_Axes.size());
        m_Axes.push_back(axes);
    }
    // Axes pointing at another node.
    void SetAxesTo(int32_t node, int32_t child, float4 hint)
    {
        // The distance between the two nodes also becomes the axes' length, so both must have been
        // added with their final positions.
        const float4 d = m_Nodes[size_t(child)].position - m_Nodes[size_t(node)].position;
        SetAxes(node, d, hint, Length3(d));
    }

    float4 Position(int32_t node) const { return m_Nodes[size_t(node)].position; }

    void Finish(builder::HumanDesc& desc)
    {
        for (size_t i = 0; i < m_Nodes.size(); ++i)
        {
            const Nodes& n = m_Nodes[i];
            // Nodes are written in the order they were added, so the indices Add returned stay
            // valid in desc. The nodes and poses are appended, which means desc must not hold any
            // beforehand.
            desc.nodes.push_back({n.parent, NameID(n.name), AxesOf(i)});
            if (n.parent == -1)
            {
                desc.referencePose.push_back(xform(n.position, n.frame, float4(1.0f)));
                continue;
            }
            const Nodes& p = m_Nodes[size_t(n.parent)];
            const float4 inverse = QuatConj(p.frame);
            // The offset from the parent is turned into the parent's frame, and the factor (1, 1,
            // 1, 0) clears w.
            desc.referencePose.push_back(xform(QuatRotate(inverse, n.position - p.position) * float4(1, 1, 1, 0),
                                               QuatNormalize(QuatMul(inverse, n.frame)), float4(1.0f)));
        }
        desc.axes = m_Axes;
    }

private:
    struct Nodes
    {
        std::string name;
        int32_t parent;
        float4 position;
        float4 frame;
    };

    // Gives −1 for a node that had no SetAxes call, such as the root and the hips.
    int32_t AxesOf(size_t node)
    {
        const auto found = m_AxesOf.find(node);
        return found == m_AxesOf.end() ? -1 : found->second;
    }
    float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Random); }
    float Sign() { return std::uniform_int_distribution<int>(0, 1)(m_Random) != 0 ? 1.0f : -1.0f; }
    float4 RandomRotation()
    {
        // Keeps only points of the cube that fall inside the unit ball, so directions are spread
        // evenly instead of crowding toward the corners. The lower bound avoids scaling up a tiny
        // vector. About 31% of the tries pass, so the number of draws varies from node to node.
        for (;;)
        {
            const float4 q(Range(-1, 1), Range(-1, 1), Range(-1, 1), Range(-1, 1));
            const float length = Length4(q);
            if (length > 0.1f && length <= 1.0f)
                return q * (1.0f / length);
        }
    }

    std::mt19937 m_Random;
    std::vector<Nodes> m_Nodes;
    std::vector<Axes> m_Axes;
    std::unordered_map<size_t, int32_t> m_AxesOf;
};
} // namespace

builder::HumanDesc MakeHumanoidDesc(const HumanoidOptions& options)
{
    builder::HumanDesc desc;
    RigBuilder rig(options.seed);
    auto& bones = desc.bones;
    const int32_t root = rig.Add("Root", -1, Point(0, 0, 0));
    const int32_t hips = bones[kHips] = rig.Add("Hips", root, Point(0, 1.0f, 0));

    for (int side = 0; side < 2; ++side)
    {
        // Side 0 is left with x negative, side 1 right with x positive. Adding side to a left
        // bone's index gives the right one, so each pair must stay adjacent in the enumeration.
        const float s = side == 0 ? -1.0f : 1.0f;
        const std::string prefix = side == 0 ? "Left" : "Right";
        const int32_t upper = rig.Add(prefix + "UpperLeg", hips, Point(0.1f * s, 0.95f, 0));
        // The knee lies 1.5 cm in front of the line from hip to ankle, so the reference leg is
        // slightly bent. The elbow further down is set back by the same amount.
        const int32_t lower = rig.Add(prefix + "LowerLeg", upper, Point(0.1f * s, 0.52f, 0.015f));
        const int32_t foot = rig.Add(prefix + "Foot", lower, Point(0.1f * s, 0.08f, 0));
        // Needed even without a toes node, because the foot's axes aim at this point.
        const float4 toesPosition = Point(0.1f * s, 0.0f, 0.14f);
        rig.SetAxesTo(upper, lower, kBack);
        rig.SetAxesTo(lower, foot, kBack);
        rig.SetAxes(foot, toesPosition - rig.Position(foot), kUp, Length3(toesPosition - rig.Position(foot)));
        bones[size_t(kLeftUpperLeg + side)] = upper;
        bones[size_t(kLeftLowerLeg + side)] = lower;
        bones[size_t(kLeftFoot + side)] = foot;
        if (options.toes)
        {
            const int32_t toes = bones[size_t(kLeftToes + side)] = rig.Add(prefix + "Toes", foot, toesPosition);
            rig.SetAxes(toes, kForward, kUp, 0.05f);
        }
    }

    const int32_t spine = bones[kSpine] = rig.Add("Spine", hips, Point(0, 1.1f, 0));
    int32_t top = spine;
    if (options.chest)
        top = bones[kChest] = rig.Add("Chest", spine, Point(0, 1.3f, 0));
    // Kept before the neck moves top on, since the arms hang from the chest or, without one, from
    // the spine.
    const int32_t chestOrSpine = top;
    if (options.neck)
        top = bones[kNeck] = rig.Add("Neck", top, Point(0, 1.52f, 0));
    const int32_t head = bones[kHead] = rig.Add("Head", top, Point(0, 1.62f, 0));
    // Up the spine to the head; the head looks along −y of its axes, forward.
    for (int32_t bone : {kSpine, kChest, kNeck})
        if (bones[size_t(bone)] != -1)
        {
            // Looks for the next bone present, relying on spine, chest, neck and head being
            // consecutive. The head is always added, so the search ends. Without a chest the spine
            // aims at the neck, 1.52 − 1.1 = 0.42 m away.
            int32_t next = bone + 1;
            while (bones[size_t(next)] == -1)
                ++next;
            rig.SetAxesTo(bones[size_t(bone)], bones[size_t(next)], kBack);
        }
    rig.SetAxes(head, kUp, kBack, 0.2f);
    if (options.eyes)
        for (int side = 0; side < 2; ++side)
        {
            const float s = side == 0 ? -1.0f : 1.0f;
            const int32_t eye = bones[size_t(kLeftEye + side)] =
                rig.Add(side == 0 ? "LeftEye" : "RightEye", head, Point(0.03f * s, 1.7f, 0.08f));
            rig.SetAxes(eye, kForward, kUp, 0.02f);
        }
    if (options.jaw)
        rig.SetAxes(bones[kJaw] = rig.Add("Jaw", head, Point(0, 1.6f, 0.05f)), kForward, kUp, 0.08f);

    for (int side = 0; side < 2; ++side)
    {
        const float s = side == 0 ? -1.0f : 1.0f;
        const std::string prefix = side == 0 ? "Left" : "Right";
        int32_t parent = chestOrSpine;
        int32_t shoulder = -1;
        if (options.shoulders)
            parent = shoulder = bones[size_t(kLeftShoulder + side)] =
                rig.Add(prefix + "Shoulder", parent, Point(0.04f * s, 1.45f, 0));
        const int32_t upper = rig.Add(prefix + "UpperArm", parent, Point(0.16f * s, 1.45f, 0));
        const int32_t lower = rig.Add(prefix + "LowerArm", upper, Point(0.44f * s, 1.45f, -0.015f));
        const int32_t hand = rig.Add(prefix + "Hand", lower, Point(0.7f * s, 1.45f, 0));
        if (shoulder != -1)
            rig.SetAxesTo(shoulder, upper, kUp);
        rig.SetAxesTo(upper, lower, kUp);
        rig.SetAxesTo(lower, hand, kForward); // the elbow's hinge is vertical
        rig.SetAxes(hand, Point(s, 0, 0), kUp, 0.08f);
        bones[size_t(kLeftUpperArm + side)] = upper;
        bones[size_t(kLeftLowerArm + side)] = lower;
        bones[size_t(kLeftHand + side)] = hand;
        if (!options.fingers)
            continue;
        Hand& map = side == 0 ? desc.leftHand : desc.rightHand;
        for (int32_t finger = 0; finger < kFingerCount; ++finger)
        {
            // The thumb points forward and out; the others fan across the hand.
            const float4 direction = finger == kThumb ? Unit(Point(s, 0, 0.8f)) : Point(s, 0, 0);
            // Fingers 1 to 4 start at z = 0.03, 0.01, −0.01 and −0.03.
            float4 position = finger == kThumb ? Point(0.72f * s, 1.44f, 0.04f)
                                               : Point(0.78f * s, 1.45f, 0.03f - 0.02f * float(finger - 1));
            int32_t phalangeParent = hand;
            for (int32_t phalange = 0; phalange < kPhalangeCount; ++phalange)
            {
                const int32_t node =
                    rig.Add(prefix + "Hand." + FingerName(finger) + "." + PhalangeName(phalange), phalangeParent, position);
                rig.SetAxes(node, direction, kUp, 0.03f);
                // The map is grouped by finger: with three phalanges, finger 2 and phalange 1 go
                // to entry 7.
                map.m_HandBoneIndex[finger * kPhalangeCount + phalange] = node;
                phalangeParent = node;
                position = position + direction * 0.03f;
            }
        }
    }
    // Clearing a hand's flag leaves its finger nodes and map in place; only the flag changes.
    desc.hasLeftHand = options.fingers && options.hasLeftHand;
    desc.hasRightHand = options.fingers && options.hasRightHand;
    rig.Finish(desc);
    return desc;
}
} // namespace testing
} // namespace vorlix
