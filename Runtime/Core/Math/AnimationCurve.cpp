/*
 * Stores keys sorted by time and evaluates the cubic between two neighbouring keys. A sample first
 * tries the cached polynomial; on a miss FindIndexForSampling picks the segment,
 * CalculateCacheData or SetConstantCache refills the cache, and EvaluateCache computes the value.
 * Evaluate uses m_Cache and EvaluateClamp uses m_ClampCache, while EvaluateWithoutCache computes
 * directly and only borrows a search hint. The caches are tested before the keys are looked at, so
 * a change to keys or infinity modes must be followed by InvalidateCache before the next sample.
 */
#include "Runtime/Core/Math/AnimationCurve.h"

#include <algorithm>

namespace
{
// Lower limit for the time step in CalculateCacheData, which divides by its cube.
constexpr float kMinimumSegmentLength = 0.0001f;

// The float components of a curve value, viewed as an array.
template<class T>
constexpr int kComponents = int(sizeof(T) / sizeof(float));

template<class T>
float* Components(T& value)
{
    // Relies on T being nothing but packed floats, since kComponents derives the count from its
    // size.
    return reinterpret_cast<float*>(&value);
}
template<class T>
const float* Components(const T& value)
{
    return reinterpret_cast<const float*>(&value);
}

template<class T>
T ZeroValue()
{
    // For a quaternion this means all four components are zero, not the identity rotation.
    T value;
    std::memset(&value, 0, sizeof value);
    return value;
}

inline bool IsStepSlope(float slope)
{
    // Only +∞ marks a step; −∞ does not compare equal.
    return slope == kInfinity;
}

// x − m·⌊x/m⌋.
inline float Repeat(float x, float m)
{
    // Floor rather than truncation keeps negative input in range: Repeat(-0.5, 2) = -0.5 + 2 =
    // 1.5.
    return x - m * std::floor(x / m);
}
} // namespace

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl(MemLabel label)
    : m_Curve(label), m_PreInfinity(kCurveClamp), m_PostInfinity(kCurveClamp)
{
    // The caches have no initializers of their own, so this must run before the first sample.
    InvalidateCache();
}

template<class T>
AnimationCurveTpl<T>& AnimationCurveTpl<T>::operator=(const AnimationCurveTpl& other)
{
    if (this != &other)
    {
        // Cached polynomials are plain values with no pointers to keys, so they stay valid for the
        // copied keys. ReplaceKeys leaves them alone.
        m_Cache = other.m_Cache;
        m_ClampCache = other.m_ClampCache;
        ReplaceKeys(other.m_Curve.begin(), other.m_Curve.end());
        m_PreInfinity = other.m_PreInfinity;
        m_PostInfinity = other.m_PostInfinity;
    }
    return *this;
}

template<class T>
void AnimationCurveTpl<T>::ReplaceKeys(const Key* first, const Key* last)
{
    // Letting a view go costs no copy: every element is replaced anyway.
    if (!m_Curve.owns_data())
        m_Curve.ClearAndFree();
    m_Curve.assign(first, last);
}

template<class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    for (Cache* cache : {&m_Cache, &m_ClampCache})
    {
        cache->index = 0;
        // With a start of +∞ and an end of +∞ no t can pass the test time <= t < timeEnd, so the
        // next sample recomputes.
        cache->time = kInfinity;
        cache->timeEnd = kInfinity;
        for (T& c : cache->coeff)
            c = ZeroValue<T>();
    }
}

template<class T>
T AnimationCurveTpl<T>::EvaluateCache(const Cache& cache, float t) const
{
    // Measured from the segment start, as the coefficients expect; the loop then applies Horner's
    // scheme to each component.
    const float u = t - cache.time;
    T result;
    float* r = Components(result);
    for (int i = 0; i < kComponents<T>; ++i)
    {
        const float c0 = Components(cache.coeff[0])[i];
        const float c1 = Components(cache.coeff[1])[i];
        const float c2 = Components(cache.coeff[2])[i];
        const float c3 = Components(cache.coeff[3])[i];
        r[i] = ((c0 * u + c1) * u + c2) * u + c3;
    }
    return result;
}

