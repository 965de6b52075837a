/*
 * Skins small two-influence meshes through the device's BeginSkinning, SkinMesh and EndSkinning
 * and compares the bytes with a reference kernel called directly. The fixture installs a job body
 * that runs a Core kernel and a release callback that counts; both raise counters shared by the
 * tests. MakeMeshes supplies the input, MakeInfo describes one mesh as a job record, and
 * MakeTarget creates a VBO to receive the result. A test sets its scheduler before it submits a
 * job, because that setting lives outside the device and the fixture.
 */
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Kernels/SkinKernels.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/GraphicsDevice/GfxDeviceBatching_Local.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
const int kMeshCount = 8;
// One more than 256, so a kernel that takes vertices in groups of 4 or 8 is left with a single one
// at the end.
const int kVerticesPerMesh = 257;
const int kBonesPerMesh = 5;
const int kStride = 24; // position and normal

// Atomic because the job bodies can run on several workers at once.
std::atomic<int> s_Skinned{0};
std::atomic<int> s_Released{0};

// The meshes' job body, as the mesh area will install it: Core's kernels.
void SkinJob(SkinMeshInfo* info)
{
    const SkinKernel kernel = GetSkinKernel(info->bonesPerVertex, SkinChannels::PositionNormal);
    const uint8_t* source = static_cast<const uint8_t*>(info->source);
    // The second argument is the end of the source, not a length: 257 vertices of 24 bytes end
    // 6168 bytes in. The size_t cast widens the product before it is added to the pointer.
    kernel(info->skinMatrices, source, source + size_t(info->vertexCount) * info->sourceStride, info->boneInfluences,
           info->destination);
    // Raised after the kernel returns, so it counts finished jobs.
    ++s_Skinned;
}

GfxDeviceServices MakeSkinServices()
{
    GfxDeviceServices services;
    services.skinMeshJob = &SkinJob;
    services.releaseSkinJob = [](SkinMeshInfo*) { ++s_Released; };
    return services;
}

// Owns the arrays that a SkinMeshInfo points into. They must not be resized or destroyed between
// SkinMesh and EndSkinning, as a worker may still be reading them.
struct SkinnedMesh
{
    std::vector<float> vertices;
    std::vector<BoneInfluence2> influences;
    std::vector<Matrix4x4f> bones;
};

std::vector<SkinnedMesh> MakeMeshes()
{
    // The fixed seed repeats the same meshes on each run, so a mismatch can be reproduced.
    std::mt19937 random(77);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    std::vector<SkinnedMesh> meshes(kMeshCount);
    for (int m = 0; m < kMeshCount; ++m)
    {
        SkinnedMesh& mesh = meshes[m];
        // Six floats per vertex, position then normal: 1542 floats, which is 257 strides of 24
        // bytes.
        for (int i = 0; i < kVerticesPerMesh * 6; ++i)
            mesh.vertices.push_back(coordinate(random));
        for (int v = 0; v < kVerticesPerMesh; ++v)
        {
            const float w = weight(random);
            // The two weights add up to one. The bone indices wrap to 0..4: vertex 4 of mesh 1
            // gets bones 4 and (12 + 1) % 5 = 3. Both may name the same bone, as for vertex 0 of
            // mesh 0.
            mesh.influences.push_back({{w, 1 - w}, {v % kBonesPerMesh, (v * 3 + m) % kBonesPerMesh}});
        }
        for (int b = 0; b < kBonesPerMesh; ++b)
        {
            Matrix4x4f bone;
            const float angle = 0.3f * float(b + m);
            // Sine and cosine of one angle give a unit quaternion. The uneven scale keeps the
            // matrices from being pure rotations.
            bone.SetTRS(Vector3f(float(b), float(m), 1), Quaternionf(std::sin(angle), 0, 0, std::cos(angle)),
                        Vector3f(1, 1.5f, 1));
            mesh.bones.push_back(bone);
        }
    }
    return meshes;
}

