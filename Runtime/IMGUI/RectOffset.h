#pragma once
// RectOffset: four integer insets (border, margin, padding, overflow of a GUI
// style). Serialized as "RectOffset": "m_Left", "m_Right", "m_Top",
// "m_Bottom", each "int". A plain value; any thread.

#include "Runtime/Core/Math/Rectf.h"

#include <cstddef>
#include <cstdint>

struct RectOffset
{
    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 16;

    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    int32_t GetHorizontal() const { return left + right; }
    int32_t GetVertical() const { return top + bottom; }
    // r grown by the offsets (Add) or shrunk by them (Remove).
    Rectf Add(const Rectf& r) const
    {
        return Rectf(r.x - static_cast<float>(left), r.y - static_cast<float>(top),
                     r.width + static_cast<float>(left + right), r.height + static_cast<float>(top + bottom));
    }
    Rectf Remove(const Rectf& r) const
    {
        return Rectf(r.x + static_cast<float>(left), r.y + static_cast<float>(top),
                     r.width - static_cast<float>(left + right), r.height - static_cast<float>(top + bottom));
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }

    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};