template<class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, int index, float begin, float end, const T& value) const
{
    cache.index = index;
    cache.time = begin;
    cache.timeEnd = end;
    // With the higher coefficients zero, EvaluateCache returns value for every finite u.
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = ZeroValue<T>();
    cache.coeff[3] = value;
}

template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int count = GetKeyCount();
    const int last = count - 1;
    int h = cache.index;
    // The hint may be stale after keys were removed, so it is checked against the current count.
    if (h >= 0 && h < count)
    {
        if (m_Curve[h].time < t)
        {
            // Tries the hinted segment and the next two, which suits sampling that moves forward.
            // With keys at 0, 1, 2, 3, hint 0 and t = 1.5, key 1 is not later than t but key 2 is,
            // giving the pair (1, 2).
            for (int j = 0; j < 3; ++j)
            {
                const int c = h + j + 1;
                if (c < count && m_Curve[c].time > t)
                {
                    lhs = h + j;
                    rhs = std::min(last, c);
                    return;
                }
            }
        }
        else
        {
            // Walks back over at most three keys, starting with the hinted one, so a t exactly on
            // that key selects the segment it starts.
            for (int j = 0; j < 3; ++j, --h)
            {
                if (h >= 0 && m_Curve[h].time <= t)
                {
                    lhs = h;
                    rhs = std::min(last, h + 1);
                    return;
                }
            }
        }
    }
    // Finds the first key later than t. For keys 0, 1, 2 and t = 1 that is index 2, giving (1, 2).
    // Before the first key both indices clamp to 0, and from the last key on both clamp to last.
    const Key* first = m_Curve.begin();
    const Key* found = std::upper_bound(first, m_Curve.end(), t, [](float time, const Key& key) { return time < key.time; });
    const int p = int(found - first);
    lhs = std::max(p - 1, 0);
    rhs = std::min(p, last);
}

// Rewrites the Hermite segment as a polynomial in time since the left key. For keys (0, 0) and (2,
// 4) with flat slopes, dx = 2 and dy = 4 give c0 = -1 and c1 = 3, so u = 2 yields -8 + 12 = 4.
// When lhs equals rhs, the cached interval is empty and serves only the current sample, at u = 0.
template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Key& left = m_Curve[lhs];
    const Key& right = m_Curve[rhs];
    cache.index = lhs;
    cache.time = left.time + timeOffset;
    cache.timeEnd = right.time + timeOffset;

    float dx = right.time - left.time;
    if (dx < kMinimumSegmentLength)
        dx = kMinimumSegmentLength;
    const float inverseDxSquared = 1.0f / (dx * dx);

    bool anyStep = false;
    for (int i = 0; i < kComponents<T>; ++i)
    {
        const float y0 = Components(left.value)[i];
        const float dy = Components(right.value)[i] - y0;
        const float m1 = Components(left.outSlope)[i];
        const float m2 = Components(right.inSlope)[i];
        float c0 = inverseDxSquared * (dx * m1 + dx * m2 - 2.0f * dy) / dx;
        float c1 = (3.0f * dy - 2.0f * dx * m1 - dx * m2) / (dx * dx);
        float c2 = m1;
        // An infinite slope would turn the coefficients into infinities or NaN. Zeroing them holds
        // this component at the left value, while other vector components keep their curve.
        if (IsStepSlope(m1) || IsStepSlope(m2))
        {
            anyStep = true;
            c0 = c1 = c2 = 0.0f;
        }
        Components(cache.coeff[0])[i] = c0;
        Components(cache.coeff[1])[i] = c1;
        Components(cache.coeff[2])[i] = c2;
        Components(cache.coeff[3])[i] = y0;
    }
    // A rotation segment is constant as a whole as soon as one slope steps.
    if constexpr (std::is_same_v<T, Quaternionf>)
    {
        if (anyStep)
            SetConstantCache(cache, cache.index, cache.time, cache.timeEnd, left.value);
    }
}

