/*
 * Checks animation curves: interpolation between keys, behaviour outside the key range, key
 * storage, and agreement between the sampling paths. Evaluate keeps a cached segment in the curve,
 * so its result could depend on earlier calls; EvaluateWithoutCache serves as the reference for
 * it, and fresh copies serve as the reference for search order. Random tests use fixed seeds, and
 * two helpers build the curves. Code that changes keys through GetKeys bypasses the curve's own
 * methods and has to invalidate the cache itself.
 */
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Tests/MathTestUtility.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The initializer list lives only for the duration of the call, so this relies on Assign copying
// the keys instead of viewing them.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int pre = kCurveClamp, int post = kCurveClamp)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// Builds keys with strictly rising times, at least 0.05 apart, so no two keys collide and no
// segment is degenerate.
AnimationCurve RandomCurve(MathRandom& random, int pre, int post)
{
    std::vector<Keyframe> keys;
    float time = random.Range(-3, 3);
    const int count = random.Int(2, 9);
    for (int i = 0; i < count; ++i)
    {
        keys.emplace_back(time, random.Range(-5, 5), random.Range(-4, 4), random.Range(-4, 4));
        time += random.Range(0.05f, 1.5f);
    }
    // The index stops at count - 2, because the last key has no following segment for its out
    // slope to shape.
    if (random.Int(0, 4) == 0)
        keys[size_t(random.Int(0, count - 2))].outSlope = kInfinity; // a step
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}
} // namespace

TEST(MathCurve, ClampedSmoothstep)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(1, 1)});
    EXPECT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(curve.Evaluate(-5.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(0.0f), 0.0f);
    EXPECT_EQ(curve.EvaluateClamp(7.0f), 1.0f);
    EXPECT_NEAR(curve.Evaluate(0.25f), 0.15625f, 1e-7f); // 3t² − 2t³
}

TEST(MathCurve, RepeatAndPingPong)
{
    // The two sides have separate modes: 1.25 wraps to 0.25 after the end, while -0.75 before the
    // start holds the first value.
    AnimationCurve repeat = MakeCurve({Keyframe(0, 0), Keyframe(1, 1)}, kCurveClamp, kCurveRepeat);
    EXPECT_EQ(repeat.Evaluate(1.25f), repeat.Evaluate(0.25f));
    EXPECT_EQ(repeat.Evaluate(1.0f), 0.0f); // t = end already wraps
    EXPECT_EQ(repeat.Evaluate(-0.75f), 0.0f); // pre side clamps

    AnimationCurve pingPong = MakeCurve({Keyframe(0, 0), Keyframe(1, 1)}, kCurvePingPong, kCurvePingPong);
    const float inside = pingPong.Evaluate(0.75f);
    // Read between the two calls on purpose: the sample at 0.75 lies inside the range and fills
    // the cache, and the one at 1.25, reflected to 0.75, must leave it as it was.
    const float cacheTime = pingPong.GetCache().time;
    EXPECT_NEAR(pingPong.Evaluate(1.25f), inside, 1e-6f);
    EXPECT_EQ(pingPong.GetCache().time, cacheTime); // ping-pong is evaluated without the cache
    // Unlike repeat, ping-pong reaches the end value at the end time, since reflection has no jump
    // there.
    EXPECT_EQ(pingPong.Evaluate(1.0f), 1.0f);
    EXPECT_NEAR(pingPong.Evaluate(-0.25f), pingPong.Evaluate(0.25f), 1e-6f);

    // Unknown modes behave as repeat.
    AnimationCurve unknown = MakeCurve({Keyframe(0, 0), Keyframe(1, 1)}, 7, 7);
    // Both samples wrap to 0.25: 1.25 - 1 on the post side and -0.75 + 1 on the pre side.
    EXPECT_NEAR(unknown.Evaluate(1.25f), unknown.Evaluate(0.25f), 1e-6f);
    EXPECT_NEAR(unknown.Evaluate(-0.75f), unknown.Evaluate(0.25f), 1e-6f);
}

