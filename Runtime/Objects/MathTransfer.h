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

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TypeTree.h"

// A box is "AABB": "m_Center" and "m_Extent" as "Vector3f". A 4x4 matrix is
// "Matrix4x4f": "e00", "e01", ... "e33" (eRC: row R, column C), so the stream
// holds the column-major memory transposed.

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
KELTO_TRANSFER_PLAIN_LAYOUT(Vector2f, x, y);
KELTO_TRANSFER_PLAIN_LAYOUT(Vector3f, x, y, z);
KELTO_TRANSFER_PLAIN_LAYOUT(Quaternionf, x, y, z, w);
KELTO_TRANSFER_PLAIN_LAYOUT(AABB, m_Center, m_Extent);

template<>
struct SerializeTraits<Vector2f>
{
    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 8;

    template<class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        MathTransferDetail::MarkFlowMappingStyle(transfer);
    }
};

// A float colour is "ColorRGBA" with "r", "g", "b", "a".
template<>
struct SerializeTraits<ColorRGBA>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 16;

    template<class TransferFunction>
    static void Transfer(ColorRGBA& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};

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

template<>
struct SerializeTraits<AABB>
{
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 24;

    template<class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};

template<>
struct SerializeTraits<Matrix4x4f>
{
    static const char* GetTypeString() { return "Matrix4x4f"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 64;

    template<class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
        }
    }
};

// A four-float vector (lightmap tiling and offset) is "Vector4f" with "x",
// "y", "z", "w".
template<>
struct SerializeTraits<Vector4f>
{
    static const char* GetTypeString() { return "Vector4f"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 16;

    template<class TransferFunction>
    static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
        MathTransferDetail::MarkFlowMappingStyle(transfer);
    }
};
