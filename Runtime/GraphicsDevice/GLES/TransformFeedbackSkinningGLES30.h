#pragma once
// GPU skinning of the OpenGL ES 3.0 device by transform feedback: each
// skinning object keeps its source vertices and bone influences in a GL
// buffer; a vertex shader generated per (channels, influences, bone count,
// bone upload method) transforms every vertex by the weighted sum of its
// bone matrices and transform feedback writes the results into the
// destination vertex buffer with rasterisation discarded. Bone matrices
// reach the shader as a uniform array, a pooled uniform buffer or a float
// texture (TFMethodGLES30). Jobs are queued and run together, grouped by
// program.
//
// An object whose shaders failed to compile or link has no program: it
// skins nothing (the destination keeps its contents) and says so once.
//
// GL thread only; the program cache, the queue, the shared fragment shader
// and the scratch arrays are process-wide.

#include "Runtime/GraphicsDevice/GPUSkinningInfo.h"

#include <cstdint>
#include <string>

class TFMethodGLES30;
struct DeviceStateGLES20;
struct TFProgramGLES30;

// Bone upload methods (TFMethodGLES30::kind).
enum TFMethodKindGLES30 : int32_t
{
    kTFMethodUniforms = 0,
    kTFMethodUniformBuffer = 1,
    kTFMethodTexture = 2,
};

class TransformFeedbackSkinningInfo : public GPUSkinningInfo
{
public:
    // state: the device's record, whose texture unit cache the texture
    // method goes through (may be null).
    explicit TransformFeedbackSkinningInfo(DeviceStateGLES20* state);
    // Deletes the source buffer, vertex array and transform feedback object
    // (and leaves the queue).
    ~TransformFeedbackSkinningInfo() override;
    TransformFeedbackSkinningInfo(const TransformFeedbackSkinningInfo&) = delete;
    TransformFeedbackSkinningInfo& operator=(const TransformFeedbackSkinningInfo&) = delete;

    void UpdateSourceData(const void* vertices, const void* influences, bool force) override;
    // Rounds the count up to a multiple of 8, keeps or replaces the method,
    // uploads the rows and builds the program and vertex array when missing.
    void UpdateSourceBones(int boneCount, const Matrix4x4f* matrices) override;
    void SkinToDestination(bool flush) override;

    int GetBoneCount() const { return m_BoneCount; }
    int GetMethodKind() const; // -1 without a method
    uint32_t GetProgramName() const;
    uint32_t GetVertexArray() const { return m_VertexArray; }
    uint32_t GetSourceBuffer() const { return m_SourceBuffer; }

    // The queued job itself (FlushPendingSkinningTF).
    void Run();

private:
    void BuildProgramAndVertexArray();

    DeviceStateGLES20* m_State;
    uint32_t m_SourceBuffer = 0;
    int32_t m_SourceBufferSize = 0;
    TFMethodGLES30* m_Method = nullptr;
    int32_t m_BoneCount = 0;
    uint32_t m_VertexArray = 0;
    uint32_t m_TransformFeedback = 0;
    TFProgramGLES30* m_Program = nullptr;
    bool m_BuildFailed = false;
    bool m_ReportedNoProgram = false;
};

// 32-bit words of one source vertex: stride / 4, then 1, 4 or 8 words of
// influences for 1, 2 or 4 bones (any other count takes 8).
int SkinningSourceWordsGLES30(int sourceStride, int bonesPerVertex);
// The method a bone count takes with the current capabilities: the uniform
// array below (maxVertexUniformComponents / 4 - 10) / 3 bones, else the
// uniform buffer when allowed and big enough (48 bytes a bone), else the
// texture.
TFMethodKindGLES30 ChooseTFMethodGLES30(int boneCount);
// The generated vertex shader text of a combination.
std::string GenerateSkinningVertexShaderGLES30(uint32_t channelMask, int bonesPerVertex, int methodKind,
                                               int boneCount);

// Runs every queued job in one rasterizer-discard pass.
void FlushPendingSkinningTF();
// Forgets every cached program, its shader and the shared fragment shader,
// deleting them when deleteGLObjects (the device's destructor; after a lost
// context their names are dropped without GL calls).
void ReleaseSkinningProgramsTF(bool deleteGLObjects = true);
size_t GetSkinningProgramCountTF();