TEST(MathCurve, VeryShortSegments)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(0.00001f, 1)});
    // The cached polynomial uses a step of 0.0001, the uncached path the true one.
    EXPECT_NEAR(curve.EvaluateWithoutCache(0.000005f), 0.5f, 1e-5f);
    // Called for its side effect of filling the cache, which the next checks inspect.
    curve.Evaluate(0.000005f);
    // This is the quadratic coefficient. For a rise of 1 with flat slopes it is 3 / step², so 3e8
    // with the 0.0001 step, where the true length of 0.00001 would give 3e10. The tolerance of 1e3
    // leaves room for float rounding at that size.
    EXPECT_NEAR(curve.GetCache().coeff[1], 3.0f / (0.0001f * 0.0001f), 1e3f);
    EXPECT_EQ(curve.GetCache().coeff[3], 0.0f);
}

TEST(MathCurve, InfiniteSlopeHoldsTheValue)
{
    // The infinite out slope on the first key turns its segment into a step: 2 is held right up to
    // time 1, so even 0.999 shows no trace of the next key's 5.
    AnimationCurve curve = MakeCurve({Keyframe(0, 2, 0, kInfinity), Keyframe(1, 5), Keyframe(2, -1)});
    for (float t : {0.0f, 0.3f, 0.999f})
    {
        EXPECT_EQ(curve.EvaluateWithoutCache(t), 2.0f) << t;
        EXPECT_EQ(curve.Evaluate(t), 2.0f) << t;
        EXPECT_EQ(curve.EvaluateClamp(t), 2.0f) << t;
    }
    // Halfway between 5 and -1 with flat slopes the value is about 2, so a result of 5 would mean
    // the step had leaked into this segment.
    EXPECT_NE(curve.Evaluate(1.5f), 5.0f); // the next segment is smooth again
}

TEST(MathCurve, EmptyAndSingleKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(3.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateWithoutCache(3.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamp(3.0f), 0.0f);
    // An empty curve reports an inverted range, with the start above the end, so callers can tell
    // it from a curve whose keys sit at one time.
    EXPECT_EQ(empty.GetRange(), std::make_pair(kInfinity, -kInfinity));
    EXPECT_EQ(empty.GetPreInfinity(), kCurveClamp);

    // With one key the range has zero length, yet repeat and ping-pong must still give that key's
    // value at any of these times.
    AnimationCurve single = MakeCurve({Keyframe(2, 4)}, kCurveRepeat, kCurvePingPong);
    for (float t : {-10.0f, 2.0f, 10.0f})
    {
        EXPECT_EQ(single.Evaluate(t), 4.0f);
        EXPECT_EQ(single.EvaluateWithoutCache(t), 4.0f);
        EXPECT_EQ(single.EvaluateClamp(t), 4.0f);
    }
}

// AddKey returns the index where the key landed, or -1 when a key with that time exists. Adding
// times 1, 3, 2, 0 gives 0, 1, 1, 0, because the third goes between the first two and the last
// goes to the front.
TEST(MathCurve, AddKeyKeepsTimeOrder)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(Keyframe(1, 10)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(3, 30)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(2, 20)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(0, 0)), 0);
    // Warms the cache first; otherwise the later check for an infinite cache time, which marks an
    // empty cache, would pass without proving anything.
    curve.Evaluate(2.5f);
    EXPECT_NE(curve.GetCache().time, kInfinity);
    EXPECT_EQ(curve.AddKey(Keyframe(2, 99)), -1);
    EXPECT_EQ(curve.GetCache().time, kInfinity); // caches invalidated all the same
    ASSERT_EQ(curve.GetKeyCount(), 4);
    // Values of 0, 10, 20 and 30 in order also show that the rejected key did not replace 20 with
    // 99.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(curve.GetKey(i).value, float(i) * 10.0f);
    EXPECT_EQ(curve.GetRange(), std::make_pair(0.0f, 3.0f));

    curve.ScaleTime(2.0f);
    EXPECT_EQ(curve.GetRange(), std::make_pair(0.0f, 6.0f));
    // The key with value 20 moved from time 2 to time 4.
    EXPECT_EQ(curve.Evaluate(4.0f), 20.0f);
}

