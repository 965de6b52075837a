#pragma once
// A stored form the rendering classes share: a layer mask ("BitField",
// version 2, "m_Bits").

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
