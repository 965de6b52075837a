#pragma once
// CompressedMesh: the stored form of a mesh whose compression level is 1 to
// 3 - quantised positions, uvs, normals and tangents, sign bits, skin weights
// in 31sts, indices and colours, each a packed bit vector. Compress fills it
// from a mesh; Decompress rebuilds the mesh's vertices, indices, bind poses
// and skin. Decompress checks the record first: arrays shorter than the
// vertex count asks for are refused (false, the mesh untouched); surplus
// items are ignored.

#include "Runtime/Meshes/PackedBitVector.h"

class Mesh;

class CompressedMesh
{
public:
    // Bits per quantised value of positions, uvs (before range adjustment)
    // and normals/tangents at levels 1..3; other levels pack nothing.
    struct LevelBits
    {
        int positions;
        int uvs;
        int normals;
    };
    static bool GetLevelBits(int level, LevelBits& bits);

    void Compress(Mesh& mesh, int level);
    // False, with why set and the mesh unchanged, when the record's arrays
    // disagree (too short for its vertex count, bit sizes above 32).
    bool Decompress(Mesh& mesh, const char*& why) const;
    // No items in any array (the record of an uncompressed mesh).
    bool IsEmpty() const;

    PackedBitVectorFloat m_Vertices;
    PackedBitVectorFloat m_UV;
    PackedBitVectorFloat m_BindPoses;
    PackedBitVectorFloat m_Normals;
    PackedBitVectorFloat m_Tangents;
    PackedBitVectorInt m_Weights;
    PackedBitVectorInt m_NormalSigns;
    PackedBitVectorInt m_TangentSigns;
    PackedBitVectorInt m_BoneIndices;
    PackedBitVectorInt m_Triangles;
    PackedBitVectorInt m_Colors;

    static constexpr const char* kTypeName = "CompressedMesh";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool Check(const char*& why) const;
};
