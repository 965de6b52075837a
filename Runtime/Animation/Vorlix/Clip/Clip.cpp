/*
 * Evaluates a clip's curves at a time. Streamed curves go through a cache of the keys in force,
 * which SeekStreamedClip brings to the wanted time by moving a cursor along the key frames; the
 * cubic evaluation then uses whatever the cache holds, so the seek has to come first. Dense curves
 * blend two neighbouring frames and constants are copied, neither changing the ClipMemory.
 * SampleClip writes all three groups in index order, SampleClipCurve routes one index to its
 * group, and PeekClipCurves repeats the stream walk on private copies of a few keys.
 */
#include "Runtime/Animation/Vorlix/Clip/Clip.h"

#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vorlix
{
namespace
{
// Sizes in words: a frame with 3 keys takes 2 + 3 * 5 = 17 words.
constexpr uint32_t kFrameHeaderWords = 2;
constexpr uint32_t kKeyWords = 5;

// Copies the bits, since reading the word through a float pointer would break the aliasing rules.
float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// Treats a float4 as four consecutive floats; lane has to be 0 to 3.
float* Lane(float4& v, uint32_t lane) { return reinterpret_cast<float*>(&v) + lane; }

// Rounds up to whole blocks of four: 0 curves need 0 blocks, 4 need 1 and 5 need 2.
uint32_t CacheBlocks(uint32_t curves) { return (curves + 3) / 4; }

// Every cached key to time 0 and zero coefficients: a curve reads 0 until its
// first key.
void ClearCache(ClipMemory& memory)
{
    // Without streamed curves the cache pointer may be null, which memset must not be given even
    // for zero bytes.
    if (memory.m_StreamedCurveCount > 0)
        std::memset(static_cast<void*>(memory.m_StreamedCache.Get()), 0,
                    sizeof(StreamedClipCache) * CacheBlocks(uint32_t(memory.m_StreamedCurveCount)));
}

// The latest key time in the cache (cleared lanes count 0).
float LatestCachedKey(const ClipMemory& memory)
{
    // With no blocks the result is −∞, so any step back counts as passing no key. Unused lanes of
    // the last block stay 0: with 5 curves the result is at least 0, and a step back to a negative
    // time replays the stream.
    const StreamedClipCache* cache = memory.m_StreamedCache.Get();
    float4 latest(-std::numeric_limits<float>::infinity());
    for (uint32_t i = 0, blocks = CacheBlocks(uint32_t(std::max(memory.m_StreamedCurveCount, 0))); i < blocks; ++i)
        latest = Max(latest, cache[i].time);
    return std::max(std::max(latest.x(), latest.y()), std::max(latest.z(), latest.w()));
}

// Horner form of the cubic, with x counted from the key's own time. With a, b, c, d = 1, 2, 3, 4,
// a key at 1 and time 3, x is 2 and the value is 4 + 2 * (3 + 2 * (2 + 2 * 1)) = 26.
float EvaluateCached(const StreamedClipCache& block, uint32_t lane, float time)
{
    const float* t = reinterpret_cast<const float*>(&block.time);
    const float* a = reinterpret_cast<const float*>(&block.a);
    const float* b = reinterpret_cast<const float*>(&block.b);
    const float* c = reinterpret_cast<const float*>(&block.c);
    const float* d = reinterpret_cast<const float*>(&block.d);
    const float x = time - t[lane];
    return d[lane] + x * (c[lane] + x * (b[lane] + x * a[lane]));
}

// The dense frame pair and fraction of a time: i0 = n, i1 = n + 1 clamped to
// the frames, with n = u rounded toward zero and r its fraction. Clamping
// happens in float, so huge, infinite or NaN times convert safely.
void DenseFrames(const DenseClip& dense, float time, size_t& i0, size_t& i1, float& r)
{
    // At 30 samples a second from time 0 with 10 frames, time 0.25 gives u = 7.5, so frames 7 and
    // 8 with r = 0.5. Time 1 gives u = 30, and both indices clamp to frame 9.
    const float u = (time - dense.m_BeginTime) * dense.m_SampleRate;
    const float n = std::trunc(u);
    // An infinite u would make u - n a NaN and spoil the blend, so the fraction becomes 0.
    r = std::isfinite(u) ? u - n : 0.0f;
    // Needs at least one frame. SampleDenseClip tests for that; SampleDenseCurve leaves it to its
    // caller.
    const float last = static_cast<float>(dense.m_FrameCount - 1);
    // fmax returns the other operand for a NaN, so a NaN time lands on frame 0. Clamping has to
    // come before the cast, because converting an out-of-range float to an integer is undefined.
    i0 = static_cast<size_t>(std::fmin(std::fmax(n, 0.0f), last));
    i1 = static_cast<size_t>(std::fmin(std::fmax(n + 1.0f, 0.0f), last));
}
} // namespace

Clip* CreateClip(uint32_t streamedWords, uint32_t streamedCurves, int32_t denseFrames, uint32_t denseCurves,
                 uint32_t constantCurves, memory::Allocator& allocator)
{
    Clip* clip = memory::Construct<Clip>(allocator, 8);
    clip->m_StreamedClip.dataSize = streamedWords;
    clip->m_StreamedClip.data = memory::ConstructArray<uint32_t>(allocator, streamedWords, 4);
    clip->m_StreamedClip.curveCount = streamedCurves;
    // A zero or negative frame count yields no samples, though the count itself is stored as
    // given. The product is taken in size_t, so 3 frames of 4 curves make 12 floats.
    const size_t samples = denseFrames > 0 ? size_t(denseFrames) * denseCurves : 0;
    clip->m_DenseClip.m_FrameCount = denseFrames;
    clip->m_DenseClip.m_CurveCount = denseCurves;
    clip->m_DenseClip.m_SampleArraySize = static_cast<uint32_t>(samples);
    clip->m_DenseClip.m_SampleArray = memory::ConstructArray<float>(allocator, samples, 4);
    clip->m_ConstantClip.curveCount = constantCurves;
    clip->m_ConstantClip.data = memory::ConstructArray<float>(allocator, constantCurves, 4);
    return clip;
}

void DestroyClip(Clip* clip, memory::Allocator& allocator)
{
    if (clip == nullptr)
        return;
    // The arrays go first, since their pointers are stored in the record that is freed last.
    memory::Free(allocator, clip->m_StreamedClip.data.Get());
    memory::Free(allocator, clip->m_DenseClip.m_SampleArray.Get());
    memory::Free(allocator, clip->m_ConstantClip.data.Get());
    DestroyValueArrayConstant(clip->m_Binding.Get(), allocator);
    memory::Free(allocator, clip);
}

uint32_t GetClipCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.curveCount;
}

