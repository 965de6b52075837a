#pragma once
// How a gradient passes through the transfer visitors ("Gradient"): "key0" to
// "key7" ("ColorRGBA", MathTransfer.h), "ctime0" to "ctime7" and "atime0" to
// "atime7" ("UInt16"), "m_NumColorKeys" and "m_NumAlphaKeys" ("UInt8"), then
// alignment: 66 bytes of values, 68 in a stream aligned before. Every field
// carries kMetaHidden.
//
// A read repairs the key counts (Gradient::ValidateKeyCounts): a count below 2
// becomes 2 spanning the whole range, one above 8 becomes 8, so that a
// corrupt file never makes the gradient's users index past its eight slots.

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Core/Math/Gradient.h"

template<>
struct SerializeTraits<Gradient>
{
    static const char* GetTypeString() { return "Gradient"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 66;

    template<class TransferFunction>
    static void Transfer(Gradient& gradient, TransferFunction& transfer)
    {
        static const char* const kKeyNames[Gradient::kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                                  "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[Gradient::kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                        "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[Gradient::kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                        "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(gradient.m_Keys[i], kKeyNames[i], kMetaHidden);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(gradient.m_ColorTimes[i], kColorTimeNames[i], kMetaHidden);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(gradient.m_AlphaTimes[i], kAlphaTimeNames[i], kMetaHidden);
        transfer.Transfer(gradient.m_NumColorKeys, "m_NumColorKeys", kMetaHidden);
        transfer.Transfer(gradient.m_NumAlphaKeys, "m_NumAlphaKeys", kMetaHidden);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
            gradient.ValidateKeyCounts();
    }
};
