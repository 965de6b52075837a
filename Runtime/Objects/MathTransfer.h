#pragma once
// How the math value types pass through the transfer visitors: as structures
// of floats named like their fields ("Vector3f": "x", "y", "z"; "Quaternionf":
// "x", "y", "z", "w"). The type-tree node of such a field also gets meta flag
// kMetaFlowMappingStyle, which nothing in the player interprets; its float
// children keep the flags they inherit. An 8-bit colour is "ColorRGBA"
// (version 2): one "unsigned int", "rgba", r in the lowest byte.
//
// The math library stays free of serialization: these specialisations live
// with the object model, the first user of math fields.

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector3f.h"

#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/TypeTree.h"

// Marks a type-tree node whose value is written as one compact group.
constexpr uint32_t kMetaFlowMappingStyle = 0x200000;

namespace MathTransferDetail
{
template<class TransferFunction>
void MarkFlowMappingStyle(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        if (auto* node = transfer.GetCurrentNode())
            node->m_MetaFlag |= kMetaFlowMappingStyle;
    }
    else
        (void)transfer;
}
} // namespace MathTransferDetail

// Arrays of them are read and written as one block.
KELTO_TRANSFER_PLAIN_LAYOUT(Vector3f, x, y, z);
KELTO_TRANSFER_PLAIN_LAYOUT(Quaternionf, x, y, z, w);

template<>
struct SerializeTraits<Vector3f>
{
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 12;

    template<class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        MathTransferDetail::MarkFlowMappingStyle(transfer);
    }
};

template<>
struct SerializeTraits<Quaternionf>
{
    static const char* GetTypeString() { return "Quaternionf"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 16;

    template<class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
        MathTransferDetail::MarkFlowMappingStyle(transfer);
    }
};

template<>
struct SerializeTraits<Color32>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 4;

    template<class TransferFunction>
    static void Transfer(Color32& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = data.AsUInt32();
        transfer.Transfer(rgba, "rgba");
        if constexpr (TransferFunction::IsReading())
            data = Color32::FromUInt32(rgba);
    }
};