ClipMemory* CreateClipMemory(const Clip& clip, int32_t curveCount, memory::Allocator& allocator)
{
    ClipMemory* memory = memory::Construct<ClipMemory>(allocator, 8);
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    // The blocks hold float4 values, which need 16-byte alignment.
    memory->m_StreamedCache = memory::ConstructArray<StreamedClipCache>(allocator, CacheBlocks(streamed), 16);
    memory->m_StreamedCurveCount = static_cast<int32_t>(streamed);
    // Needs the cache pointer and the streamed count set above, as it takes the size to clear from
    // the memory itself.
    ClearCache(*memory);
    // Any finite first time is later than −∞, so the first seek runs forward from the start of the
    // stream.
    memory->m_CacheTime = -std::numeric_limits<float>::infinity();
    memory->m_Cursor = 0;
    // For 5 streamed, 8 dense and 10 constant curves, a curveCount of 23 gives 10 and one of 20
    // gives 7. A curveCount of 10 gives -3, which SampleConstantClip treats as none.
    memory->m_ConstantCurveCount =
        curveCount - static_cast<int32_t>(streamed) - static_cast<int32_t>(clip.m_DenseClip.m_CurveCount);
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    memory::Free(allocator, memory->m_StreamedCache.Get());
    memory::Free(allocator, memory);
}

ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator)
{
    ClipOutput* output = memory::Construct<ClipOutput>(allocator, 8);
    output->m_Count = count;
    // Zero-filled, so values read before the first sampling are 0.
    float* values = memory::ConstructArray<float>(allocator, count, 4);
    std::fill(values, values + count, 0.0f);
    output->m_Values = values;
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    memory::Free(allocator, output->m_Values.Get());
    memory::Free(allocator, output);
}

