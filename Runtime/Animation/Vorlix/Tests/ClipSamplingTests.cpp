// Clip sampling: streamed cubic keys against a plain evaluation of the same
// keys (forward, backward, across loop wraps, in random order), the stream
// cache, dense frames and their edges, constants, and streams cut at every
// length.
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"
#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace vorlix
{
namespace
{
using builder::CubicKey;

// The value of a curve given by its keys: the last key at or before t, or 0.
float PlainEvaluate(const std::vector<CubicKey>& keys, float t)
{
    // upper_bound finds the first key strictly later than t, so the element before it is in force,
    // and a key exactly at t already counts. With keys at 0 and 0.5, t = 0.5 picks the second and
    // x is 0. The keys have to be sorted by time.
    const auto after = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const CubicKey& k) { return time < k.time; });
    if (after == keys.begin())
        return 0.0f;
    const CubicKey& k = *(after - 1);
    const float x = t - k.time;
    // Horner form of a*x^3 + b*x^2 + c*x + d, with x counted from the key's own time. MatchesPlain
    // compares with !=, so regrouping these products could change the last bit and fail the tests
    // on an unchanged curve.
    return k.d + x * (k.c + x * (k.b + x * k.a));
}

// Holds one clip with all three kinds of curve. Output order is streamed 0 to 6, dense 7 and 8,
// constants 9 and 10, and the tests use these indices directly. The source keys are kept beside
// the clip as the reference for the streamed part.
class ClipSampling : public VorlixTest
{
protected:
    void SetUp() override
    {
        VorlixRandom random(106);
        // Seven streamed curves (one block of four and a remainder of three),
        // keyed at times of their own, some sharing times with others.
        for (int curve = 0; curve < 7; ++curve)
        {
            std::vector<CubicKey> keys;
            // Curves 0, 3 and 6 start together at exactly 0. The others may start later, which
            // leaves a stretch before their first key where they must read 0.
            float time = curve % 3 == 0 ? 0.0f : random.Range(0.0f, 1.0f);
            while (time < 10.0f)
            {
                // The four coefficients are drawn independently, so neighbouring keys do not join
                // up and using the wrong key shows as a jump. Braces evaluate their draws from
                // left to right, which keeps the generated keys the same on any compiler.
                keys.push_back({time, random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1), random.Range(-5, 5)});
                // Curve 4 is keyed evenly. The random steps are at least 0.05, so times within one
                // curve keep rising, as PlainEvaluate needs.
                time += curve == 4 ? 0.5f : random.Range(0.05f, 1.5f);
            }
            m_Keys.push_back(keys);
            m_Builder.AddStreamedCurve(keys);
        }
        // 41 frames at 4 a second starting at 0 span 40 intervals of 0.25 s, the same 10 s that
        // the streamed keys cover.
        m_Builder.SetDenseFrames(41, 4.0f, 0.0f);
        for (int curve = 0; curve < 2; ++curve)
        {
            std::vector<float> samples;
            for (int frame = 0; frame < 41; ++frame)
                samples.push_back(random.Range(-3, 3));
            m_Dense.push_back(samples);
            m_Builder.AddDenseCurve(samples);
        }
        m_Builder.AddConstantCurve(1.5f);
        m_Builder.AddConstantCurve(-2.5f);
        m_Clip = m_Builder.Build(m_Allocator);
        // A fatal failure here makes the framework skip the test body, so no test samples a clip
        // that did not validate. TearDown still runs.
        ASSERT_TRUE(ValidateClip(*m_Clip));
        m_Curves = GetClipCurveCount(*m_Clip);
        ASSERT_EQ(m_Curves, 11u);
    }
    void TearDown() override
    {
        // Memories and clip were taken from the base fixture's allocator and go back to it before
        // the base class tears down.
        for (ClipMemory* memory : m_Memories)
            DestroyClipMemory(memory, m_Allocator);
        DestroyClip(m_Clip, m_Allocator);
        VorlixTest::TearDown();
    }
    // A negative count asks for all curves of the clip. The fixture owns the returned memory and
    // destroys it in TearDown, so a test must not destroy it too.
    ClipMemory* Memory(int32_t curves = -1)
    {
        m_Memories.push_back(CreateClipMemory(*m_Clip, curves < 0 ? int32_t(m_Curves) : curves, m_Allocator));
        return m_Memories.back();
    }
    std::vector<float> Sample(ClipMemory& memory, float t)
    {
        // The -999 marks slots that SampleClip leaves alone; the test of memories for fewer curves
        // relies on it. The buffer has room for all curves whatever count the memory was made for.
        std::vector<float> out(m_Curves, -999.0f);
        SampleClip(*m_Clip, t, memory, out.data());
        return out;
    }
    ::testing::AssertionResult MatchesPlain(const std::vector<float>& values, float t)
    {
        // Compares the leading streamed values exactly, without a tolerance. Dense and constant
        // values further back are ignored.
        for (size_t curve = 0; curve < m_Keys.size(); ++curve)
            if (values[curve] != PlainEvaluate(m_Keys[curve], t))
                return ::testing::AssertionFailure()
                       << "curve " << curve << " at " << t << ": " << values[curve] << " vs " << PlainEvaluate(m_Keys[curve], t);
        return ::testing::AssertionSuccess();
    }

    // Kept after Build because the stream-cut test encodes the same keys a second time.
    builder::ClipBuilder m_Builder;
    std::vector<std::vector<CubicKey>> m_Keys;
    std::vector<std::vector<float>> m_Dense;
    Clip* m_Clip = nullptr;
    uint32_t m_Curves = 0;
    std::vector<ClipMemory*> m_Memories;
};

