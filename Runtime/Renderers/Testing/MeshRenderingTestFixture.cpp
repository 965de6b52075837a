/*
 * Brings up an engine that knows the mesh renderer classes, puts a recording device under it, and
 * makes the meshes, scene objects and level files that tests feed to it. SetUp starts the engine
 * before it makes the device current, and TearDown stops the engine before it lets the device go.
 * Both mesh shapes start from NewTestMesh, which does the creation steps, and then add vertex
 * channels first and triangles last. The two level helpers give the object at position i the local
 * ID i + 1, so input order, file IDs and load order agree.
 */
#include "Runtime/Renderers/Testing/MeshRenderingTestFixture.h"

#include "Runtime/Renderers/MeshRenderingClassList.h"

#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Math/Vector2f.h"

#include <cmath>
#include <vector>

void StartMeshRenderingEngine()
{
    StartRenderingEngine(&RegisterMeshRenderingClasses);
}

void StopMeshRenderingEngine()
{
    StopRenderingEngine();
}

void MeshRenderingTest::SetUp()
{
    StartMeshRenderingEngine();
    // The caps are global and outlive a test, so the value is written on every SetUp instead of
    // being left to whatever ran before.
    g_GraphicsCaps.hasVertexHalfFloat = false;
    m_Device = std::make_unique<RecordingNullGfxDevice>();
    SetGfxDevice(m_Device.get());
}

void MeshRenderingTest::TearDown()
{
    // Objects go while the device that holds their buffers is current.
    StopMeshRenderingEngine();
    // The current device is a raw pointer to the object m_Device owns, so it is cleared before the
    // reset destroys that object.
    SetGfxDevice(nullptr);
    m_Device.reset();
}

Mesh* NewTestMesh()
{
    Mesh* mesh = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    // The ID comes before the awake call; renderers and tests later refer to the mesh by it.
    Object::AssignRuntimeInstanceID(mesh);
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kAwakePlain);
    return mesh;
}

Mesh* NewTestCube()
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<int32_t> indices;
    // Each turn of the two outer loops makes one face: 3 axes x 2 sides x 4 corners. Faces share
    // no vertices, because a corner needs a different normal on each of the three faces it
    // touches.
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float side : {-0.5f, 0.5f})
        {
            Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
            n[axis] = side * 2;
            // The face is spanned by the next two axes in cyclic order; for axis 2 they are x (3 %
            // 3 = 0) and y (4 % 3 = 1).
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            const int32_t base = int32_t(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                // Bit 0 of corner picks the side along u and bit 1 the side along v: corner 2
                // gives a = -0.5, b = 0.5 and so the uv (0, 1).
                const float a = (corner & 1) ? 0.5f : -0.5f;
                const float b = (corner & 2) ? 0.5f : -0.5f;
                positions.push_back(n * 0.5f + u * a + v * b);
                normals.push_back(n);
                uvs.push_back(Vector2f(a + 0.5f, b + 0.5f));
            }
            for (int32_t i : {0, 1, 3, 0, 3, 2})
                indices.push_back(base + i);
        }
    }
    Mesh* mesh = NewTestMesh();
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetUv(0, uvs.data(), uint32_t(uvs.size()));
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

Mesh* MeshRenderingTest::NewFan(uint32_t vertexCount, uint32_t channels)
{
    std::vector<Vector3f> positions(vertexCount), normals(vertexCount, Vector3f(0, 0, 1));
    std::vector<Vector2f> uvs(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        // The angle stops one step short of the full turn, so the last vertex does not repeat the
        // first: 4 vertices lie at 0, 1/4, 1/2 and 3/4 of the circle.
        const float angle = float(i) * 6.2831853f / float(vertexCount);
        positions[i] = Vector3f(std::cos(angle), std::sin(angle), 0);
        uvs[i] = Vector2f(positions[i].x, positions[i].y);
    }
    std::vector<int32_t> indices;
    // n vertices give n - 2 triangles, for 4 these are (0, 1, 2) and (0, 2, 3). Written as i + 1 <
    // vertexCount, the test also holds for a count of 0, where vertexCount - 1 would wrap.
    for (uint32_t i = 1; i + 1 < vertexCount; ++i)
        indices.insert(indices.end(), {0, int32_t(i), int32_t(i + 1)});
    Mesh* mesh = NewMesh();
    mesh->SetVertices(positions.data(), vertexCount);
    if (channels & (1u << kShaderChannelNormal))
        mesh->SetNormals(normals.data(), vertexCount);
    // Both uv sets receive the same coordinates; the mask only decides which of them exist.
    for (int set = 0; set < 2; ++set)
    {
        if (channels & (1u << (kShaderChannelTexCoord0 + set)))
            mesh->SetUv(set, uvs.data(), vertexCount);
    }
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

MeshRenderer& NewTestRendererFor(Mesh* mesh)
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObject("shown", {"Transform", "MeshFilter", "MeshRenderer"});
    EXPECT_NE(gameObject, nullptr);
    gameObject->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    MeshRenderer* renderer = gameObject->QueryComponent<MeshRenderer>();
    Renderer::ProcessUpdateQueue();
    return *renderer;
}

ChannelBindings CubeTestChannels()
{
    ChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    return channels;
}

std::vector<uint8_t> BuildTestLevelBytes(const std::vector<Object*>& objects)
{
    DataBuilder builder;
    builder.AddFile("level0");
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(builder.AddObject("level0", *objects[i], int32_t(i + 1)), int32_t(i + 1)) << builder.GetError();
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(builder.BuildFile("level0", bytes)) << builder.GetError();
    return bytes;
}

std::vector<Object*> WriteAndLoadTestLevel(const std::vector<Object*>& objects, TestDataFolder& folder)
{
    DataBuilder builder;
    builder.AddFile("level0");
    for (size_t i = 0; i < objects.size(); ++i)
        builder.AddObject("level0", *objects[i], int32_t(i + 1));
    if (!builder.WriteFiles(folder.Path()))
    {
        ADD_FAILURE() << builder.GetError();
        return {};
    }
    std::vector<Object*> loaded;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        loaded.push_back(folder.Load<Object>("level0", int32_t(i + 1)));
        // The first object that fails ends the load, so a caller never gets a list with gaps or
        // null entries.
        if (!loaded.back())
        {
            ADD_FAILURE() << "object " << i + 1 << " did not load";
            return {};
        }
    }
    return loaded;
}