void SeekStreamedClip(const Clip& clip, ClipMemory& memory, float time)
{
    if (time == memory.m_CacheTime)
        return;
    // A backward jump (or a NaN on either side) replays the stream from the
    // start, from a cleared cache: a curve first keyed after time must read
    // as it does in a fresh memory, not keep its key from the later time.
    // A step back past no key (every cached key at or before time) leaves
    // the cache as a replay would: clip evaluations read a few times around
    // one frame, and replaying for each would walk the stream each frame.
    if (time < memory.m_CacheTime && LatestCachedKey(memory) <= time)
    {
        // The cursor can stay: a frame still unread for being later than the old cache time is
        // later than this one too.
        memory.m_CacheTime = time;
        return;
    }
    // Written as a negation so that a NaN on either side lands here. A NaN time then stops at the
    // first frame, leaving the cache cleared and the cache time NaN, which makes the next seek
    // replay as well.
    if (!(time >= memory.m_CacheTime))
    {
        memory.m_CacheTime = -std::numeric_limits<float>::infinity();
        memory.m_Cursor = 0;
        ClearCache(memory);
    }
    const uint32_t* words = clip.m_StreamedClip.data.Get();
    const uint32_t size = clip.m_StreamedClip.dataSize;
    StreamedClipCache* cache = memory.m_StreamedCache.Get();
    // The cursor counts bytes, the walk counts words.
    uint32_t position = static_cast<uint32_t>(memory.m_Cursor) / 4;
    // The first test keeps the unsigned subtraction from wrapping.
    while (position <= size && size - position >= kFrameHeaderWords)
    {
        const float frameTime = WordAsFloat(words[position]);
        if (!(time >= frameTime))
            break;
        // The count is compared by division because multiplying a huge one could overflow. With 20
        // words left, 18 follow the header and at most 3 keys fit; a count of -1 reads as
        // 4294967295 and fails the test.
        const uint32_t keys = words[position + 1];
        // A negative count or a frame that does not fit ends the stream.
        if (keys > (size - position - kFrameHeaderWords) / kKeyWords)
            break;
        const uint32_t* key = words + position + kFrameHeaderWords;
        for (uint32_t k = 0; k < keys; ++k, key += kKeyWords)
        {
            // Curve 6 lives in block 1, lane 2. The index is used as it stands, so it has to be
            // below the streamed curve count.
            StreamedClipCache& block = cache[key[0] / 4];
            const uint32_t lane = key[0] % 4;
            *Lane(block.time, lane) = frameTime;
            *Lane(block.a, lane) = WordAsFloat(key[1]);
            *Lane(block.b, lane) = WordAsFloat(key[2]);
            *Lane(block.c, lane) = WordAsFloat(key[3]);
            *Lane(block.d, lane) = WordAsFloat(key[4]);
        }
        position += kFrameHeaderWords + keys * kKeyWords;
    }
    // The cursor rests on the first frame not applied. If that frame does not fit, each later
    // forward seek stops there again.
    memory.m_CacheTime = time;
    memory.m_Cursor = static_cast<int32_t>(position * 4);
}