// Plays four orders of times, and for each time demands the same values from the long-lived
// memory, a fresh memory and the single-curve call. A cursor or cache left wrong by an earlier
// time would make them differ.
TEST_F(ClipSampling, StreamedCurvesMatchAPlainEvaluationOfTheirKeys)
{
    VorlixRandom random(7);
    std::vector<float> forward;
    for (int i = 0; i < 1000; ++i)
        forward.push_back(random.Range(-1.0f, 11.0f));
    std::sort(forward.begin(), forward.end());
    std::vector<float> backward(forward.rbegin(), forward.rend());
    // A looping clip of length 10 played at 0.37 s steps wraps about every 27 samples.
    std::vector<float> looping;
    // Around the first wrap, i = 27 gives 9.99 and i = 28 gives 0.36, so the stream has to go back
    // almost to its start.
    for (int i = 0; i < 1000; ++i)
        looping.push_back(std::fmod(0.37f * float(i), 10.0f));
    std::vector<float> jumping;
    for (int i = 0; i < 1000; ++i)
        jumping.push_back(random.Range(-1.0f, 11.0f));

    for (const auto* times : {&forward, &backward, &looping, &jumping})
    {
        // One memory lasts through all thousand times of an order, so its cursor and cache carry
        // over from sample to sample.
        ClipMemory* memory = Memory();
        for (float t : *times)
        {
            const std::vector<float> values = Sample(*memory, t);
            ASSERT_TRUE(MatchesPlain(values, t));
            // A memory that jumped around gives what a fresh one gives.
            ClipMemory* fresh = CreateClipMemory(*m_Clip, int32_t(m_Curves), m_Allocator);
            ASSERT_EQ(Sample(*fresh, t), values) << t;
            DestroyClipMemory(fresh, m_Allocator);
            // These reads follow a full sample at the same t through the same memory, so they also
            // check that single-curve calls agree with the state that sample left.
            for (uint32_t curve = 0; curve < m_Curves; ++curve)
                ASSERT_EQ(SampleClipCurve(*m_Clip, *memory, curve, t), values[curve]) << curve << " at " << t;
        }
    }
}

