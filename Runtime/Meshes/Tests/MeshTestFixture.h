#pragma once
// Mesh tests: the object model with the meshes class list and its hooks, a
// recording null device installed as the current device, and helpers that
// build small meshes and move them through the stream transfers.

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using Bytes = std::vector<uint8_t>;

class MeshTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A mesh as code makes one: runtime instance ID, defaults, woken.
    Mesh* NewMesh();
    void Destroy(Mesh* mesh);

    // A quad of four vertices (z = 0, x and y in {0, 1}) in two triangles,
    // with the given extra channels filled with per-vertex values.
    Mesh* NewQuad(uint32_t channels);

    RecordingNullGfxDevice& Device() { return *m_Device; }

private:
    std::unique_ptr<RecordingNullGfxDevice> m_Device;
    std::vector<Mesh*> m_Meshes;
};

// The stream form of an object; reads report the bytes they consumed.
Bytes WriteObject(Object& object, uint32_t flags = 0);
size_t ReadObject(Object& object, const Bytes& bytes, uint32_t flags = 0);
