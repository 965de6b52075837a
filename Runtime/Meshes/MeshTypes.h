#pragma once
// The records a Mesh holds besides its vertex data: sub-mesh index ranges,
// per-vertex bone influences and blend shapes, with their stored forms.

#include "Runtime/Transfer/SerializeTraits.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <string>
#include <vector>

// One range of the index buffer drawn with one topology (GfxPrimitiveType).
struct SubMesh
{
    uint32_t firstByte = 0;   // byte offset of the first index in the index buffer
    uint32_t indexCount = 0;
    int32_t topology = 0;
    uint32_t firstVertex = 0; // smallest index used
    uint32_t vertexCount = 0; // largest - smallest + 1 (0 when empty)
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    static constexpr const char* kTypeName = "SubMesh";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Four weights, then the four bones they belong to.
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    static constexpr const char* kTypeName = "BoneInfluence";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One vertex of one blend-shape frame: deltas of position, normal and
// tangent, and the mesh vertex they move.
struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index;

    static constexpr const char* kTypeName = "BlendShapeVertex";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One frame: a run of BlendShapeData::vertices.
struct MeshBlendShape
{
    uint32_t firstVertex;
    uint32_t vertexCount;
    bool hasNormals;
    bool hasTangents;

    static constexpr const char* kTypeName = "MeshBlendShape";
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 12;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A named channel: a run of frames in BlendShapeData::shapes.
struct MeshBlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static constexpr const char* kTypeName = "MeshBlendShapeChannel";
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights; // one per entry of shapes

    // The channel's name; "" for an index outside the channels.
    const char* GetChannelName(int index) const;
    // The first channel with that name (byte comparison) or hash; -1 when none.
    int GetChannelIndex(const char* name) const;
    int GetChannelIndexByHash(uint32_t nameHash) const;

    void Clear()
    {
        vertices = {};
        shapes = {};
        channels = {};
        fullWeights = {};
    }

    static constexpr const char* kTypeName = "BlendShapeData";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Arrays of these are read and written as one block.
KELTO_TRANSFER_PLAIN_LAYOUT(SubMesh, firstByte, indexCount, topology, firstVertex, vertexCount, localAABB);
KELTO_TRANSFER_PLAIN_LAYOUT(BoneInfluence, weight, boneIndex);
KELTO_TRANSFER_PLAIN_LAYOUT(BlendShapeVertex, vertex, normal, tangent, index);
