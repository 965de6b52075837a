#pragma once
// How a keyframe curve passes through the transfer visitors ("AnimationCurve",
// version 2): "m_Curve", a vector of "Keyframe" ("time", "value", "inSlope",
// "outSlope"), then "m_PreInfinity" and "m_PostInfinity" ("int"). Every field
// carries kMetaHidden. The stream holds the key count, the keys and the two
// modes, little-endian, with no padding. A float key is four floats (16
// bytes); the Vector3f and Quaternionf curves of animation clips widen value
// and slopes to "Vector3f" / "Quaternionf" (40 and 52 bytes a key).
//
// A read invalidates both caches. When the routine that holds the curve has
// selected a resource image for the next array (StreamReadTransfer), the
// stream holds the key count and the keys' byte offset in that image, and the
// keys are taken from the image without copying: the curve views the image's
// memory until a change copies it (AnimationCurve::AddKey...). Such a routine
// must keep the curve from outliving its file. Keys at an offset that is not
// a multiple of 4 are copied instead (a view would read misaligned floats).
//
// A curve holds no persistent reference: remapping passes it by. The math
// library stays free of serialization, so these routines live here, next to
// the other math types' (MathTransfer.h).

#include "Runtime/Core/Math/AnimationCurve.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Transfer/SerializeTraits.h"

class StreamReadTransfer;
class StreamWriteTransfer;
class TypeTreeTransfer;

template<class T>
struct SerializeTraits<KeyframeTpl<T>>
{
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = sizeof(KeyframeTpl<T>);

    template<class TransferFunction>
    static void Transfer(KeyframeTpl<T>& key, TransferFunction& transfer)
    {
        transfer.Transfer(key.time, "time");
        transfer.Transfer(key.value, "value");
        transfer.Transfer(key.inSlope, "inSlope");
        transfer.Transfer(key.outSlope, "outSlope");
    }
};

template<class T>
struct SerializeTraits<AnimationCurveTpl<T>>
{
    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 12; // an empty curve

    template<class TransferFunction>
    static void Transfer(AnimationCurveTpl<T>& curve, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading())
            TransferRead(curve, transfer);
        else if constexpr (TransferFunction::IsWriting())
            TransferWrite(curve, transfer);
        else if constexpr (TransferFunction::IsBuildingTypeTree())
            TransferTypeTree(curve, transfer);
        else
            static_assert(TransferFunction::IsRemapping(), "a transfer visitor this curve does not know");
    }

    static void TransferWrite(AnimationCurveTpl<T>& curve, StreamWriteTransfer& transfer);
    static void TransferRead(AnimationCurveTpl<T>& curve, StreamReadTransfer& transfer);
    static void TransferTypeTree(AnimationCurveTpl<T>& curve, TypeTreeTransfer& transfer);
};

extern template struct SerializeTraits<AnimationCurveTpl<float>>;
extern template struct SerializeTraits<AnimationCurveTpl<Vector3f>>;
extern template struct SerializeTraits<AnimationCurveTpl<Quaternionf>>;