// A key array may view memory it does not own. That memory must outlive the view, and the first
// change to the keys has to move them into owned storage.
TEST(MathCurve, KeysViewingAResourceImageAreCopiedBeforeAChange)
{
    Keyframe image[3] = {Keyframe(0, 1), Keyframe(1, 2), Keyframe(2, 3)};
    AnimationCurve curve;
    curve.GetKeys().assign_external(image, image + 3);
    // Needed because assign_external replaced the keys behind the curve's back, and cached
    // segments know nothing of it.
    curve.InvalidateCache();
    EXPECT_FALSE(curve.GetKeys().owns_data());
    EXPECT_EQ(curve.Evaluate(1.0f), 2.0f); // reading keeps viewing the image
    EXPECT_EQ(curve.GetKeys().data(), image);

    EXPECT_EQ(curve.AddKey(Keyframe(3, 4)), 3);
    EXPECT_TRUE(curve.GetKeys().owns_data());
    EXPECT_NE(curve.GetKeys().data(), image);
    // Taking ownership uses the ordinary growth rule: three viewed keys doubled give room for 6,
    // of which 4 are used.
    EXPECT_EQ(curve.GetKeys().capacity(), 6u);

    AnimationCurve scaled;
    scaled.GetKeys().assign_external(image, image + 3);
    // Scaling rewrites key times in place, so it too must copy first: the curve ends at 20 while
    // the image still says 2.
    scaled.ScaleTime(10.0f);
    EXPECT_EQ(scaled.GetRange().second, 20.0f);
    EXPECT_EQ(image[2].time, 2.0f); // the image is never written

    AnimationCurve copy = curve; // copies own their keys
    EXPECT_NE(copy.GetKeys().data(), curve.GetKeys().data());
    EXPECT_EQ(copy.Evaluate(2.5f), curve.Evaluate(2.5f));
}

// Growth takes the larger of the requested size and twice the old capacity. From 3, a request for
// 5 gives 6; from 6, a request for 20 gives 20, because 12 would be too small. Added elements take
// the given value and existing ones keep theirs.
TEST(MathCurve, KeyArrayGrowth)
{
    AnimationCurve::KeyArray keys;
    keys.resize_initialized(3, Keyframe(1, 1));
    EXPECT_EQ(keys.capacity(), 3u);
    keys.resize_initialized(5, Keyframe(2, 2));
    EXPECT_EQ(keys.capacity(), 6u);
    keys.resize_initialized(20, Keyframe(3, 3));
    EXPECT_EQ(keys.capacity(), 20u);
    EXPECT_EQ(keys[4].time, 2.0f);
    EXPECT_EQ(keys[19].time, 3.0f);
    // Without double growth the capacity becomes exactly the new size.
    keys.resize_initialized(21, Keyframe(4, 4), false);
    // Switching doubling off gives exactly 21, and the next growth with doubling on gives 2 * 21 =
    // 42 for a request of 22.
    EXPECT_EQ(keys.capacity(), 21u);
    keys.resize_initialized(22, Keyframe(5, 5), true);
    EXPECT_EQ(keys.capacity(), 42u);
    EXPECT_EQ(keys[20].value, 4.0f);
    EXPECT_EQ(keys[21].value, 5.0f);
    std::vector<Keyframe> many(100, Keyframe(5, 5));
    keys.assign(many.data(), many.data() + many.size());
    EXPECT_EQ(keys.capacity(), 100u);
    keys.erase(keys.begin(), keys.begin() + 99);
    EXPECT_EQ(keys.size(), 1u);

    // Replacing keys that view an image never writes into the viewed memory.
    Keyframe image[2] = {Keyframe(0, 1), Keyframe(1, 2)};
    AnimationCurve curve;
    curve.GetKeys().assign_external(image, image + 2);
    // Assigning a single key would fit in the two viewed slots, so this catches an implementation
    // that reuses them. The curve allocates its own storage with capacity 1 instead.
    curve.Assign(many.data(), many.data() + 1);
    EXPECT_EQ(image[0].value, 1.0f);
    EXPECT_TRUE(curve.GetKeys().owns_data());
    EXPECT_EQ(curve.GetKeys().capacity(), 1u);

    AnimationCurve overwritten;
    overwritten.GetKeys().assign_external(image, image + 2);
    // Copy assignment is a separate path into the same hazard: the target views the image and must
    // let go of it before taking the keys.
    overwritten = curve;
    EXPECT_EQ(image[0].value, 1.0f);
    EXPECT_TRUE(overwritten.GetKeys().owns_data());
    EXPECT_EQ(overwritten.Evaluate(0.0f), 5.0f);
}

