#pragma once
// Keyframed curves: cubic Hermite segments between keys sorted by time, with
// a selectable behaviour before the first and after the last key, and a cache
// of the polynomial of the segment last used so that monotonic sampling costs
// one polynomial evaluation. The float curve (AnimationCurve) honours the
// infinity modes; the Vector3f and Quaternionf curves evaluate clamped only
// (component by component; quaternion results are not renormalized).
//
// Not thread safe: evaluation writes the caches, so a curve is sampled by one
// thread at a time. Evaluation never allocates.

#include "Runtime/Core/Math/Keyframe.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <type_traits>
#include <utility>

// What a curve does before its first key (pre) or after its last key (post).
// Stored values; any other value behaves as repeat.
enum CurveInfinityMode : int
{
    kCurvePingPong = 0,
    kCurveRepeat = 1,
    kCurveClamp = 2,
};

template<class T>
class AnimationCurveTpl
{
public:
    using Key = KeyframeTpl<T>;
    using KeyArray = DynamicArray<Key>;

    // The polynomial c0·u³ + c1·u² + c2·u + c3 in u = t − time of the segment
    // starting at key index, valid for t in [time, timeEnd). The index also
    // serves as the search hint.
    struct Cache
    {
        int index;
        float time;
        float timeEnd;
        T coeff[4];
    };

    // No keys, both infinity modes clamp, caches invalidated.
    explicit AnimationCurveTpl(MemLabel label = kMemDynamicArray);
    AnimationCurveTpl(const AnimationCurveTpl& other) = default;
    // Keys that view a resource image are let go, never overwritten.
    AnimationCurveTpl& operator=(const AnimationCurveTpl& other);

    // Cached evaluation honouring the infinity modes. An empty curve gives 0,
    // a one-key curve its key's value.
    float Evaluate(float t)
        requires std::is_same_v<T, float>;
    // Clamped evaluation through the clamp cache. An empty curve gives zero.
    T EvaluateClamp(float t);
    // Hermite evaluation of WrapTime(t); reads Cache's index as a hint but
    // changes no cache.
    float EvaluateWithoutCache(float t) const
        requires std::is_same_v<T, float>;
    // Maps t into the key range by the infinity modes (t itself when inside
    // or when the curve has no keys).
    float WrapTime(float t) const;

    // The segment (lhs, rhs) holding t, searched from cache.index first.
    // Both are the last index when t is at or beyond the last key. Requires at
    // least one key.
    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    // Fills cache with the segment's polynomial, its interval moved by
    // timeOffset. The time step is raised to 0.0001 when smaller; an inSlope or
    // outSlope of +∞ makes the segment constant.
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    // Both caches: index 0 and an empty interval at +∞.
    void InvalidateCache();

    // Inserts in time order and returns the key's index; −1 (and no change
    // but the caches) when a key with exactly that time exists or the keys
    // could not grow.
    int AddKey(const Key& key);
    // Every key: time × factor, slopes / factor; invalidates the caches.
    void ScaleTime(float factor);
    // Replaces the keys with a copy of [first, last) and invalidates the caches.
    void Assign(const Key* first, const Key* last);
    // (first key time, last key time); (+∞, −∞) for an empty curve.
    std::pair<float, float> GetRange() const;

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Key& GetKey(int index) const { return m_Curve[size_t(index)]; }
    const KeyArray& GetKeys() const { return m_Curve; }
    // The key array itself, for readers (assign_external, resize). Any change
    // of an array that views a resource image that does not grow it (writing
    // elements, erase, assign) writes into the image: call make_owned first.
    // Invalidate the caches after any change.
    KeyArray& GetKeys() { return m_Curve; }

    int GetPreInfinity() const { return m_PreInfinity; }
    int GetPostInfinity() const { return m_PostInfinity; }
    // Both setters invalidate the caches.
    void SetPreInfinity(int mode);
    void SetPostInfinity(int mode);

    const Cache& GetCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

private:
    T EvaluateCache(const Cache& cache, float t) const;
    void SetConstantCache(Cache& cache, int index, float begin, float end, const T& value) const;
    // Replaces the keys with a copy of [first, last); caches untouched.
    void ReplaceKeys(const Key* first, const Key* last);

    Cache m_Cache;
    Cache m_ClampCache;
    KeyArray m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVector3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuaternion = AnimationCurveTpl<Quaternionf>;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
