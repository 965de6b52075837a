// Root motion of generic clips: frame deltas over random steps across many
// loop wraps against the displacement read from the motion curves, the
// offset, keep and bake options, dropped tilt and equal times.
#include "Runtime/Animation/Vorlix/Clip/RootMotion.h"
#include "Runtime/Animation/Vorlix/Tests/MuscleClipTestSupport.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <functional>

namespace vorlix
{
namespace
{
using builder::CurveEncoding;
using builder::MuscleClipBuilder;

// Multiplies degrees into radians, so the tests can state their angles in degrees.
constexpr float kDegrees = 3.14159265f / 180.0f;

// Double-precision rigid transforms for the reference.
struct Rigid
{
    // The defaults make the identity, so a Rigid declared without values, such as the running
    // total of frame deltas, can start a chain of products.
    glm::dvec3 t{0.0};
    // glm takes w first here, which makes this the identity rotation.
    glm::dquat q{1.0, 0.0, 0.0, 0.0};
};
// Drops the scale and moves w to the front, because glm's constructor wants w, x, y, z while xform
// is read by its named lanes.
Rigid ToRigid(const xform& x) { return {glm::dvec3(x.t.x(), x.t.y(), x.t.z()), glm::dquat(x.q.w(), x.q.x(), x.q.y(), x.q.z())}; }
// Applies b first and then a: b's translation is turned by a before a's own is added. Deltas are
// therefore appended on the right.
Rigid operator*(const Rigid& a, const Rigid& b) { return {a.t + a.q * b.t, a.q * b.q}; }
Rigid Inverse(const Rigid& a)
{
    // The conjugate equals the inverse only for unit quaternions, so the rotation passed in must
    // be normalised.
    const glm::dquat inverse = glm::conjugate(a.q);
    return {-(inverse * a.t), inverse};
}
::testing::AssertionResult NearRigid(const Rigid& a, const Rigid& b, double epsilon)
{
    // A NaN in either distance makes the comparison below false and so counts as a failure.
    const double dt = glm::length(a.t - b.t);
    // q and -q are the same rotation, so the distance is taken to both signs of b and the smaller
    // one counts.
    const double dq = std::min(glm::length(glm::dvec4(a.q.x - b.q.x, a.q.y - b.q.y, a.q.z - b.q.z, a.q.w - b.q.w)),
                               glm::length(glm::dvec4(a.q.x + b.q.x, a.q.y + b.q.y, a.q.z + b.q.z, a.q.w + b.q.w)));
    if (dt <= epsilon && dq <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "translation off by " << dt << ", rotation by " << dq << " ((" << a.t.x
                                         << ", " << a.t.y << ", " << a.t.z << ") vs (" << b.t.x << ", " << b.t.y << ", "
                                         << b.t.z << "))";
}

class RootMotion : public VorlixTest
{
protected:
    // Takes normalized times, not seconds: 0 to 1 is one pass through the clip, and larger values
    // are further loops.
    static ClipMuscleInput Input(float previous, float current, bool reverse = false)
    {
        ClipMuscleInput input;
        input.m_PreviousTime = previous;
        input.m_Time = current;
        input.m_Reverse = reverse;
        return input;
    }
};

// A clip turning about the vertical only, travelling on a curve.
xform Travel(float time)
{
    // The slope 1.1 + 0.6·cos(3t) stays above zero, so the turn advances without reversing, but at
    // an uneven rate. From 0.5 s to 2.5 s it grows from about 0.75 to 2.94 rad, which leaves start
    // and stop clearly different and makes a mishandled wrap visible.
    const float angle = 1.1f * time + 0.2f * std::sin(3.0f * time);
    return xform(float4(1.5f * std::sin(time), 0.05f * time, 0.8f * time + 0.3f * std::cos(time), 0.0f),
                 YRotation(angle), float4(1.0f));
}

TEST_F(RootMotion, FrameDeltasAddUpToTheCurveDisplacementAcrossWraps)
{
    // The clip begins at 0.5 s and lasts 2 s, so neither the start nor the length can be mistaken
    // for the normalized range 0 to 1.
    MuscleClipBuilder builder(0.5f, 2.5f);
    // The expected values below are read back from this encoded track and not from Travel, so the
    // error of sampling and encoding the curve does not enter the comparison.
    builder.SetTransformTrack(kMotionXSlot, builder::SampleTransformTrack(Travel, 0.5f, 2.5f, 21), CurveEncoding::Streamed);
    builder.Settings().m_LoopTime = true;
    builder.Settings().m_CycleOffset = 0.1f;
    MuscleClip clip(builder, m_Allocator);
    const ClipMuscleConstant& c = clip.Constant();
    // These two poses join the pieces at a wrap: playback leaves the clip at one of them and
    // enters again at the other.
    const Rigid start = ToRigid(c.m_MotionStartX), stop = ToRigid(c.m_MotionStopX);
    // Turns a fraction of the clip into seconds, for example 0.85 into 0.5 + 2 · 0.85 = 2.2 s.
    const auto curveAt = [&](double fraction) {
        return ToRigid(SampleMotionX(c, clip.Memory(), float(0.5 + 2.0 * fraction)));
    };

    VorlixRandom random(122);
    // Backward lowers n with the reverse flag clear, while reversed raises n with the flag set.
    // Both run through the clip from its end to its start, but by different routes through the
    // code under test.
    const struct
    {
        const char* name;
        float from;
        float direction; // of the normalized time
        bool reverse;
    } phases[] = {{"forward", 1.3f, 1.0f, false}, {"backward", 7.9f, -1.0f, false}, {"reversed", 1.7f, 1.0f, true}};
    for (const auto& phase : phases)
    {
        SCOPED_TRACE(phase.name);
        const float offset = c.m_CycleOffset;
        float n = phase.from;
        Rigid total;
        int frames = 0;
        // The limits on n leave room for several wraps in either direction, and the frame limit
        // bounds the loop if the steps come out small.
        while (frames < 40 && n > 0.8f && n < 8.5f)
        {
            // A step is at most 0.45 of the clip, so a single frame crosses no more than one loop
            // boundary.
            const float next = n + phase.direction * random.Range(0.01f, 0.45f);
            MotionOutput output;
            EvaluateGenericRootMotion(c, Input(n, next, phase.reverse), output, clip.Memory());
            // A frame's delta is relative to the pose at its previous time, so it goes on the
            // right. Neighbouring poses then cancel, and the total is the inverse of the first
            // pose times the last.
            total = total * ToRigid(output.m_DX);
            n = next;
            ++frames;
        }
        // With steps of 0.45 the forward run could leave the range after 16 frames, so this makes
        // sure that enough deltas were really chained.
        ASSERT_GT(frames, 20);
        // The played position, unwrapped: the fraction runs with n, or against it in reverse.
        const auto played = [&](double time) { return phase.reverse ? -(time + offset) : time + offset; };
        // With the offset of 0.1, forward from 1.3 starts at 1.4, which is fraction 0.4. Reversed
        // from 1.7 starts at -1.8; floor gives -2, so the fraction is 0.2, the mirror image of
        // 0.8.
        const double first = played(phase.from), last = played(n);
        const double wraps = std::floor(last) - std::floor(first);
        // Demands several wraps, and also rules out zero, for which the choice of cycle below
        // would have no direction.
        ASSERT_GE(std::fabs(wraps), 3.0);
        // Going forward, a wrap arrives at the stop pose and goes on from the start pose; going
        // backward the two change places.
        const Rigid cycle = wraps > 0 ? stop * Inverse(start) : start * Inverse(stop);
        // The chain begins by undoing the first pose. Two forward wraps would give inverse(first)
        // · stop · inverse(start) · stop · inverse(start) · last, in which the middle
        // inverse(start) · stop is one whole loop.
        Rigid expected = Inverse(curveAt(first - std::floor(first)));
        for (int i = 0; i < int(std::fabs(wraps)); ++i)
            expected = expected * cycle;
        expected = expected * curveAt(last - std::floor(last));
        // The tolerance is ten times that of the single steps below, since up to 40 float deltas
        // have been multiplied together.
        EXPECT_TRUE(NearRigid(total, expected, 1e-4));
    }

    // One forward wrap, 0.85 to 0.25: on to the end, then from the start.
    MotionOutput output;
    // The offset moves 0.75 to 0.85 and 1.15 to 1.25, which wraps to 0.25.
    EvaluateGenericRootMotion(c, Input(0.75f, 1.15f), output, clip.Memory());
    const Rigid across = Inverse(curveAt(0.85)) * stop * Inverse(start) * curveAt(0.25);
    EXPECT_TRUE(NearRigid(ToRigid(output.m_DX), across, 1e-5));
    // Reversed, 0.15 to 0.75 of the clip (n 0.75 to 1.15) is the backward wrap.
    EvaluateGenericRootMotion(c, Input(0.75f, 1.15f, true), output, clip.Memory());
    // Reversed, 0.85 mirrors to 0.15 and 1.25 to 0.75. Playback runs down from 0.15 to the start,
    // jumps to the stop and runs down to 0.75.
    const Rigid back = Inverse(curveAt(0.15)) * start * Inverse(stop) * curveAt(0.75);
    EXPECT_TRUE(NearRigid(ToRigid(output.m_DX), back, 1e-5));
}

// Motion from (2, 0.5, 3) to (4, 0.9, 5), turning from 30° to 70°.
xform Straight(float time)
{
    // At the times used below this gives (2.5, 0.6, 3.5) at 40° for 0.25, and (3, 0.7, 4) at 50°
    // for 0.5.
    return xform(float4(2 + 2 * time, 0.5f + 0.4f * time, 3 + 2 * time, 0), YRotation((30 + 40 * time) * kDegrees),
                 float4(1.0f));
}

// Reads only y and w, so a tilt goes unnoticed here and x and z need their own checks. q and -q
// give angles 360° apart, so a result within a half turn also shows that w is not negative.
float VerticalAngle(float4 q) { return 2.0f * std::atan2(q.y(), q.w()); }

TEST_F(RootMotion, OffsetKeepAndBakeOptions)
{
    using Check = std::function<void(const MotionOutput&, const xform& start, const xform& previous, const xform& current)>;
    // The turn is appended on the right and the translation is kept, so the pose turns on the
    // spot.
    const auto rotatedBy = [](const xform& x, float degrees) { return xform(x.t, QuatMul(x.q, YRotation(degrees * kDegrees)), x.s); };
    const auto moved = [](const xform& x, float4 by) { return xform(x.t + by, x.q, x.s); };
    // A check receives the output, the start pose and the curve poses at 0.25 and 0.5. The last
    // three come without the options applied, so each check spells out the effect of its option
    // itself.
    const struct
    {
        const char* name;
        std::function<void(ClipMuscleConstant&)> set;
        Check check;
    } cases[] = {
        {"as sampled", [](ClipMuscleConstant&) {},
         [](const MotionOutput& o, const xform& s, const xform& p, const xform& c) {
             EXPECT_TRUE(NearXform(o.m_MotionStartX, s, 1e-6f));
             EXPECT_TRUE(NearXform(o.m_MotionX, c, 1e-6f));
             EXPECT_TRUE(NearXform(o.m_DX, XformInvMulUnitScale(p, c), 1e-5f));
         }},
        {"level", [](ClipMuscleConstant& k) { k.m_Level = 0.7f; },
         [&](const MotionOutput& o, const xform& s, const xform& p, const xform& c) {
             EXPECT_TRUE(NearXform(o.m_MotionStartX, moved(s, float4(0, 0.7f, 0, 0)), 1e-6f));
             EXPECT_TRUE(NearXform(o.m_MotionX, moved(c, float4(0, 0.7f, 0, 0)), 1e-6f));
             // Both poses rise by the same 0.7, so the level cancels out of the delta.
             EXPECT_TRUE(NearXform(o.m_DX, XformInvMulUnitScale(p, c), 1e-5f));
         }},
        {"keep height: the start stands at the level", [](ClipMuscleConstant& k) { k.m_Level = 0.7f; k.m_KeepOriginalPositionY = true; },
         [&](const MotionOutput& o, const xform& s, const xform&, const xform& c) {
             EXPECT_NEAR(o.m_MotionStartX.t.y(), 0.7f, 1e-6f);
             // 0.7 - 0.5 + 0.7 = 0.9: the climb since the start is kept and set on top of the
             // level.
             EXPECT_NEAR(o.m_MotionX.t.y(), c.t.y() - s.t.y() + 0.7f, 1e-6f);
         }},
        {"keep horizontal position: the start at (0, 0)", [](ClipMuscleConstant& k) { k.m_KeepOriginalPositionXZ = true; },
         [&](const MotionOutput& o, const xform& s, const xform&, const xform& c) {
             EXPECT_TRUE(Near4(o.m_MotionStartX.t, float4(0, s.t.y(), 0, 0), 1e-6f));
             // (3, 0.7, 4) less the start's x and z gives (1, 0.7, 1); the height is untouched.
             EXPECT_TRUE(Near4(o.m_MotionX.t, c.t - float4(s.t.x(), 0, s.t.z(), 0), 1e-6f));
         }},
        {"keep orientation: relative to the start rotation", [](ClipMuscleConstant& k) { k.m_KeepOriginalOrientation = true; },
         [&](const MotionOutput& o, const xform&, const xform& p, const xform& c) {
             EXPECT_TRUE(SameRotation(o.m_MotionStartX.q, QuatIdentity(), 1e-5f));
             // 50° now less 30° at the start.
             EXPECT_NEAR(VerticalAngle(o.m_MotionX.q), 20 * kDegrees, 1e-3f);
             EXPECT_TRUE(SameRotation(o.m_DX.q, XformInvMulUnitScale(p, c).q, 1e-5f));
         }},
        {"offset 90°", [](ClipMuscleConstant& k) { k.m_OrientationOffsetY = 90; },
         [&](const MotionOutput& o, const xform& s, const xform& p, const xform& c) {
             EXPECT_TRUE(NearXform(o.m_MotionStartX, rotatedBy(s, 90), 1e-5f));
             EXPECT_TRUE(NearXform(o.m_MotionX, rotatedBy(c, 90), 1e-5f));
             // The offset alters the delta's translation as well, because travel is expressed in
             // the frame of the turned previous pose.
             EXPECT_TRUE(NearXform(o.m_DX, XformInvMulUnitScale(rotatedBy(p, 90), rotatedBy(c, 90)), 1e-5f));
         }},
        {"offset 360° stays just under a half turn", [](ClipMuscleConstant& k) { k.m_OrientationOffsetY = 360; },
         [&](const MotionOutput& o, const xform& s, const xform&, const xform&) {
             // Undoing the start rotation leaves the offset alone, which is held just short of
             // 180°.
             const float turn = VerticalAngle(QuatMul(QuatConj(s.q), o.m_MotionStartX.q));
             EXPECT_GT(std::fabs(turn), 179.99f * kDegrees);
             EXPECT_LT(std::fabs(turn), 180.0f * kDegrees);
         }},
        {"offset -200° clamps the same way", [](ClipMuscleConstant& k) { k.m_OrientationOffsetY = -200; },
         [&](const MotionOutput& o, const xform& s, const xform&, const xform&) {
             const float4 turn = QuatMul(QuatConj(s.q), o.m_MotionStartX.q);
             EXPECT_GT(std::fabs(VerticalAngle(turn)), 179.99f * kDegrees);
             // The product y · w has the same sign for q and -q, so it tells the direction of the
             // turn whichever of the two is returned.
             EXPECT_LT(turn.y() * turn.w(), 0.0f); // the negative way round
         }},
        {"bake orientation", [](ClipMuscleConstant& k) { k.m_LoopBlendOrientation = true; },
         [&](const MotionOutput& o, const xform& s, const xform&, const xform& c) {
             EXPECT_TRUE(SameRotation(o.m_MotionX.q, s.q, 1e-6f));
             EXPECT_TRUE(SameRotation(o.m_MotionStopX.q, s.q, 1e-6f));
             EXPECT_TRUE(Near4(o.m_MotionX.t, c.t, 1e-6f));
             // The tolerance is zero: a baked rotation has to leave an exact identity, as even a
             // tiny remainder would add up over many frames.
             EXPECT_TRUE(Near4(o.m_DX.q, QuatIdentity(), 0.0f));
         }},
        {"bake height", [](ClipMuscleConstant& k) { k.m_LoopBlendPositionY = true; },
         [&](const MotionOutput& o, const xform& s, const xform&, const xform& c) {
             EXPECT_NEAR(o.m_MotionX.t.y(), s.t.y(), 1e-6f);
             EXPECT_NEAR(o.m_MotionX.t.x(), c.t.x(), 1e-6f);
             EXPECT_EQ(o.m_DX.t.y(), 0.0f);
             // Baking the height must not stop the horizontal travel, which is about 0.71 long
             // between these two times.
             EXPECT_GT(std::fabs(o.m_DX.t.x()) + std::fabs(o.m_DX.t.z()), 0.1f);
         }},
        {"bake horizontal position", [](ClipMuscleConstant& k) { k.m_LoopBlendPositionXZ = true; },
         [&](const MotionOutput& o, const xform& s, const xform& p, const xform& c) {
             EXPECT_TRUE(Near4(o.m_MotionX.t, float4(s.t.x(), c.t.y(), s.t.z(), 0), 1e-6f));
             EXPECT_EQ(o.m_DX.t.x(), 0.0f);
             EXPECT_EQ(o.m_DX.t.z(), 0.0f);
             // A turn about the vertical leaves heights alone, so the delta's y is simply 0.7 -
             // 0.6 = 0.1.
             EXPECT_NEAR(o.m_DX.t.y(), c.t.y() - p.t.y(), 1e-5f);
         }},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        MuscleClipBuilder builder(0.0f, 1.0f);
        builder.SetTransformTrack(kMotionXSlot, builder::SampleTransformTrack(Straight, 0, 1, 5), CurveEncoding::Dense);
        // Cleared for the whole table, so that only the case that sets it runs with the height
        // kept.
        builder.Settings().m_KeepOriginalPositionY = false;
        // A new clip for each case keeps one case's options out of the next.
        MuscleClip clip(builder, m_Allocator);
        test.set(clip.Constant());
        const xform start = clip.Constant().m_MotionStartX;
        const xform previous = SampleMotionX(clip.Constant(), clip.Memory(), 0.25f);
        const xform current = SampleMotionX(clip.Constant(), clip.Memory(), 0.5f);
        MotionOutput output;
        EvaluateGenericRootMotion(clip.Constant(), Input(0.25f, 0.5f), output, clip.Memory());
        EXPECT_TRUE(Near4(output.m_DX.s, float4(1.0f), 0.0f));
        // Of the two signs of the same rotation, the one with positive w is expected.
        EXPECT_GT(output.m_DX.q.w(), 0.0f);
        test.check(output, start, previous, current);
    }
}

TEST_F(RootMotion, TiltIsDroppedAndEqualTimesGiveTheIdentity)
{
    MuscleClipBuilder builder(0.0f, 1.0f);
    // Turning about the vertical while pitched 90° about x.
    builder.SetTransformTrack(kMotionXSlot, builder::SampleTransformTrack([](float t) {
        // The pitch scales y and w by the same cos 45°, so their ratio still gives the turn: at t
        // = 0.6 they are about 0.209 and 0.676, and 2 · atan2 of them is 0.6.
        return xform(float4(t, 0, 0, 0), QuatMul(YRotation(t), AxisAngle(1, 0, 0, 1.5707963f)), float4(1.0f));
    }, 0, 1, 9), CurveEncoding::Streamed);
    MuscleClip clip(builder, m_Allocator);
    MotionOutput output;
    EvaluateGenericRootMotion(clip.Constant(), Input(0.2f, 0.6f), output, clip.Memory());
    EXPECT_NEAR(VerticalAngle(output.m_MotionX.q), 0.6f, 1e-3f);
    EXPECT_NEAR(output.m_MotionX.q.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(output.m_MotionX.q.z(), 0.0f, 1e-6f);
    // 0.6 - 0.2 = 0.4: the delta is free of the tilt as well.
    EXPECT_NEAR(VerticalAngle(output.m_DX.q), 0.4f, 1e-3f);
    EXPECT_NEAR(output.m_DX.q.x(), 0.0f, 1e-6f);

    // Pitch alone contributes no rotation; a rotation with no vertical part at all gives the identity.
    EXPECT_TRUE(SameRotation(ProjectOnVerticalAxis(AxisAngle(1, 0, 0, 1.5707963f)), QuatIdentity(), 1e-6f));
    // With y and w both zero nothing is left to normalise, so the identity has to be chosen
    // instead of dividing by zero.
    EXPECT_TRUE(SameRotation(ProjectOnVerticalAxis(float4(1, 0, 0, 0)), QuatIdentity(), 0.0f));
    EXPECT_TRUE(SameRotation(ProjectOnVerticalAxis(float4(0.6f, 0, 0.8f, 0)), QuatIdentity(), 0.0f));

    // With looping on, equal times must not be taken for a full turn of the loop.
    for (bool loop : {false, true})
    {
        clip.Constant().m_LoopTime = loop;
        EvaluateGenericRootMotion(clip.Constant(), Input(0.4f, 0.4f), output, clip.Memory());
        EXPECT_TRUE(NearXform(output.m_DX, xform(), kNormalisedEpsilon)) << loop;
        // Only the delta vanishes; the motion itself is still evaluated and stands near x = 0.4.
        EXPECT_GT(output.m_MotionX.t.x(), 0.3f);
    }
    // Without loop, times past the end clamp to the same place but still differ.
    clip.Constant().m_LoopTime = false;
    // Both times end up at the clip's last pose, so the delta is the identity although the inputs
    // differ.
    EvaluateGenericRootMotion(clip.Constant(), Input(1.2f, 1.4f), output, clip.Memory());
    EXPECT_TRUE(NearXform(output.m_DX, xform(), 1e-6f));
}

TEST_F(RootMotion, WithoutMotionTxTheMotionIsTheIdentity)
{
    MuscleClipBuilder builder(0.0f, 1.0f);
    builder.SetTransformTrack(kMotionXSlot, builder::SampleTransformTrack(Straight, 0, 1, 3), CurveEncoding::Constant);
    MuscleClip clip(builder, m_Allocator);
    // Takes the curve away from the motion slot after the build, so evaluation finds no motion
    // although the clip was built with one.
    clip.Constant().m_IndexArray[kMotionXSlot] = -1;
    MotionOutput output;
    // Differs from the identity in translation, rotation and scale, so a field that was written
    // can be told from one left alone.
    const xform sentinel(float4(9, 9, 9, 0), YRotation(1.0f), float4(2.0f));
    output.m_DX = output.m_MotionX = output.m_MotionStartX = output.m_MotionStopX = sentinel;
    EvaluateGenericRootMotion(clip.Constant(), Input(0.1f, 0.7f), output, clip.Memory());
    EXPECT_TRUE(NearXform(output.m_DX, xform(), 0.0f));
    EXPECT_TRUE(NearXform(output.m_MotionX, xform(), 0.0f));
    // Without motion the start and stop poses keep what the caller had in them, so a caller cannot
    // rely on them being set. The delta and the motion are written.
    EXPECT_TRUE(NearXform(output.m_MotionStartX, sentinel, 0.0f));
    EXPECT_TRUE(NearXform(output.m_MotionStopX, sentinel, 0.0f));
}
} // namespace
} // namespace vorlix