// One curve object serves a whole list of times, so a segment left in its cache by one sample is
// exposed to the next. Covers the three named modes and the unknown mode 5, mixed between both
// sides.
TEST(MathCurve, CachedSamplingEqualsUncachedSampling)
{
    MathRandom random(51);
    const int modes[] = {kCurvePingPong, kCurveRepeat, kCurveClamp, 5};
    int compared = 0;
    for (int i = 0; i < 300; ++i)
    {
        AnimationCurve curve = RandomCurve(random, modes[random.Int(0, 3)], modes[random.Int(0, 3)]);
        const auto range = curve.GetRange();
        const float length = range.second - range.first;
        // Monotonic sweeps (the cache's common case), then random order.
        std::vector<float> times;
        // Sweeps five range lengths at 37 steps per length, about 185 samples, so wrapping is
        // crossed several times on both sides.
        for (float t = range.first - 2 * length; t < range.second + 2 * length; t += length / 37.0f)
            times.push_back(t);
        for (int k = 0; k < 100; ++k)
            times.push_back(random.Range(range.first - 3 * length, range.second + 3 * length));
        for (float t : times)
        {
            const float reference = curve.EvaluateWithoutCache(t);
            const float cached = curve.Evaluate(t);
            // Grows with the value: a reference of 5 allows a difference of 0.012.
            const float tolerance = 2e-3f * (1.0f + std::fabs(reference));
            // Right at a step the repeat offset may round t to the other side of the jump.
            const float nudge = 1e-5f * (1.0f + std::fabs(t));
            // Accepts the reference just before or just after t as well, since at a jump a tiny
            // rounding difference selects a different value altogether.
            const bool matches = std::fabs(cached - reference) <= tolerance ||
                                 std::fabs(cached - curve.EvaluateWithoutCache(t + nudge)) <= tolerance ||
                                 std::fabs(cached - curve.EvaluateWithoutCache(t - nudge)) <= tolerance;
            EXPECT_TRUE(matches) << i << " t " << t << ": " << cached << " vs " << reference;
            ++compared;
        }
    }
    // Guards against the loops silently doing little: 300 curves with roughly 285 samples each
    // give about 85,000 comparisons.
    EXPECT_GT(compared, 30000);
}

TEST(MathCurve, SearchOrderDoesNotChangeResults)
{
    MathRandom random(52);
    for (int i = 0; i < 50; ++i)
    {
        const AnimationCurve prototype = RandomCurve(random, kCurveClamp, kCurveClamp);
        // Each copy keeps its own cache through the loop and meets the same times in a different
        // order. The prototype is never sampled, so fresh copies of it provide the cold reference,
        // and the match has to be exact.
        AnimationCurve forward = prototype, backward = prototype, shuffled = prototype;
        const auto range = prototype.GetRange();
        std::vector<float> times;
        for (int k = 0; k <= 200; ++k)
            times.push_back(range.first + (range.second - range.first) * float(k) / 200.0f);
        for (size_t k = 0; k < times.size(); ++k)
        {
            AnimationCurve cold = prototype;
            const float expected = cold.Evaluate(times[k]);
            EXPECT_EQ(forward.Evaluate(times[k]), expected);
            EXPECT_EQ(backward.Evaluate(times[times.size() - 1 - k]),
                      AnimationCurve(prototype).Evaluate(times[times.size() - 1 - k]));
            const float t = times[size_t(random.Int(0, int(times.size()) - 1))];
            EXPECT_EQ(shuffled.Evaluate(t), AnimationCurve(prototype).Evaluate(t));
            EXPECT_EQ(shuffled.EvaluateClamp(t), AnimationCurve(prototype).EvaluateClamp(t));
        }
    }
}

