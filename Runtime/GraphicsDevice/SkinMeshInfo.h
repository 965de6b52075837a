#pragma once
// SkinMeshInfo: the record of one CPU skinning job. The skinned renderer
// (meshes) fills it, zeroed first, and hands it to GfxDevice::SkinMesh, which
// copies it, points its destination at the mapped vertex buffer and runs the
// meshes' skinning function on the job scheduler. The buffer block and what it
// holds belong to the job; the meshes' release function frees them. A plain
// 120-byte record, copied whole into command streams.

#include <cstdint>

class GPUSkinningInfo;
class Matrix4x4f;
struct BlendShapeData;

struct SkinMeshInfo
{
    int32_t bonesPerVertex;          // 1, 2 or 4
    const void* boneInfluences;      // one record per vertex (Core's BoneInfluence2/4, or an int32 index)
    int32_t boneCount;               // skin matrices; 0 = no skinning
    const void* source;              // first vertex of the skinned stream
    void* destination;               // where the result goes
    int32_t sourceStride;            // bytes per source vertex
    int32_t destinationStride;       // bytes per destination vertex
    int32_t normalOffset;            // of the normal inside a vertex
    int32_t tangentOffset;           // of the tangent inside a vertex
    bool skinNormals;
    bool skinTangents;
    int32_t vertexCount;
    void* bufferBlock;               // one allocation holding the two arrays below
    Matrix4x4f* skinMatrices;        // boneCount entries
    float* blendShapeWeights;        // one per active channel
    int32_t blendShapeChannelCount;  // 0 = no blend shapes
    const BlendShapeData* blendShapes;
    bool skinOnGPU;                  // skinned through GPU skinning instead; no CPU job
    GPUSkinningInfo* gpuSkinningInfo;
};

static_assert(sizeof(SkinMeshInfo) == 120);