template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const int count = GetKeyCount();
    if (count == 0)
        return t;
    const float begin = m_Curve[0].time;
    const float end = m_Curve[count - 1].time;
    int mode;
    if (t < begin)
        mode = m_PreInfinity;
    else if (t > end)
        mode = m_PostInfinity;
    else
        return t;

    if (mode == kCurveClamp)
        return t < begin ? begin : end;
    const float length = end - begin;
    // A single key, or keys that all share one time, leave no period to wrap by; Repeat would
    // divide by zero.
    if (!(length > 0.0f))
        return begin;
    // Folds a double-length period back on itself. With keys from 0 to 2, t = 3 gives Repeat(3, 4)
    // = 3, |3 - 2| = 1 and 2 - 1 = 1.
    if (mode == kCurvePingPong)
        return begin + (length - std::fabs(Repeat(t - begin, 2.0f * length) - length));
    return begin + Repeat(t - begin, length);
}

template<class T>
float AnimationCurveTpl<T>::Evaluate(float t)
    requires std::is_same_v<T, float>
{
    // clang 14 instantiates constrained members in the explicit class
    // instantiations below: this branch keeps the float body out of them.
    if constexpr (!std::is_same_v<T, float>)
        return 0.0f;
    else
    {
        if (m_Cache.time <= t && t < m_Cache.timeEnd)
            return EvaluateCache(m_Cache, t);
        const int count = GetKeyCount();
        if (count == 0)
            return 0.0f;
        // A single key ignores the infinity modes and leaves the cache as it is.
        if (count == 1)
            return m_Curve[0].value;

        const float begin = m_Curve[0].time;
        const float end = m_Curve[count - 1].time;
        // A t exactly at the last key already counts as past the end, so in repeat mode it wraps
        // to the first key.
        const bool postSide = t >= end;
        int mode;
        if (postSide)
            mode = m_PostInfinity;
        else if (t < begin)
            mode = m_PreInfinity;
        else
        {
            int lhs, rhs;
            FindIndexForSampling(m_Cache, t, lhs, rhs);
            CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
            return EvaluateCache(m_Cache, t);
        }

        if (mode == kCurveClamp)
        {
            // The interval is open-ended, so all later finite times hit the cache.
            if (postSide)
                SetConstantCache(m_Cache, count - 1, end, kInfinity, m_Curve[count - 1].value);
            else
                SetConstantCache(m_Cache, 0, t - 1000.0f, begin, m_Curve[0].value);
            return EvaluateCache(m_Cache, t);
        }
        if (mode == kCurveRepeat)
        {
            const float length = end - begin;
            // The segment is cached where it repeats, not where its keys lie. For keys 0, 1, 2 and
            // t = 5, wrapped is 1 and the offset 4, so segment (1, 2) is cached for [5, 6).
            const float wrapped = length > 0.0f ? begin + Repeat(t - begin, length) : begin;
            int lhs, rhs;
            FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
            CalculateCacheData(m_Cache, lhs, rhs, t - wrapped);
            return EvaluateCache(m_Cache, t);
        }
        // Ping-pong runs alternate cycles backwards, which a segment shifted in time cannot
        // represent, so nothing is cached. Unlisted mode values also come here and are wrapped as
        // repeat by WrapTime.
        return EvaluateWithoutCache(t);
    }
}

