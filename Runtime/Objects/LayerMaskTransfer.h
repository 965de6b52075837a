#pragma once
// A layer mask as stored by the components that have one (cameras, lights,
// particle colliders): "BitField", version 2, one "unsigned int" "m_Bits".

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
