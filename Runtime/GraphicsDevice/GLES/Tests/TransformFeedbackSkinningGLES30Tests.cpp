// Transform-feedback skinning on llvmpipe: every bone upload method and
// influence count gives what the Core CPU kernels give; bone counts round to
// multiples of 8 and decide the program and the method; an object whose
// shaders cannot be built skins nothing and says so once.

#include "GfxDeviceGLES30TestFixture.h"

#include "GlesSupportTestFixture.h"

#include "Runtime/Core/Kernels/SkinKernels.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GLES3VBO.h"
#include "Runtime/GraphicsDevice/GLES/TransformFeedbackSkinningGLES30.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Matches the 40-byte vertex built below: 12 bytes of position, 12 of normal and 16 of tangent.
constexpr uint32_t kAllChannelsTFTest = kGPUSkinningPosition | kGPUSkinningNormal | kGPUSkinningTangent;
constexpr int kVerticesTFTest = 37;
// Bone counts round up to multiples of 8, so 12 bones become 16 in the skinning object. With 37
// vertices, an index taken modulo 12 reaches every bone.
constexpr int kBonesTFTest = 12;

// Copies the global capabilities when constructed and puts them back when destroyed, so a test may
// overwrite g_GraphicsCaps freely. The destructor also runs when a failed ASSERT returns early,
// and later tests then see the capabilities as they were.
struct CapsGuardTFTest
{
    GraphicsCaps saved = g_GraphicsCaps;
    ~CapsGuardTFTest() { g_GraphicsCaps = saved; }
};

// 40-byte vertices: position, unit normal, unit tangent with handedness.
std::vector<float> MakeVerticesTFTest()
{
    std::vector<float> vertices;
    for (int v = 0; v < kVerticesTFTest; ++v)
    {
        const float a = 0.37f * float(v), b = 0.11f * float(v) + 0.3f;
        // The z of 0.5 before normalising keeps the normal away from the z axis, so the cross
        // product that makes the tangent cannot be zero.
        const Vector3f normal = Normalize(Vector3f(std::cos(a), std::sin(a), 0.5f));
        const Vector3f tangent = Normalize(Cross(normal, Vector3f(0, 0, 1)));
        // Ten floats per vertex: position at byte 0, normal at 12, tangent at 24 and handedness at
        // 36. MakeDestination declares the same offsets, so the two must change together. Odd
        // vertices get handedness 1 and even ones -1.
        for (float f : {std::sin(b) * 2.0f, float(v % 5) - 2.0f, std::cos(a) * 1.5f, normal.x, normal.y, normal.z,
                        tangent.x, tangent.y, tangent.z, v % 2 ? 1.0f : -1.0f})
            vertices.push_back(f);
    }
    return vertices;
}

// Rigid bones with unit scale: bone b turns by 0.4 * b radians about the (1, 1, 1) diagonal and is
// then moved. Bone 0 has no rotation but still shifts by 1 in z, so skinning that did nothing
// would show even there.
std::vector<Matrix4x4f> MakeBonesTFTest()
{
    std::vector<Matrix4x4f> bones(kBonesTFTest);
    for (int b = 0; b < kBonesTFTest; ++b)
    {
        // Dividing by the square root of 3 makes the quaternion unit length: three times s squared
        // plus the squared cosine of the half angle is 1.
        const float angle = 0.4f * float(b), s = std::sin(angle * 0.5f) / std::sqrt(3.0f);
        bones[size_t(b)].SetTRS(Vector3f(0.5f * float(b), -0.25f * float(b), 1.0f),
                                Quaternionf(s, s, s, std::cos(angle * 0.5f)), Vector3f(1, 1, 1));
    }
    return bones;
}

