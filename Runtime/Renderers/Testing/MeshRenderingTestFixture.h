#pragma once
// Mesh component tests: the object model with messages built, the meshes,
// rendering and mesh component class lists with their hooks, a recording null
// device as the current device, and builders of small meshes and of game
// objects that show them.

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

class TestDataFolder;

#include <cstdint>
#include <memory>
#include <vector>

// The object model and the class lists up to the mesh components, with
// messages built; Stop undoes it and destroys every object left.
void StartMeshRenderingEngine();
void StopMeshRenderingEngine();
// Builders (objects made from code; the engine must be started).
Mesh* NewTestMesh();
// A unit cube of 24 vertices (position, normal, uv0) and 36 indices.
Mesh* NewTestCube();
// An active game object with a transform, a filter showing mesh and a mesh
// renderer, brought into the scene.
MeshRenderer& NewTestRendererFor(Mesh* mesh);
// Bindings of position, normal and uv0 (the cube's channels).
ChannelBindings CubeTestChannels();
// The data builder's bytes of a file "level0" holding objects under local
// IDs 1, 2, ... in order (failures reported to the test).
std::vector<uint8_t> BuildTestLevelBytes(const std::vector<Object*>& objects);
// The same file written into folder and each object loaded back through the
// persistent manager, in order; empty after a failure (reported).
std::vector<Object*> WriteAndLoadTestLevel(const std::vector<Object*>& objects, TestDataFolder& folder);

class MeshRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Mesh* NewMesh() { return NewTestMesh(); }
    Mesh* NewCube() { return NewTestCube(); }
    // vertexCount vertices on a circle with the given channels (position
    // always), one sub-mesh: a triangle fan over all of them.
    Mesh* NewFan(uint32_t vertexCount, uint32_t channels);
    MeshRenderer& NewRendererFor(Mesh* mesh) { return NewTestRendererFor(mesh); }
    static ChannelBindings CubeChannels() { return CubeTestChannels(); }

    RecordingNullGfxDevice& Device() { return *m_Device; }

private:
    std::unique_ptr<RecordingNullGfxDevice> m_Device;
};