template<class T>
float AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
    requires std::is_same_v<T, float>
{
    if constexpr (!std::is_same_v<T, float>)
        return 0.0f;
    else
    {
        if (m_Curve.empty())
            return 0.0f;
        const float w = WrapTime(t);
        int lhs, rhs;
        FindIndexForSampling(m_Cache, w, lhs, rhs);
        const Key& left = m_Curve[lhs];
        const Key& right = m_Curve[rhs];
        if (IsStepSlope(left.outSlope) || IsStepSlope(right.inSlope))
            return left.value;

        const float dx = right.time - left.time;
        // When both indices name the same key, s stays 0, h00 is 1 and the other weights are 0, so
        // the result is that key's value.
        float s = 0.0f, m1 = 0.0f, m2 = 0.0f;
        if (dx != 0.0f)
        {
            s = (w - left.time) / dx;
            // Slopes are per unit of time, but s runs from 0 to 1 over the segment, so they are
            // scaled by its length.
            m1 = dx * left.outSlope;
            m2 = dx * right.inSlope;
        }
        const float s2 = s * s;
        const float s3 = s2 * s;
        const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
        const float h10 = s3 - 2.0f * s2 + s;
        const float h01 = 3.0f * s2 - 2.0f * s3;
        const float h11 = s3 - s2;
        return h00 * left.value + h10 * m1 + h01 * right.value + h11 * m2;
    }
}

template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t)
{
    // A cache of its own is needed because m_Cache may hold a repeated segment beyond the keys,
    // which would be the wrong answer for a clamped sample.
    if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd)
        return EvaluateCache(m_ClampCache, t);
    const int count = GetKeyCount();
    if (count == 0)
        return ZeroValue<T>();
    const float begin = m_Curve[0].time;
    const float end = m_Curve[count - 1].time;
    if (t > end)
        SetConstantCache(m_ClampCache, count - 1, end, kInfinity, m_Curve[count - 1].value);
    else if (t < begin)
        SetConstantCache(m_ClampCache, 0, t - 1000.0f, begin, m_Curve[0].value);
    else
    {
        int lhs, rhs;
        FindIndexForSampling(m_ClampCache, t, lhs, rhs);
        CalculateCacheData(m_ClampCache, lhs, rhs, 0.0f);
    }
    return EvaluateCache(m_ClampCache, t);
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const Key& key)
{
    // Comes before the search, so the caches are reset even when the key is refused.
    InvalidateCache();
    const KeyArray& keys = m_Curve;
    const Key* first = keys.begin();
    const Key* found =
        std::lower_bound(first, keys.end(), key.time, [](const Key& k, float time) { return k.time < time; });
    if (found != keys.end() && found->time == key.time)
        return -1;
    // An index outlives the calls below, while found would dangle once the keys move to other
    // storage.
    const size_t index = size_t(found - first);
    if (!m_Curve.make_owned() || !m_Curve.insert(m_Curve.begin() + index, key))
        return -1;
    return int(index);
}

template<class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    if (!m_Curve.make_owned())
        return;
    for (Key& key : m_Curve)
    {
        key.time *= factor;
        for (int i = 0; i < kComponents<T>; ++i)
        {
            // Slopes are value over time, so stretching time flattens them: factor 2 moves a key
            // from 3 to 6 and turns slope 4 into 2, keeping the shape. A positive factor also
            // keeps the key order and leaves a +∞ step slope at +∞.
            Components(key.inSlope)[i] /= factor;
            Components(key.outSlope)[i] /= factor;
        }
    }
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::Assign(const Key* first, const Key* last)
{
    // The keys are copied as given, without sorting, so the range must already be in time order
    // for the searches to work.
    ReplaceKeys(first, last);
    InvalidateCache();
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // The inverted range is neutral when ranges are merged by minimum and maximum.
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve.back().time};
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int mode)
{
    m_PreInfinity = mode;
    // A cached interval before the first key still holds the result of the old mode.
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int mode)
{
    m_PostInfinity = mode;
    InvalidateCache();
}

// The member definitions live here and the header declares these instantiations extern, so a curve
// of another value type needs its own line to link.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