// One influence record per vertex of bonesPerVertex, weights summing to 1.
std::vector<uint8_t> MakeInfluencesTFTest(int bonesPerVertex)
{
    std::vector<uint8_t> bytes;
    for (int v = 0; v < kVerticesTFTest; ++v)
    {
        // With one influence the record is a bare 4-byte bone index without a weight, so vertex 13
        // stores just the index 1.
        if (bonesPerVertex == 1)
        {
            const int32_t index = v % kBonesTFTest;
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&index),
                         reinterpret_cast<const uint8_t*>(&index) + 4);
            continue;
        }
        // Filled for two influences as well as four; the two-influence case copies the first half
        // into its own smaller record below.
        BoneInfluence4 record = {};
        float total = 0;
        for (int k = 0; k < bonesPerVertex; ++k)
        {
            // Every third vertex has a zero fourth weight, which covers an unused influence.
            // Vertex 0 gets 1, 2, 3, 0 and vertex 1 gets 2, 3, 4, 5 before division. The first
            // weight is at least 1, so the total is never zero.
            record.weight[k] = k == 3 && v % 3 == 0 ? 0.0f : float(k + 1 + v % 4);
            // Steps of 5 modulo 12 give a vertex distinct bones: vertex 0 uses 0, 5, 10 and 3.
            record.boneIndex[k] = (v + 5 * k) % kBonesTFTest;
            total += record.weight[k];
        }
        for (int k = 0; k < bonesPerVertex; ++k)
            record.weight[k] /= total;
        if (bonesPerVertex == 2)
        {
            // Records must be packed at the size of their own type, so the larger record cannot be
            // appended here.
            BoneInfluence2 two = {{record.weight[0], record.weight[1]}, {record.boneIndex[0], record.boneIndex[1]}};
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&two),
                         reinterpret_cast<const uint8_t*>(&two) + sizeof(two));
        }
        else
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&record),
                         reinterpret_cast<const uint8_t*>(&record) + sizeof(record));
    }
    return bytes;
}