TEST_F(ClipSampling, AFrameTimeAppliesThatFramesKeys)
{
    ClipMemory* memory = Memory();
    // At a key's own time x is 0 and the cubic gives exactly d, so applying the frame too late
    // would show. Each curve begins again near time 0, which also makes the shared memory step
    // back between curves.
    for (size_t curve = 0; curve < m_Keys.size(); ++curve)
        for (const CubicKey& key : m_Keys[curve])
            ASSERT_EQ(SampleClipCurve(*m_Clip, *memory, uint32_t(curve), key.time), key.d) << curve << " at " << key.time;
}

TEST_F(ClipSampling, TheSameTimeTwiceReadsNoKey)
{
    ClipMemory* memory = Memory();
    const float t = 4.321f;
    const std::vector<float> first = Sample(*memory, t);
    const int32_t cursor = memory->m_Cursor;
    // Every key's coefficients changed: reading any key again would show.
    uint32_t* words = m_Clip->m_StreamedClip.data.Get();
    // Walks the encoded stream: a frame is a time word and a key count, followed by five words per
    // key, the curve index and four coefficients. A frame of three keys is thus 17 words long.
    for (uint32_t p = 0; p + 2 <= m_Clip->m_StreamedClip.dataSize;)
    {
        const uint32_t keys = words[p + 1];
        for (uint32_t k = 0; k < keys; ++k)
            for (uint32_t c = 1; c <= 4; ++c)
            {
                const float poison = 12345.0f;
                // Starting at c = 1 keeps the curve index intact, and the frame headers are not
                // touched either, so the stream can still be walked. memcpy stores the float's
                // bits in an integer word without breaking the aliasing rules.
                std::memcpy(&words[p + 2 + 5 * k + c], &poison, 4);
            }
        p += 2 + 5 * keys;
    }
    // Equality with every coefficient overwritten proves that the values came from the cache.
    EXPECT_EQ(Sample(*memory, t), first);
    EXPECT_EQ(memory->m_Cursor, cursor);
    // Going back replays the (now changed) stream.
    EXPECT_NE(Sample(*memory, t - 1.0f)[0], first[0]);
}

TEST_F(ClipSampling, AStepBackPastNoKeyKeepsTheCache)
{
    ClipMemory* memory = Memory();
    const float t = 4.321f;
    Sample(*memory, t);
    const int32_t cursor = memory->m_Cursor;
    float latest = 0.0f;
    // Frames are shared by all curves, so the cached coefficients hold from the latest key of any
    // curve up to t.
    for (const std::vector<CubicKey>& keys : m_Keys)
        for (const CubicKey& key : keys)
            if (key.time <= t)
                latest = std::max(latest, key.time);
    // If t fell on a key, the midpoint below would equal t and the step back would test nothing.
    ASSERT_LT(latest, t);
    // Poisoned keys show any replay.
    uint32_t* words = m_Clip->m_StreamedClip.data.Get();
    for (uint32_t p = 0; p + 2 <= m_Clip->m_StreamedClip.dataSize;)
    {
        const uint32_t keys = words[p + 1];
        for (uint32_t k = 0; k < keys; ++k)
        {
            const float poison = 12345.0f;
            // Changing one coefficient of each key is enough to reveal a replay.
            std::memcpy(&words[p + 2 + 5 * k + 4], &poison, 4);
        }
        p += 2 + 5 * keys;
    }
    // No key lies between latest and t, so the cached coefficients still apply at the midpoint.
    // The values themselves must be computed anew for the smaller x.
    const float back = (latest + t) / 2;
    EXPECT_TRUE(MatchesPlain(Sample(*memory, back), back));
    EXPECT_EQ(memory->m_Cursor, cursor);
    EXPECT_EQ(memory->m_CacheTime, back);
    // A step back across a key replays.
    EXPECT_FALSE(MatchesPlain(Sample(*memory, latest - 0.001f), latest - 0.001f));
}

