/*
 * Prepares the engine state around each mesh test, builds small meshes and turns objects into
 * stream bytes and back. SetUp starts the engine before it installs the recording device; TearDown
 * destroys the remaining meshes while both still exist, then removes the device and stops the
 * engine. NewMesh enters each mesh in m_Meshes, the list TearDown walks, so a test that ends a
 * mesh early must do so through Destroy.
 */
#include "Runtime/Meshes/Tests/MeshTestFixture.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"


#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"


#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <algorithm>

void MeshTest::SetUp()
{
    StartMeshesEngine();
    // This global outlives a single test, so it is set again on each start.
    g_GraphicsCaps.hasVertexHalfFloat = false;
    m_Device = std::make_unique<RecordingNullGfxDevice>();
    SetGfxDevice(m_Device.get());
}

void MeshTest::TearDown()
{
    for (Mesh* mesh : m_Meshes)
        DestroySingleObject(mesh);
    m_Meshes.clear();
    // The current device is cleared before the object is freed, so the global pointer does not
    // dangle.
    SetGfxDevice(nullptr);
    m_Device.reset();
    StopMeshesEngine();
}

Mesh* MeshTest::NewMesh()
{
    Mesh* mesh = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mesh);
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kAwakePlain);
    m_Meshes.push_back(mesh);
    return mesh;
}

void MeshTest::Destroy(Mesh* mesh)
{
    // Taken off the list first; otherwise TearDown would destroy the mesh a second time.
    m_Meshes.erase(std::remove(m_Meshes.begin(), m_Meshes.end(), mesh), m_Meshes.end());
    DestroySingleObject(mesh);
}

// Positions are set whatever the mask says. Bits other than normal, colour, the two uv sets and
// tangent have no effect, so a mask of all channels can be passed.
Mesh* MeshTest::NewQuad(uint32_t channels)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 4);
    if (channels & (1u << kShaderChannelNormal))
    {
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, -1}, {0.6f, 0.8f, 0}, {0, 1, 0}};
        mesh->SetNormals(normals, 4);
    }
    if (channels & (1u << kShaderChannelColor))
    {
        const ColorRGBA colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
        mesh->SetColors(colors, 4);
    }
    for (int set = 0; set < 2; ++set)
    {
        if (channels & (1u << (kShaderChannelTexCoord0 + set)))
        {
            // Shifts the second set so the two can be told apart: vertex 0 has (0, 0) in set 0 and
            // (0.5, 0) in set 1.
            const float o = set * 0.5f;
            const Vector2f uvs[4] = {{o, 0}, {1, o}, {1, 1}, {o, 1}};
            mesh->SetUv(set, uvs, 4);
        }
    }
    if (channels & (1u << kShaderChannelTangent))
    {
        const Vector4f tangents[4] = {{1, 0, 0, 1}, {0, 1, 0, -1}, {0, 0, 1, 1}, {0.6f, 0, 0.8f, -1}};
        mesh->SetTangents(tangents, 4);
    }
    const int32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles);
    return mesh;
}

Bytes WriteObject(Object& object, uint32_t flags)
{
    return WriteTransferBytes(flags, [&](StreamWriteTransfer& transfer) { object.VirtualTransfer(transfer); });
}

size_t ReadObject(Object& object, const Bytes& bytes, uint32_t flags)
{
    return ReadTransferBytes(bytes.data(), bytes.size(), flags,
                             [&](StreamReadTransfer& transfer) { object.VirtualTransfer(transfer); });
}