// Helpers that use the device, so a test must have had success from MakeDevice before it calls
// them. A buffer from MakeDestination is handed back through DeleteVBO by the test, while the
// result of MakeInfo is owned by its unique_ptr.
class SkinningTFTest : public GfxDeviceGLES30Test
{
protected:
    // A destination mesh buffer of kVerticesTFTest 40-byte vertices holding
    // vertices.
    GLES3VBO* MakeDestination(const std::vector<float>& vertices)
    {
        GLES3VBO* vbo = static_cast<GLES3VBO*>(Device().CreateVBO());
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        data.channels[kShaderChannelTangent] = {0, 24, kChannelFormatFloat, 4};
        // The three channels are interleaved in stream 0, which is the stream ReadDestination
        // reads back.
        data.streams[0].channelMask =
            (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
        data.streams[0].stride = 40;
        data.buffer = reinterpret_cast<const uint8_t*>(vertices.data());
        data.bufferSize = uint32_t(vertices.size() * sizeof(float));
        data.vertexCount = kVerticesTFTest;
        vbo->SetVertexData(data);
        return vbo;
    }

    // The floats of the destination's current stream-0 buffer.
    static std::vector<float> ReadDestination(GLES3VBO& vbo)
    {
        // The slot is asked for at each read, so a read after skinning looks at the buffer that is
        // current then and not at one remembered from before.
        const DataBufferGLES30* buffer = vbo.GetStreamBuffer(0, vbo.GetCurrentSlot(0));
        // EXPECT does not return, so the null case is handled separately; the empty result then
        // fails the caller's comparison instead of crashing here.
        EXPECT_NE(buffer, nullptr);
        if (!buffer)
            return {};
        return ReadBufferFloats(buffer->GetName(), size_t(kVerticesTFTest) * 10);
    }

    std::unique_ptr<TransformFeedbackSkinningInfo> MakeInfo(int bonesPerVertex)
    {
        std::unique_ptr<TransformFeedbackSkinningInfo> info(
            static_cast<TransformFeedbackSkinningInfo*>(Device().CreateGPUSkinningInfo()));
        EXPECT_NE(info, nullptr);
        if (!info)
            return info;
        // Describes the full 40-byte layout. A test that wants fewer channels overrides the mask
        // and the stride together, before it uploads source data.
        info->SetVertexCount(kVerticesTFTest);
        info->SetChannelMask(kAllChannelsTFTest);
        info->SetSourceStride(40);
        info->SetBonesPerVertex(bonesPerVertex);
        return info;
    }
};

void ExpectUnitNear(const float* got, const float* cpu, const char* what, int vertex)
{
    // Only the CPU vector is normalised. The GPU vector is compared as it is, so one with the
    // right direction but the wrong length fails.
    const Vector3f expected = Normalize(Vector3f(cpu[0], cpu[1], cpu[2]));
    EXPECT_NEAR(got[0], expected.x, 1e-5f) << what << " of vertex " << vertex;
    EXPECT_NEAR(got[1], expected.y, 1e-5f) << what << " of vertex " << vertex;
    EXPECT_NEAR(got[2], expected.z, 1e-5f) << what << " of vertex " << vertex;
}

// Positions as the CPU kernel gives them; normals and tangents as its
// directions made unit length (the GPU normalises them); handedness copied.
TEST_F(SkinningTFTest, EveryMethodAndInfluenceCountMatchesTheCpuKernels)
{
    if (!MakeDevice())
        return;
    // Constructed before the table below reads the capabilities and before the loop changes them.
    // It is declared ahead of the skinning objects, so they are destroyed before the old values
    // return.
    CapsGuardTFTest guard;
    const std::vector<float> vertices = MakeVerticesTFTest();
    const std::vector<Matrix4x4f> bones = MakeBonesTFTest();
    // Each row steers the choice through the capabilities. A bone takes 12 float components, so
    // the 16 rounded bones need 192: a limit of 40 rules out the uniform array, and the uniform
    // buffer flag then decides between buffer and texture.
    const struct
    {
        TFMethodKindGLES30 kind;
        int vertexUniformComponents;
        bool uniformBuffers;
    } methods[] = {{kTFMethodUniforms, g_GraphicsCaps.maxVertexUniformComponents, true},
                   {kTFMethodUniformBuffer, 40, true},
                   {kTFMethodTexture, 40, false}};
    for (const auto& method : methods)
        for (int bonesPerVertex : {1, 2, 4})
        {
            SCOPED_TRACE(testing::Message() << "method " << method.kind << ", " << bonesPerVertex << " bones");
            // Both values are set on every turn, before the bones are uploaded, because the method
            // is chosen from them and must not depend on the row before.
            g_GraphicsCaps.maxVertexUniformComponents = method.vertexUniformComponents;
            g_GraphicsCaps.canUseUniformBuffersForSkinning = method.uniformBuffers;
            const std::vector<uint8_t> influences = MakeInfluencesTFTest(bonesPerVertex);
            std::vector<float> cpu(vertices.size());
            // The CPU kernel's output over the same vertices, bones and influences is the
            // reference for the GPU result.
            GetSkinKernel(bonesPerVertex, SkinChannels::PositionNormalTangent)(
                bones.data(), vertices.data(), vertices.data() + vertices.size(), influences.data(), cpu.data());

            GLES3VBO* destination = MakeDestination(vertices);
            std::unique_ptr<TransformFeedbackSkinningInfo> info = MakeInfo(bonesPerVertex);
            ASSERT_NE(info, nullptr);
            info->SetDestinationVBO(destination);
            // The cast only satisfies the parameter type. The real record layout follows from the
            // bones per vertex given to MakeInfo.
            Device().UpdateSkinSourceData(info.get(), vertices.data(),
                                          reinterpret_cast<const BoneInfluence*>(influences.data()), false);
            Device().UpdateSkinBonePoses(info.get(), kBonesTFTest, bones.data());
            EXPECT_EQ(info->GetMethodKind(), method.kind);
            EXPECT_NE(info->GetProgramName(), 0u);
            Device().SkinOnGPU(info.get(), true);
            const std::vector<float> gpu = ReadDestination(*destination);
            // Fatal on purpose: the loop below indexes 370 floats, and a failed read returns none.
            ASSERT_EQ(gpu.size(), cpu.size());
            for (int v = 0; v < kVerticesTFTest; ++v)
            {
                const float* got = gpu.data() + v * 10;
                const float* want = cpu.data() + v * 10;
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got[c], want[c], 1e-5f) << "position of vertex " << v;
                ExpectUnitNear(got + 3, want + 3, "normal", v);
                ExpectUnitNear(got + 6, want + 6, "tangent", v);
                // Handedness is copied and not computed, so it has to match exactly, without a
                // tolerance.
                EXPECT_EQ(got[9], want[9]) << "handedness of vertex " << v;
            }
            EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
            // The skinning object refers to the destination, so it goes first.
            info.reset();
            Device().DeleteVBO(destination);
        }
}