TEST_F(ClipSampling, PeekingReadsAnyTimeWithoutMovingTheStream)
{
    ClipMemory* memory = Memory();
    VorlixRandom random(61);
    // Groups of up to eight curves, streamed, dense and constant mixed, -1 skipped.
    const std::vector<std::vector<int32_t>> groups = {
        {0, 1, 2, 3, 4, 5, 6}, {6, -1, 2}, {8, 0, 9, -1, 4}, {3}, {7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8}};
    for (int round = 0; round < 300; ++round)
    {
        const float paced = random.Range(0.0f, 10.0f);
        // The first sample moves the stream to the paced time and its state is noted. The second,
        // at the same time, leaves that state alone and supplies the values compared at the end of
        // the round.
        Sample(*memory, paced);
        const int32_t cursor = memory->m_Cursor;
        const float cacheTime = memory->m_CacheTime;
        const std::vector<float> cached = Sample(*memory, paced);
        for (const std::vector<int32_t>& group : groups)
        {
            // Some peeks land within 0.05 s of the paced time, with or without a key in between.
            // The others may fall before the first key or after the last.
            const float t = random.Int(0, 3) == 0 ? paced + random.Range(-0.05f, 0.05f) : random.Range(-1.0f, 11.0f);
            // The -7 shows that an entry of -1 leaves its output slot untouched. Results follow
            // the order of the group, not of the curves.
            std::vector<float> values(group.size(), -7.0f);
            PeekClipCurves(*m_Clip, *memory, group.data(), uint32_t(group.size()), t, values.data());
            ClipMemory* fresh = CreateClipMemory(*m_Clip, int32_t(m_Curves), m_Allocator);
            for (size_t i = 0; i < group.size(); ++i)
                EXPECT_EQ(values[i], group[i] < 0 ? -7.0f : SampleClipCurve(*m_Clip, *fresh, uint32_t(group[i]), t))
                    << "curve " << group[i] << " at " << t << " paced " << paced;
            DestroyClipMemory(fresh, m_Allocator);
            if (group.size() <= 8)
            {
                // Up to eight curves the stream stays where it was.
                ASSERT_EQ(memory->m_Cursor, cursor);
                ASSERT_EQ(memory->m_CacheTime, cacheTime);
            }
            else
                Sample(*memory, paced);
        }
        EXPECT_EQ(Sample(*memory, paced), cached);
    }
}

TEST_F(ClipSampling, SamplingPastTheClosingFrameReadsNothingBeyondTheData)
{
    ClipMemory* memory = Memory();
    const float past = std::numeric_limits<float>::infinity();
    Sample(*memory, past);
    // The cursor counts bytes while dataSize counts words, hence the factor of 4. After time
    // infinity it stands exactly at the end.
    EXPECT_EQ(uint32_t(memory->m_Cursor), m_Clip->m_StreamedClip.dataSize * 4);
    const std::vector<float> late = Sample(*memory, 1e30f);
    // At 1e30 the cubics overflow to an infinity with the sign of a. Equal infinities pass the
    // comparison in MatchesPlain, whereas a NaN would fail it.
    ASSERT_TRUE(MatchesPlain(late, 1e30f));
}