SkinMeshInfo MakeInfo(SkinnedMesh& mesh, void* destination)
{
    SkinMeshInfo info;
    // Fields not set below stay zero, so the job never sees indeterminate values.
    std::memset(&info, 0, sizeof(info));
    info.bonesPerVertex = 2;
    info.boneInfluences = mesh.influences.data();
    info.boneCount = kBonesPerMesh;
    info.source = mesh.vertices.data();
    // Null when a VBO is to supply the memory; otherwise the job writes here.
    info.destination = destination;
    info.sourceStride = kStride;
    info.destinationStride = kStride;
    info.normalOffset = 12;
    // There is no tangent in the 24-byte vertex, which matches the PositionNormal kernel chosen in
    // SkinJob.
    info.tangentOffset = -1;
    info.skinNormals = true;
    info.vertexCount = kVerticesPerMesh;
    info.skinMatrices = mesh.bones.data();
    return info;
}

// A skinning target: stream 0 positions and normals, kept on the CPU.
VBO* MakeTarget(GfxDevice& device)
{
    // The caller gives the buffer back through DeleteVBO.
    VBO* vbo = device.CreateVBO();
    vbo->SetStreamMode(0, kStreamModeDynamic);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), 0, 0, kStride, 0};
    data.vertexCount = kVerticesPerMesh;
    vbo->SetVertexData(data);
    return vbo;
}

class SkinningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Skinned = 0;
        s_Released = 0;
    }
    // Two tests return with their local scheduler still set, so the pointer must be cleared before
    // another test submits a job.
    void TearDown() override { SetSkinningJobSchedulerForTests(nullptr); }

    ScopedGfxDeviceServices m_Services{MakeSkinServices()};
};

// Skins every mesh into its own VBO on a scheduler of workerCount threads and
// returns the bytes written.
std::vector<std::vector<uint8_t>> SkinAll(int workerCount, std::vector<SkinnedMesh>& meshes)
{
    JobScheduler scheduler(workerCount);
    SetSkinningJobSchedulerForTests(&scheduler);
    RecordingNullGfxDevice device;
    std::vector<VBO*> targets;
    for (int m = 0; m < kMeshCount; ++m)
        targets.push_back(MakeTarget(device));
    // Drops the calls made while creating the targets, so the count below covers skinning alone.
    device.ClearCalls();

    device.BeginSkinning(kMeshCount);
    for (int m = 0; m < kMeshCount; ++m)
    {
        // This record dies at the end of each pass, before EndSkinning; the arrays it points to
        // live on in meshes.
        SkinMeshInfo info = MakeInfo(meshes[m], nullptr);
        EXPECT_TRUE(device.SkinMesh(info, targets[m]));
    }
    device.EndSkinning();
    EXPECT_EQ(device.CountCalls("UnmapVertexStream"), kMeshCount);

    std::vector<std::vector<uint8_t>> outputs;
    for (VBO* vbo : targets)
    {
        EXPECT_FALSE(vbo->IsStreamMapped(0));
        const uint8_t* bytes = static_cast<BufferedVBO*>(vbo)->GetStreamPointer(0);
        // Copied out, because DeleteVBO ends the life of the stream memory.
        outputs.emplace_back(bytes, bytes + size_t(kVerticesPerMesh) * kStride);
        device.DeleteVBO(vbo);
    }
    // Cleared while the scheduler still exists, since it is destroyed on return.
    SetSkinningJobSchedulerForTests(nullptr);
    return outputs;
}
} // namespace

