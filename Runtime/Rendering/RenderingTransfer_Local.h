#pragma once
// Stored forms the rendering classes share: a layer mask ("BitField",
// version 2, "m_Bits") and a float rectangle ("Rectf", version 2).

#include "Runtime/Core/Math/Rectf.h"

#include <cstdint>

struct LayerMaskTransfer
{
    static constexpr const char* kTypeName = "BitField";
    static constexpr bool kMightContainPPtr = false;
    uint32_t* bits = nullptr;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(*bits, "m_Bits", 0x400001);
    }
};

struct RectTransfer
{
    static constexpr const char* kTypeName = "Rectf";
    static constexpr bool kMightContainPPtr = false;
    Rectf* rect = nullptr;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rect->x, "x");
        transfer.Transfer(rect->y, "y");
        transfer.Transfer(rect->width, "width");
        transfer.Transfer(rect->height, "height");
    }
};