TEST_F(ClipSampling, DenseFramesInterpolateAndClampAtTheirEdges)
{
    builder::ClipBuilder clip;
    clip.SetDenseFrames(4, 4.0f, 0.5f); // frames at 0.5, 0.75, 1.0, 1.25
    // Uneven steps between the frames make a wrong frame or a wrong fraction visible in the
    // result.
    clip.AddDenseCurve({1.0f, 3.0f, 7.0f, 15.0f});
    clip.AddDenseCurve({-1.0f, -2.0f, -4.0f, -8.0f});
    Clip* dense = clip.Build(m_Allocator);
    ClipMemory* memory = CreateClipMemory(*dense, 2, m_Allocator);
    // Without streamed curves the memory has no streamed cache, and sampling has to work without
    // one.
    EXPECT_TRUE(memory->m_StreamedCache.IsNull());
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The frame position is (time - 0.5) * 4. Time 0.625 gives 0.5, so the first curve reads 1 +
    // 0.5 * (3 - 1) = 2. Time 0.375 gives -0.5 and extends the first interval backwards: 1 - 0.5 *
    // 2 = 0. From -1 downwards the first frame is held, and past position 3 the last. The finite
    // times near the frames are exact in binary, so the results can be compared without a
    // tolerance.
    const struct
    {
        const char* name;
        float time;
        float first, second;
    } cases[] = {
        {"first frame", 0.5f, 1.0f, -1.0f},
        {"halfway between frames 0 and 1", 0.625f, 2.0f, -1.5f},
        {"less than a frame before extrapolates", 0.375f, 0.0f, -0.5f},
        {"a whole frame before is the first frame", 0.25f, 1.0f, -1.0f},
        {"long before", -100.0f, 1.0f, -1.0f},
        {"third frame", 1.0f, 7.0f, -4.0f},
        {"last frame", 1.25f, 15.0f, -8.0f},
        {"after the last frame", 1.375f, 15.0f, -8.0f},
        {"far after", 1e30f, 15.0f, -8.0f},
        {"plus infinity", inf, 15.0f, -8.0f},
        {"minus infinity", -inf, 1.0f, -1.0f},
        {"not a number reads the first frame", nan, 1.0f, -1.0f},
    };
    for (const auto& c : cases)
    {
        float out[2];
        SampleClip(*dense, c.time, *memory, out);
        EXPECT_EQ(out[0], c.first) << c.name;
        EXPECT_EQ(out[1], c.second) << c.name;
        EXPECT_EQ(SampleClipCurve(*dense, *memory, 1, c.time), c.second) << c.name;
    }
    DestroyClipMemory(memory, m_Allocator);
    DestroyClip(dense, m_Allocator);
}

TEST_F(ClipSampling, AMemoryForFewerCurvesCopiesFewerConstants)
{
    // Nine curves come before the constants, so a memory for 10 leaves room for one of them and a
    // memory for 9 or 5 for none.
    const struct
    {
        int32_t curves;
        std::vector<float> constants;
    } cases[] = {{10, {1.5f, -999.0f}}, {9, {-999.0f, -999.0f}}, {5, {-999.0f, -999.0f}}, {11, {1.5f, -2.5f}},
                 {40, {1.5f, -2.5f}}}; // more than the clip holds: what there is
    for (const auto& c : cases)
    {
        ClipMemory* memory = Memory(c.curves);
        const std::vector<float> values = Sample(*memory, 2.0f);
        EXPECT_EQ(std::vector<float>(values.begin() + 9, values.end()), c.constants) << c.curves;
        // All seven streamed curves are checked even for a memory of 5 curves: the smaller count
        // cuts off constants, not streamed values.
        EXPECT_TRUE(MatchesPlain(values, 2.0f));
    }
}

TEST_F(ClipSampling, ClipOutputsHoldOneZeroedFloatPerCurve)
{
    ClipOutput* output = CreateClipOutput(m_Curves, m_Allocator);
    ASSERT_EQ(output->m_Count, m_Curves);
    for (uint32_t i = 0; i < m_Curves; ++i)
        EXPECT_EQ(output->m_Values[i], 0.0f);
    // The output's array has one float per curve, which is just what SampleClip fills, so it can
    // be passed directly.
    SampleClip(*m_Clip, 3.0f, *Memory(), output->m_Values.Get());
    EXPECT_EQ(output->m_Values[9], 1.5f);
    DestroyClipOutput(output, m_Allocator);
}