// Compares the vector curve with three scalar curves that hold the same numbers. Exact equality is
// possible because both forms are built from the same wide keys.
TEST(MathCurve, VectorCurvesEvaluateComponentByComponent)
{
    MathRandom random(53);
    for (int i = 0; i < 50; ++i)
    {
        AnimationCurve components[3] = {RandomCurve(random, 2, 2), RandomCurve(random, 2, 2),
                                        RandomCurve(random, 2, 2)};
        // Share the key times of the first curve.
        AnimationCurveVector3 vector;
        std::vector<KeyframeVector3> keys;
        for (int k = 0; k < components[0].GetKeyCount(); ++k)
        {
            const Keyframe& key = components[0].GetKey(k);
            KeyframeVector3 wide(key.time, kVector3fZero);
            for (int c = 0; c < 3; ++c)
            {
                // The random curves differ in key count, so a shorter one repeats its last key;
                // the time is then replaced, because a vector key has one time for its three
                // components.
                Keyframe other = components[c].GetKey(std::min(k, components[c].GetKeyCount() - 1));
                other.time = key.time;
                wide.value[c] = other.value;
                wide.inSlope[c] = other.inSlope;
                wide.outSlope[c] = other.outSlope;
            }
            keys.push_back(wide);
        }
        for (int c = 0; c < 3; ++c)
        {
            // Rebuilds the scalar curves from the wide keys, replacing their original times and
            // lengths; without this the two sides would describe different curves.
            std::vector<Keyframe> scalar;
            for (const KeyframeVector3& wide : keys)
                scalar.emplace_back(wide.time, wide.value[c], wide.inSlope[c], wide.outSlope[c]);
            components[c].Assign(scalar.data(), scalar.data() + scalar.size());
        }
        vector.Assign(keys.data(), keys.data() + keys.size());
        const auto range = vector.GetRange();
        for (int k = 0; k < 50; ++k)
        {
            // Reaches one unit past both ends, so clamping is compared too.
            const float t = random.Range(range.first - 1, range.second + 1);
            const Vector3f v = vector.EvaluateClamp(t);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(v[c], components[c].EvaluateClamp(t)) << i << " " << c;
        }
    }
}

// An infinite slope in one quaternion component holds the whole rotation, since stepping y alone
// would mix parts of two rotations.
TEST(MathCurve, QuaternionStepsHoldAllComponents)
{
    const Quaternionf a(0, 0, 0, 1), b(0, 1, 0, 0);
    Quaternionf steppedSlope(0, 0, 0, 0);
    steppedSlope.y = kInfinity;
    const KeyframeQuaternion keys[2] = {KeyframeQuaternion(0, a, Quaternionf(0, 0, 0, 0), steppedSlope),
                                        KeyframeQuaternion(1, b)};
    AnimationCurveQuaternion curve;
    curve.Assign(keys, keys + 2);
    EXPECT_EQ(curve.EvaluateClamp(0.5f), a); // every component holds, not only y
    EXPECT_EQ(curve.EvaluateClamp(1.5f), b);

    // The vector form steps per component.
    const KeyframeVector3 vectorKeys[2] = {
        KeyframeVector3(0, Vector3f(1, 1, 1), kVector3fZero, Vector3f(kInfinity, 0, 0)),
        KeyframeVector3(1, Vector3f(3, 3, 3))};
    AnimationCurveVector3 vector;
    vector.Assign(vectorKeys, vectorKeys + 2);
    const Vector3f v = vector.EvaluateClamp(0.5f);
    // Only x has the infinite slope and keeps 1; y and z run smoothly from 1 to 3 and are at 2
    // halfway.
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 2.0f);
}
