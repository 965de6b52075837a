#pragma once
// Mesh component tests: the object model with messages built, the meshes,
// rendering and mesh component class lists with their hooks, a recording null
// device as the current device, and builders of small meshes and of game
// objects that show them.

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <memory>

class MeshRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A mesh made from code (runtime instance ID, woken).
    Mesh* NewMesh();
    // A unit cube of 24 vertices (position, normal, uv0) and 36 indices.
    Mesh* NewCube();
    // vertexCount vertices on a circle with the given channels (position
    // always), one sub-mesh: a triangle fan over all of them.
    Mesh* NewFan(uint32_t vertexCount, uint32_t channels);
    // An active game object with a filter showing mesh and a mesh renderer.
    MeshRenderer& NewRendererFor(Mesh* mesh);

    // Bindings of position, normal and uv0 (the cube's channels).
    static ChannelBindings CubeChannels();

    RecordingNullGfxDevice& Device() { return *m_Device; }

private:
    std::unique_ptr<RecordingNullGfxDevice> m_Device;
};