// Every cut of the stream, in its own exactly sized buffer (so that reading
// one word past it is an AddressSanitizer report): the clip validates, and
// samples as the full clip does before the first frame the cut destroyed.
TEST_F(ClipSampling, AStreamCutAtEveryLengthIsReadOnlyUpToItsEnd)
{
    const std::vector<uint32_t> full = m_Builder.EncodeStream();
    // The time of the frame each word belongs to.
    std::vector<float> frameTimeOfWord(full.size());
    for (uint32_t p = 0; p < full.size();)
    {
        float time;
        std::memcpy(&time, &full[p], 4);
        // Two header words plus five per key: a frame at word 20 with two keys ends before word
        // 32.
        const uint32_t end = p + 2 + 5 * full[p + 1];
        for (uint32_t w = p; w < end; ++w)
            frameTimeOfWord[w] = time;
        p = end;
    }
    ClipMemory* reference = Memory();
    for (size_t length = 0; length <= full.size(); ++length)
    {
        // Length 0 still yields a non-null pointer from new[], so the empty cut sets its data to
        // null explicitly below.
        std::unique_ptr<uint32_t[]> words(new uint32_t[length]);
        std::copy(full.begin(), full.begin() + std::ptrdiff_t(length), words.get());
        // Only the streamed part is filled in, and its data is borrowed from words, which outlives
        // the clip within this iteration.
        Clip cut;
        cut.m_StreamedClip.curveCount = m_Clip->m_StreamedClip.curveCount;
        cut.m_StreamedClip.dataSize = uint32_t(length);
        cut.m_StreamedClip.data = length != 0 ? words.get() : nullptr;
        // A cut in the middle of a frame counts as valid: the incomplete frame is ignored, not
        // refused.
        ASSERT_TRUE(ValidateClip(cut)) << length;
        // The frame holding the word just past the cut is the first one lost.
        const float lost = length < full.size() ? frameTimeOfWord[length] : std::numeric_limits<float>::infinity();
        ClipMemory* memory = CreateClipMemory(cut, int32_t(m_Keys.size()), m_Allocator);
        for (float t = -0.5f; t < 11.0f; t += 0.75f)
        {
            float values[7];
            SampleClip(cut, t, *memory, values);
            // Sampling has already run at this time, so the bounds were exercised. The values are
            // skipped because keys they need are gone.
            if (t >= lost)
                continue;
            for (uint32_t curve = 0; curve < 7; ++curve)
                ASSERT_EQ(values[curve], SampleClipCurve(*m_Clip, *reference, curve, t)) << length << " at " << t;
        }
        float values[7];
        // Infinity drives the cursor through everything that remains. No value is compared here;
        // staying inside the exactly sized buffer is what counts.
        SampleClip(cut, std::numeric_limits<float>::infinity(), *memory, values);
        DestroyClipMemory(memory, m_Allocator);
    }
}

TEST_F(ClipSampling, ABuiltCurveFollowsItsHermiteKeys)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 1.0f, 0.0f, 2.0f));
    curve.AddKey(Keyframe(0.8f, -0.5f, -1.0f, 0.5f));
    curve.AddKey(Keyframe(2.0f, 3.0f, 4.0f, -2.0f));
    curve.AddKey(Keyframe(2.5f, 3.0f, 0.0f, 0.0f));
    builder::ClipBuilder clip;
    clip.AddStreamedCurve(curve);
    Clip* built = clip.Build(m_Allocator);
    ClipMemory* memory = CreateClipMemory(*built, 1, m_Allocator);
    // Runs on past the last key at 2.5, where the built curve must hold its end value as
    // EvaluateClamp does. Rounding in the repeated addition does no harm, since both sides get the
    // same t.
    for (float t = 0.0f; t <= 3.0f; t += 0.01f)
    {
        float value;
        SampleClip(*built, t, *memory, &value);
        EXPECT_NEAR(value, curve.EvaluateClamp(t), 1e-5f) << t;
    }
    DestroyClipMemory(memory, m_Allocator);
    DestroyClip(built, m_Allocator);
}
} // namespace
} // namespace vorlix