// Copies the cached keys of the curves asked, advances the copies to time, then evaluates them,
// leaving the memory as it was. The fallback for too many curves or a NaN time does seek, so there
// the cache and cursor move when a streamed curve is asked for.
void PeekClipCurves(const Clip& clip, ClipMemory& memory, const int32_t* curves, uint32_t count, float time,
                    float* values)
{
    constexpr uint32_t kMaxPeek = 8;
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    // The keys in force at the cache's time, for the streamed curves asked.
    struct Key
    {
        uint32_t curve;
        float time, a, b, c, d;
    } keys[kMaxPeek];
    uint32_t keyCount = 0;
    const bool peek = count <= kMaxPeek && !std::isnan(time);
    bool newer = false; // a cached key later than time
    for (uint32_t i = 0; i < count && peek; ++i)
        if (curves[i] >= 0 && uint32_t(curves[i]) < streamed)
        {
            const uint32_t curve = uint32_t(curves[i]);
            const StreamedClipCache& block = memory.m_StreamedCache[curve / 4];
            const uint32_t lane = curve % 4;
            // Copies are stored in the order of the request, on which the final loop relies. A
            // curve asked for twice gets two copies.
            keys[keyCount++] = {curve, block.time[lane], block.a[lane], block.b[lane], block.c[lane], block.d[lane]};
            newer |= block.time[lane] > time;
        }
    // With no streamed curve among those asked there is nothing to walk, and SampleClipCurve then
    // leaves the memory alone.
    if (!peek || keyCount == 0)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (curves[i] >= 0)
                values[i] = SampleClipCurve(clip, memory, uint32_t(curves[i]), time);
        return;
    }

    // The frames up to time, read from the cursor as SeekStreamedClip reads
    // them; a key outside the span of the curves asked is passed at once.
    uint32_t first = keys[0].curve, last = keys[0].curve;
    for (uint32_t i = 1; i < keyCount; ++i)
    {
        first = std::min(first, keys[i].curve);
        last = std::max(last, keys[i].curve);
    }
    const uint32_t span = last - first;
    const uint32_t* words = clip.m_StreamedClip.data.Get();
    const uint32_t size = clip.m_StreamedClip.dataSize;
    // After a NaN seek the cursor is 0 and the cache cleared, so reading on from the cursor is
    // already a full replay.
    uint32_t position = static_cast<uint32_t>(memory.m_Cursor) / 4;
    // Behind the cache: the cached keys hold unless one is later than time;
    // then these curves are read again from the start, from cleared keys.
    if (time < memory.m_CacheTime)
    {
        // Starting at the end keeps the loop below from reading a frame, so the cached copies are
        // used as they are.
        position = size;
        if (newer)
        {
            position = 0;
            for (uint32_t i = 0; i < keyCount; ++i)
                keys[i] = {keys[i].curve, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        }
    }
    while (position <= size && size - position >= kFrameHeaderWords)
    {
        const float frameTime = WordAsFloat(words[position]);
        if (!(time >= frameTime))
            break;
        const uint32_t frameKeys = words[position + 1];
        if (frameKeys > (size - position - kFrameHeaderWords) / kKeyWords)
            break;
        const uint32_t* key = words + position + kFrameHeaderWords;
        for (uint32_t k = 0; k < frameKeys; ++k, key += kKeyWords)
        {
            // One unsigned comparison tests both ends. With first 10 and span 4, curve 12 gives 2
            // and passes, 20 gives 10 and is skipped, and 7 wraps to a huge number and is skipped
            // too.
            if (key[0] - first > span)
                continue;
            // Goes through all copies without stopping at a match, because the same curve may have
            // been asked for twice.
            for (uint32_t i = 0; i < keyCount; ++i)
                if (keys[i].curve == key[0])
                    keys[i] = {key[0], frameTime, WordAsFloat(key[1]), WordAsFloat(key[2]), WordAsFloat(key[3]),
                               WordAsFloat(key[4])};
        }
        position += kFrameHeaderWords + frameKeys * kKeyWords;
    }

    // next moves on for streamed entries alone, which pairs each with the copy made for it above.
    for (uint32_t i = 0, next = 0; i < count; ++i)
    {
        if (curves[i] < 0)
            continue;
        if (uint32_t(curves[i]) >= streamed)
        {
            values[i] = SampleClipCurve(clip, memory, uint32_t(curves[i]), time);
            continue;
        }
        const Key& k = keys[next++];
        const float x = time - k.time;
        values[i] = k.d + x * (k.c + x * (k.b + x * k.a));
    }
}