// 50 bones make 56 and the shader of the golden text; 53 keeps the program,
// 57 rebuilds it for 64. With 1,024 vertex uniform components the uniform
// array holds up to 80 bones; 88 take the uniform buffer, or the texture
// where uniform buffers are not for skinning.
TEST_F(SkinningTFTest, BoneCountsRoundToEightAndChooseProgramAndMethod)
{
    if (!MakeDevice())
        return;
    CapsGuardTFTest guard;
    // Identity matrices are enough, as this test looks at counts, programs and methods and never
    // draws. One hundred of them cover the largest rounded count, 88.
    const std::vector<Matrix4x4f> bones(100, Matrix4x4f::Identity());
    const std::vector<float> vertices = MakeVerticesTFTest();
    const std::vector<uint8_t> influences = MakeInfluencesTFTest(4);
    std::unique_ptr<TransformFeedbackSkinningInfo> info = MakeInfo(4);
    ASSERT_NE(info, nullptr);
    // Position and normal take 24 bytes, so mask and stride change together. The 40-byte test data
    // is merely long enough to be read at that stride.
    info->SetChannelMask(kGPUSkinningPosition | kGPUSkinningNormal);
    info->SetSourceStride(24);
    info->UpdateSourceData(vertices.data(), influences.data(), false);
    info->UpdateSourceBones(50, bones.data());
    EXPECT_EQ(info->GetBoneCount(), 56);
    const std::string text = GenerateSkinningVertexShaderGLES30(info->GetChannelMask(), 4, info->GetMethodKind(), 56);
    EXPECT_EQ(text, ReadGoldenTexts("TransformFeedbackSkinning.txt")["position, normal, 4 bones, uniforms, 56"]);
    const uint32_t program = info->GetProgramName();
    ASSERT_NE(program, 0u);
    const uint32_t vertexArray = info->GetVertexArray();
    info->UpdateSourceBones(53, bones.data());
    EXPECT_EQ(info->GetBoneCount(), 56);
    EXPECT_EQ(info->GetProgramName(), program);
    EXPECT_EQ(info->GetVertexArray(), vertexArray) << "nothing rebuilt";
    info->UpdateSourceBones(57, bones.data());
    EXPECT_EQ(info->GetBoneCount(), 64);
    EXPECT_NE(info->GetProgramName(), program);
    EXPECT_NE(info->GetProgramName(), 0u);

    // At 12 components a bone, 80 bones take 960 of the 1,024 components, while 88 would take
    // 1,056.
    g_GraphicsCaps.maxVertexUniformComponents = 1024;
    g_GraphicsCaps.canUseUniformBuffersForSkinning = true;
    // At 48 bytes a bone, 88 bones take 4,224 bytes, so the block size does not stand in the way
    // yet.
    g_GraphicsCaps.maxUniformBlockSize = 16384;
    EXPECT_EQ(ChooseTFMethodGLES30(80), kTFMethodUniforms);
    EXPECT_EQ(ChooseTFMethodGLES30(88), kTFMethodUniformBuffer);
    // 75 rounds to 80, the last count that fits the array; 81 below rounds to 88, the first that
    // does not.
    info->UpdateSourceBones(75, bones.data());
    EXPECT_EQ(info->GetMethodKind(), kTFMethodUniforms) << "80 bones";
    info->UpdateSourceBones(81, bones.data());
    EXPECT_EQ(info->GetMethodKind(), kTFMethodUniformBuffer) << "88 bones: the array cannot hold them";
    EXPECT_NE(info->GetProgramName(), 0u);
    g_GraphicsCaps.canUseUniformBuffersForSkinning = false;
    EXPECT_EQ(ChooseTFMethodGLES30(88), kTFMethodTexture);
    // 3,840 bytes, less than the 4,224 that 88 bones need. Uniform buffers are allowed again on
    // the next line, so the block size alone forces the texture.
    g_GraphicsCaps.maxUniformBlockSize = 48 * 80;
    g_GraphicsCaps.canUseUniformBuffersForSkinning = true;
    EXPECT_EQ(ChooseTFMethodGLES30(88), kTFMethodTexture) << "a block of 80 bones at most";
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
}

