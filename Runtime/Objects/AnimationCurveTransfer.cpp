/*
 * Moves keyframe curves between memory and the stream as whole blocks of keys, followed by the two
 * infinity modes. A read has two sources for the keys: the stream itself, or a resource image,
 * which the curve then views in place when the address is aligned. Both paths first drop a view
 * left by an earlier read, and both leave the stream at the infinity modes. The type tree path
 * describes the same layout field by field.
 */
#include "Runtime/Objects/AnimationCurveTransfer.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <cstdint>

namespace
{
static_assert(sizeof(Keyframe) == SerializeTraits<Keyframe>::kMinStreamSize, "keys are copied as whole blocks");
// One float of time plus a value and two slopes: 4 + 3 * 12 = 40 and 4 + 3 * 16 = 52. Padding
// inside a key would make the block copies disagree with the stream.
static_assert(sizeof(KeyframeVector3) == 40 && sizeof(KeyframeQuaternion) == 52, "keys are copied as whole blocks");

// Keys read from the stream replace the current ones. Keys that view an
// image are let go first: they must never be overwritten.
template<class Keyframe, class KeyArray>
void ReadKeysFromStream(KeyArray& keys, StreamReadTransfer& transfer)
{
    const size_t count = transfer.ReadElementCount(sizeof(Keyframe));
    if (!keys.owns_data())
        keys.ClearAndFree();
    if (!keys.resize_uninitialized(count, false))
    {
        // Refused by the memory manager (it reported it): keep the stream in step.
        keys.clear();
        // Ten refused float keys skip 160 bytes, so the infinity modes are still read from their
        // own place.
        transfer.GetCachedReader().Skip(count * sizeof(Keyframe));
        return;
    }
    if (count > 0)
        transfer.GetCachedReader().ReadDirect(keys.data(), count * sizeof(Keyframe));
}

template<class Keyframe, class KeyArray>
void ReadKeysFromResourceImage(KeyArray& keys, StreamReadTransfer& transfer)
{
    uint32_t count = 0;
    const uint8_t* source = transfer.ReadResourceImageArray(sizeof(Keyframe), count);
    if (!keys.owns_data())
        keys.ClearAndFree();
    if (count == 0)
    {
        keys.clear();
        return;
    }
    // The address itself is tested, not the offset in the image: with an alignment of 4, an
    // address ending in 0x6 leaves 2 and the keys are copied.
    if (reinterpret_cast<uintptr_t>(source) % alignof(Keyframe) == 0)
    {
        // The image is never written through the view: every change of a
        // curve's keys copies them into owned memory first.
        Keyframe* first = reinterpret_cast<Keyframe*>(const_cast<uint8_t*>(source));
        keys.assign_external(first, first + count);
        return;
    }
    const Keyframe* first = reinterpret_cast<const Keyframe*>(source);
    // Unlike the stream path, a refusal here needs no skip, because the keys lie in the image and
    // not in the stream.
    if (!keys.resize_uninitialized(count, false))
    {
        keys.clear();
        return;
    }
    // Copied as bytes, since this source is not aligned for reading as keys.
    std::memcpy(keys.data(), first, static_cast<size_t>(count) * sizeof(Keyframe));
}
} // namespace

template<class T>
void SerializeTraits<AnimationCurveTpl<T>>::TransferWrite(AnimationCurveTpl<T>& curve, StreamWriteTransfer& transfer)
{
    using Keyframe = KeyframeTpl<T>;
    const typename AnimationCurveTpl<T>::KeyArray& keys = curve.GetKeys();
    // Two float keys take 4 + 32 + 8 = 44 bytes in all; an empty curve takes 12, the minimum
    // stream size in the traits.
    int32_t count = static_cast<int32_t>(keys.size());
    transfer.TransferBasicData(count);
    if (count > 0)
        transfer.GetCachedWriter().WriteDirect(keys.data(), keys.size() * sizeof(Keyframe));
    int32_t preInfinity = curve.GetPreInfinity();
    int32_t postInfinity = curve.GetPostInfinity();
    transfer.TransferBasicData(preInfinity);
    transfer.TransferBasicData(postInfinity);
}

template<class T>
void SerializeTraits<AnimationCurveTpl<T>>::TransferRead(AnimationCurveTpl<T>& curve, StreamReadTransfer& transfer)
{
    if (transfer.GetActiveResourceImageSlot() != ResourceImageSlot::None)
        ReadKeysFromResourceImage<KeyframeTpl<T>>(curve.GetKeys(), transfer);
    else
        ReadKeysFromStream<KeyframeTpl<T>>(curve.GetKeys(), transfer);
    int32_t preInfinity = 0;
    int32_t postInfinity = 0;
    transfer.TransferBasicData(preInfinity);
    transfer.TransferBasicData(postInfinity);
    curve.SetPreInfinity(preInfinity);
    curve.SetPostInfinity(postInfinity);
    // Comes after the keys and modes are replaced, so that no result cached from the former ones
    // is used.
    curve.InvalidateCache();
}

template<class T>
void SerializeTraits<AnimationCurveTpl<T>>::TransferTypeTree(AnimationCurveTpl<T>& curve, TypeTreeTransfer& transfer)
{
    transfer.SetVersion(2);
    int32_t size = static_cast<int32_t>(curve.GetKeyCount());
    // The nesting is built by hand, vector, then Array, then data, and must be closed in reverse
    // order.
    transfer.BeginTransfer("m_Curve", "vector", &curve.GetKeys(), kMetaHidden);
    transfer.BeginArrayTransfer("Array", "Array", size, kMetaNone);
    // One default key stands for the element type, so a curve without keys describes its elements
    // too.
    KeyframeTpl<T> key{};
    transfer.Transfer(key, "data");
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
    int32_t preInfinity = curve.GetPreInfinity();
    int32_t postInfinity = curve.GetPostInfinity();
    transfer.Transfer(preInfinity, "m_PreInfinity", kMetaHidden);
    transfer.Transfer(postInfinity, "m_PostInfinity", kMetaHidden);
}

// These match the extern template declarations in the header; a curve of another value type needs
// a line in both places.
template struct SerializeTraits<AnimationCurveTpl<float>>;
template struct SerializeTraits<AnimationCurveTpl<Vector3f>>;
template struct SerializeTraits<AnimationCurveTpl<Quaternionf>>;
