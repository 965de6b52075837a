#pragma once
// A clip's curves in three encodings inside one Clip record: streamed cubic
// keys (curves keyed at irregular times), dense samples at a fixed rate, and
// constants; and sampling them at a time into one float per curve.
//
// Curve indices: 0 .. S−1 streamed (S = "curveCount"), S .. S+D−1 dense
// (D = "m_CurveCount"), then the constants in "data" order.
//
// Streamed "data" is a run of little-endian 32-bit words read as key frames
// in ascending time: frame time (float), key count k (int32), then k keys of
// five words: curve index, cubic coefficients a, b, c, d. From a frame on,
// a keyed curve is a·x³ + b·x² + c·x + d with x = time − frame time. Reading
// ends at the first frame later than the sample time, or at a frame that
// does not fit in the remaining words (so truncated data, or sampling past
// the closing frame, never reads beyond "data").
//
// A ClipMemory caches, per streamed curve, the key in force at the last
// sampled time: sampling forward reads only the frames passed since; a
// backward jump replays the stream from its start, unless no key lies
// between the two times (then the cached keys still hold). Nothing is allocated while
// sampling. Key curve indices, dense sizes and array pointers are checked by
// ValidateClip when the constant is loaded; sampling trusts them.

#include "Runtime/Animation/Vorlix/Math/float4.h"
#include "Runtime/Animation/Vorlix/Memory/Allocator.h"
#include "Runtime/Animation/Vorlix/Memory/OffsetPtr.h"

#include <cstdint>

namespace vorlix
{
struct ValueArrayConstant;

struct StreamedClip
{
    uint32_t dataSize = 0; // words
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;
};

// "m_FrameCount" frames of "m_CurveCount" floats each, frame after frame;
// frame i is the value at "m_BeginTime" + i / "m_SampleRate".
struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;
};

struct ConstantClip
{
    uint32_t curveCount = 0; // the count of "data"
    OffsetPtr<float> data;
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding; // what the curves animate; may be null
};

// The cached keys of four streamed curves, lane by lane: key time, then a, b,
// c, d (five floats per curve).
struct StreamedClipCache
{
    float4 time;
    float4 a, b, c, d;
};

// The sampling state of one clip for one Animator.
struct ClipMemory
{
    OffsetPtr<StreamedClipCache> m_StreamedCache; // ⌈S / 4⌉ blocks; null without streamed curves
    int32_t m_StreamedCurveCount = 0;
    float m_CacheTime = 0.0f; // −∞ at creation
    int32_t m_Cursor = 0; // byte offset of the next unread frame
    int32_t m_ConstantCurveCount = 0; // curve count at creation less S and D
};

struct ClipOutput
{
    uint32_t m_Count = 0;
    OffsetPtr<float> m_Values;
};

// A clip with zeroed arrays of the given sizes and no binding, for a builder
// to fill. DestroyClip frees the arrays, the binding (when present) and the
// clip; it accepts null.
Clip* CreateClip(uint32_t streamedWords, uint32_t streamedCurves, int32_t denseFrames, uint32_t denseCurves,
                 uint32_t constantCurves, memory::Allocator& allocator);
void DestroyClip(Clip* clip, memory::Allocator& allocator);

// The total curve count S + D + constants.
uint32_t GetClipCurveCount(const Clip& clip);

// Sampling state for curveCount curves of clip (normally its total count; a
// smaller one samples fewer constants): a cache when the clip has streamed
// curves, cache time −∞, cursor 0.
ClipMemory* CreateClipMemory(const Clip& clip, int32_t curveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);

ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

// Writes the S streamed values, the D dense values, then the memory's
// constant values (no more than the clip holds), consecutively from output.
void SampleClip(const Clip& clip, float time, ClipMemory& memory, float* output);
// The value of one curve (index below the clip's curve count).
float SampleClipCurve(const Clip& clip, ClipMemory& memory, uint32_t index, float time);

// The values of count curves (indices; −1 entries are skipped and their
// value left) at time, without moving the memory's stream position: ahead of
// it the frames up to time are read, not applied; behind it the cached keys
// serve when none is later than time, else the stream is read from its start
// for these curves only. So reads at other times than the memory's own pace
// (a previous time, a target) cost no replay of the whole cache. More than 8
// curves or a NaN time sample as SampleClipCurve does. Values equal
// SampleClipCurve's.
void PeekClipCurves(const Clip& clip, ClipMemory& memory, const int32_t* curves, uint32_t count, float time,
                    float* values);

// The steps of each encoding; the streamed ones seek first.
void SeekStreamedClip(const Clip& clip, ClipMemory& memory, float time);
void SampleStreamedClip(const Clip& clip, ClipMemory& memory, float time, float* output);
float SampleStreamedCurve(const Clip& clip, ClipMemory& memory, uint32_t index, float time);
void SampleDenseClip(const Clip& clip, float time, float* output);
float SampleDenseCurve(const Clip& clip, uint32_t index, float time);
void SampleConstantClip(const Clip& clip, const ClipMemory& memory, float* output);
float SampleConstantCurve(const Clip& clip, uint32_t index);
} // namespace vorlix
