#pragma once
// CPU skinning of whole vertex arrays, four-lane SSE on x86-64 with scalar
// reference versions of identical results (bit for bit: the skin matrix is
// summed element by element in bone order and the point and direction
// transforms add their terms in the same order in both versions).
//
// For each vertex the skin matrix is the bone matrix (1 bone) or the weighted
// sum of the bone matrices, element by element, with the record's weights
// (used as they are, not renormalised). The position is transformed as a
// point, normal and tangent xyz as directions; the tangent's handedness is
// copied. Source and destination vertices are packed alike: position (12
// bytes), then normal (12), then tangent (16), as far as the variant has them.
// Tangents are only skinned together with normals.
//
// Bone indices are not range-checked here: the caller guarantees that every
// index is below the number of matrices it passes (the mesh code validates its
// skin against its bind poses). Nothing is allocated; no byte past the last
// output vertex is written; any thread may call them on its own buffers.

#include <cstdint>

class Matrix4x4f;

// One influence record per vertex: for 1 bone an int32 bone index, for 2 and
// 4 bones the structs below.
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

struct BoneInfluence4
{
    float weight[4];
    int32_t boneIndex[4];
};

static_assert(sizeof(BoneInfluence2) == 16 && sizeof(BoneInfluence4) == 32);

// Skins the vertices from source up to sourceEnd (an empty range writes
// nothing); influences holds one record per vertex.
using SkinKernel = void (*)(const Matrix4x4f* boneMatrices, const void* source, const void* sourceEnd,
                            const void* influences, void* destination);

enum class SkinChannels : int
{
    Position = 0,              // 12-byte vertices
    PositionNormal = 1,        // 24-byte vertices
    PositionNormalTangent = 2, // 40-byte vertices
};

inline constexpr int kSkinKernelCount = 9;

// Index = (0 for 1 bone, 1 for 2, 2 for 4) · 3 + channels.
extern const SkinKernel SkinKernelTable[kSkinKernelCount];
extern const SkinKernel SkinKernelTableReference[kSkinKernelCount];

// The kernel for 1, 2 or 4 bones per vertex; null for any other count.
SkinKernel GetSkinKernel(int bonesPerVertex, SkinChannels channels);

// Bytes per vertex of a channel set: 12, 24 or 40.
int GetSkinVertexSize(SkinChannels channels);

// The skin matrix of one vertex (column-major floats) from its influence
// record, summed as the kernels sum it: the bone's own matrix for 1 bone per
// vertex (4 for any count but 1 and 2), else written into storage (16 floats).
const float* BlendSkinMatrix(int bonesPerVertex, const Matrix4x4f* boneMatrices, const void* influence,
                             float* storage);