// Capabilities that overstate the uniform space make a shader that does
// not compile: the object gets no program, skins nothing (the destination
// keeps its vertices, no draw is issued) and says so once.
TEST_F(SkinningTFTest, WithoutAProgramNothingIsSkinnedAndItIsSaidOnce)
{
    if (!MakeDevice())
        return;
    CapsGuardTFTest guard;
    // About four million components, so the 49,152 that 4,096 bones need appear to fit and the
    // uniform array is chosen.
    g_GraphicsCaps.maxVertexUniformComponents = 1 << 22;
    const std::vector<float> vertices = MakeVerticesTFTest();
    const std::vector<uint8_t> influences = MakeInfluencesTFTest(1);
    const std::vector<Matrix4x4f> bones(4096, Matrix4x4f::Identity());
    GLES3VBO* destination = MakeDestination(vertices);
    std::unique_ptr<TransformFeedbackSkinningInfo> info = MakeInfo(1);
    ASSERT_NE(info, nullptr);
    info->SetDestinationVBO(destination);
    // Capture starts before the first bone upload, since the failed build reports its error there.
    ConsoleCapture console;
    info->UpdateSourceData(vertices.data(), influences.data(), false);
    info->UpdateSourceBones(4096, bones.data());
    EXPECT_EQ(info->GetMethodKind(), kTFMethodUniforms);
    EXPECT_EQ(info->GetProgramName(), 0u);
    EXPECT_TRUE(console.Contains("ERROR: Unable to") && console.Contains("Transform Feedback")) << console.Text();
    const size_t programs = GetSkinningProgramCountTF();
    // Uploading the same bone count again and skinning twice gives a repeated compile, a draw or a
    // second message the chance to appear.
    const auto calls = Record([&] {
        info->UpdateSourceBones(4096, bones.data());
        Device().SkinOnGPU(info.get(), true);
        Device().SkinOnGPU(info.get(), true);
    });
    EXPECT_EQ(GetSkinningProgramCountTF(), programs) << "no cache entry for a failure";
    EXPECT_EQ(CountStartingWith(calls, "glCompileShader"), 0u) << "the same text is not compiled again";
    EXPECT_EQ(CountStartingWith(calls, "glDrawArrays") + CountStartingWith(calls, "glBeginTransformFeedback"), 0u);
    EXPECT_EQ(console.Count("it is not skinned"), 1);
    // Compared exactly, since the buffer must still hold the very floats it was created with.
    EXPECT_EQ(ReadDestination(*destination), vertices);
    info.reset();
    Device().DeleteVBO(destination);
}
} // namespace