void SampleStreamedClip(const Clip& clip, ClipMemory& memory, float time, float* output)
{
    SeekStreamedClip(clip, memory, time);
    const uint32_t curves = clip.m_StreamedClip.curveCount;
    const StreamedClipCache* cache = memory.m_StreamedCache.Get();
    const float4 t(time);
    // Whole blocks are computed four curves at a time and the rest singly, so nothing is written
    // past the streamed values. With 6 curves, one block covers 0 to 3, and 4 and 5 follow one by
    // one.
    const uint32_t whole = curves / 4;
    for (uint32_t i = 0; i < whole; ++i)
    {
        const StreamedClipCache& block = cache[i];
        const float4 x = t - block.time;
        const float4 value = block.d + x * (block.c + x * (block.b + x * block.a));
        // An unaligned store, as output may start at any float.
        _mm_storeu_ps(output + 4 * i, value.v);
    }
    for (uint32_t i = whole * 4; i < curves; ++i)
        output[i] = EvaluateCached(cache[i / 4], i % 4, time);
}

float SampleStreamedCurve(const Clip& clip, ClipMemory& memory, uint32_t index, float time)
{
    SeekStreamedClip(clip, memory, time);
    // Reads the cache the seek has just updated; index has to be below the streamed curve count.
    return EvaluateCached(memory.m_StreamedCache[index / 4], index % 4, time);
}

void SampleDenseClip(const Clip& clip, float time, float* output)
{
    const DenseClip& dense = clip.m_DenseClip;
    // Leaves output untouched when there is nothing to sample, so those slots keep what the caller
    // had in them.
    if (dense.m_CurveCount == 0 || dense.m_FrameCount <= 0)
        return;
    size_t i0, i1;
    float r;
    DenseFrames(dense, time, i0, i1, r);
    const float* v0 = dense.m_SampleArray.Get() + i0 * dense.m_CurveCount;
    const float* v1 = dense.m_SampleArray.Get() + i1 * dense.m_CurveCount;
    for (uint32_t i = 0; i < dense.m_CurveCount; ++i)
        output[i] = v0[i] + r * (v1[i] - v0[i]);
}

float SampleDenseCurve(const Clip& clip, uint32_t index, float time)
{
    const DenseClip& dense = clip.m_DenseClip;
    size_t i0, i1;
    float r;
    DenseFrames(dense, time, i0, i1, r);
    const float v0 = dense.m_SampleArray[i0 * dense.m_CurveCount + index];
    const float v1 = dense.m_SampleArray[i1 * dense.m_CurveCount + index];
    return v0 + r * (v1 - v0);
}

void SampleConstantClip(const Clip& clip, const ClipMemory& memory, float* output)
{
    // A memory made for more curves than the clip holds copies what there is.
    const uint32_t count =
        memory.m_ConstantCurveCount > 0
            ? std::min(static_cast<uint32_t>(memory.m_ConstantCurveCount), clip.m_ConstantClip.curveCount)
            : 0;
    // Skips the copy for a count of zero, when the data pointer may be null.
    if (count != 0)
        std::memcpy(output, clip.m_ConstantClip.data.Get(), sizeof(float) * count);
}

float SampleConstantCurve(const Clip& clip, uint32_t index) { return clip.m_ConstantClip.data[index]; }

void SampleClip(const Clip& clip, float time, ClipMemory& memory, float* output)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    // Without streamed curves the seek is skipped and the memory is left unchanged.
    if (streamed != 0)
        SampleStreamedClip(clip, memory, time, output);
    // Offsets follow the curve counts, not what was written: dense curves without frames still
    // take up their slots before the constants.
    SampleDenseClip(clip, time, output + streamed);
    SampleConstantClip(clip, memory, output + streamed + clip.m_DenseClip.m_CurveCount);
}

float SampleClipCurve(const Clip& clip, ClipMemory& memory, uint32_t index, float time)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (index < streamed)
        return SampleStreamedCurve(clip, memory, index, time);
    // The index is made relative to each group in turn. With 5 streamed and 3 dense curves, curve
    // 6 is dense curve 1, and curve 9 gives i = 4, which is constant 1.
    const uint32_t i = index - streamed;
    if (i >= clip.m_DenseClip.m_CurveCount)
        return SampleConstantCurve(clip, i - clip.m_DenseClip.m_CurveCount);
    return SampleDenseCurve(clip, i, time);
}
} // namespace vorlix