TEST_F(SkinningTest, JobsOnOneAndFourWorkersGiveIdenticalOutput)
{
    std::vector<SkinnedMesh> meshes = MakeMeshes();
    const auto one = SkinAll(1, meshes);
    const auto four = SkinAll(4, meshes);
    // Two runs of eight meshes make 16 jobs.
    EXPECT_EQ(s_Skinned.load(), 2 * kMeshCount);
    EXPECT_EQ(s_Released.load(), 2 * kMeshCount) << "every job released once";
    ASSERT_EQ(one.size(), size_t(kMeshCount));
    for (int m = 0; m < kMeshCount; ++m)
    {
        EXPECT_EQ(one[m], four[m]) << "mesh " << m;
        // And equal to the scalar reference kernel run by hand.
        std::vector<uint8_t> reference(size_t(kVerticesPerMesh) * kStride);
        const float* source = meshes[m].vertices.data();
        // The table holds three channel sets per row, and row 1 serves two influences. The source
        // end is 1542 floats on, the same address SkinJob reaches by counting bytes.
        SkinKernelTableReference[1 * 3 + int(SkinChannels::PositionNormal)](
            meshes[m].bones.data(), source, source + kVerticesPerMesh * 6, meshes[m].influences.data(),
            reference.data());
        EXPECT_EQ(one[m], reference) << "mesh " << m;
    }
}

TEST_F(SkinningTest, UnmappableTargetReturnsFalseAndStillReleasesItsJob)
{
    std::vector<SkinnedMesh> meshes = MakeMeshes();
    JobScheduler scheduler(2);
    SetSkinningJobSchedulerForTests(&scheduler);
    RecordingNullGfxDevice device;
    VBO* good = MakeTarget(device);
    auto* lost = static_cast<RecordingNullVBO*>(MakeTarget(device));
    lost->SetMapFails(true);
    device.ClearCalls();

    device.BeginSkinning(2);
    SkinMeshInfo first = MakeInfo(meshes[0], nullptr);
    EXPECT_FALSE(device.SkinMesh(first, lost));
    EXPECT_EQ(s_Released.load(), 1) << "released at once, unrun";
    SkinMeshInfo second = MakeInfo(meshes[1], nullptr);
    EXPECT_TRUE(device.SkinMesh(second, good));
    device.EndSkinning();
    // Only the second mesh was skinned, yet both records were released.
    EXPECT_EQ(s_Skinned.load(), 1);
    EXPECT_EQ(s_Released.load(), 2);
    EXPECT_EQ(device.GetCallsText(), "UnmapVertexStream(0)") << "only the mapped target is unmapped";
    device.DeleteVBO(good);
    device.DeleteVBO(lost);
}

TEST_F(SkinningTest, JobsBeyondTheAnnouncedCountAndWithoutTargetStillRun)
{
    std::vector<SkinnedMesh> meshes = MakeMeshes();
    JobScheduler scheduler(3);
    SetSkinningJobSchedulerForTests(&scheduler);
    RecordingNullGfxDevice device;
    // Sized in full before any job starts, so the pointers handed to the jobs stay valid.
    std::vector<std::vector<uint8_t>> outputs(3, std::vector<uint8_t>(size_t(kVerticesPerMesh) * kStride));

    // Announces one job while three follow, so the count must not act as a limit.
    device.BeginSkinning(1);
    for (int m = 0; m < 3; ++m)
    {
        // No VBO: the job writes to the destination the record holds.
        SkinMeshInfo info = MakeInfo(meshes[m], outputs[m].data());
        EXPECT_TRUE(device.SkinMesh(info, nullptr));
    }
    device.EndSkinning();
    EXPECT_EQ(s_Skinned.load(), 3);
    EXPECT_EQ(s_Released.load(), 3);
    for (int m = 0; m < 3; ++m)
    {
        std::vector<uint8_t> reference(outputs[m].size());
        const float* source = meshes[m].vertices.data();
        SkinKernelTableReference[1 * 3 + int(SkinChannels::PositionNormal)](
            meshes[m].bones.data(), source, source + kVerticesPerMesh * 6, meshes[m].influences.data(),
            reference.data());
        EXPECT_EQ(outputs[m], reference) << "mesh " << m;
    }

    // Without any scheduler the jobs run at submission.
    SetSkinningJobSchedulerForTests(nullptr);
    device.BeginSkinning(1);
    SkinMeshInfo info = MakeInfo(meshes[0], outputs[0].data());
    EXPECT_TRUE(device.SkinMesh(info, nullptr));
    device.EndSkinning();
    // The counters carry on from the three jobs above.
    EXPECT_EQ(s_Skinned.load(), 4);
    EXPECT_EQ(s_Released.load(), 4);
}
