#pragma once
// How a float curve passes through the transfer visitors ("AnimationCurve",
// version 2): "m_Curve", a vector of "Keyframe" ("time", "value", "inSlope",
// "outSlope", four floats each), then "m_PreInfinity" and "m_PostInfinity"
// ("int"). Every field carries kMetaHidden. The stream holds the key count,
// the keys (16 bytes each) and the two modes, little-endian, with no padding.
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

#include "Runtime/Transfer/SerializeTraits.h"

class StreamReadTransfer;
class StreamWriteTransfer;
class TypeTreeTransfer;

template<>
struct SerializeTraits<Keyframe>
{
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 16;

    template<class TransferFunction>
    static void Transfer(Keyframe& key, TransferFunction& transfer)
    {
        transfer.Transfer(key.time, "time");
        transfer.Transfer(key.value, "value");
        transfer.Transfer(key.inSlope, "inSlope");
        transfer.Transfer(key.outSlope, "outSlope");
    }
};

template<>
struct SerializeTraits<AnimationCurve>
{
    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 12; // an empty curve

    template<class TransferFunction>
    static void Transfer(AnimationCurve& curve, TransferFunction& transfer)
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

    static void TransferWrite(AnimationCurve& curve, StreamWriteTransfer& transfer);
    static void TransferRead(AnimationCurve& curve, StreamReadTransfer& transfer);
    static void TransferTypeTree(AnimationCurve& curve, TypeTreeTransfer& transfer);
};
