// The renderer's geometry: quad corners, normals and sheet coordinates, the
// chunks and batches drawn through the dynamic vertex buffer, mesh chunks.

#include "Runtime/Particles/ParticleSystemGeometry.h"
#include "Runtime/Particles/Tests/ParticleSystemTest.h"

#include "Runtime/Renderers/BatchInstanceData.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Rendering/Testing/RenderingTestSupport.h"
#include "Runtime/Meshes/Mesh.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// Adds the renderer on first use and returns the same one afterwards, so what a test sets on it
// stays in force for later calls with that system.
ParticleSystemRenderer& RendererOf(ParticleSystem& system)
{
    Kelto::GameObject& gameObject = *system.GetGameObjectPtr();
    if (!gameObject.QueryComponent<ParticleSystemRenderer>())
        Kelto::AddComponent(gameObject, "ParticleSystemRenderer", nullptr);
    return *gameObject.QueryComponent<ParticleSystemRenderer>();
}

// One particle at the origin of size 2, its quad written with the identity
// view.
std::vector<ParticleQuadVertex> OneQuad(ParticleSystem& system, ParticleRenderMode mode, float frame = -1.0f)
{
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.m_RenderMode = mode;
    ParticleBuffer& buffer = system.GetParticles();
    // Tests call this several times on one system. Emptying the buffer first makes the new
    // particle number 0, the one set up and written below.
    buffer.Resize(0);
    SpawnTestParticles(system, 1, 0.0f);
    buffer.position[0] = Vector3f(0, 0, -5);
    // Both velocities are cleared so that the stretched mode has nothing to stretch along.
    buffer.velocity[0] = kVector3fZero;
    buffer.animatedVelocity[0] = kVector3fZero;
    buffer.rotation[0] = 0.0f;
    ParticleRenderArrays arrays;
    // Four different channel values, so that swapped channels would show in the vertex colour.
    arrays.colors.resize_initialized(1, Color32(10, 20, 30, 40));
    arrays.sizes.resize_initialized(1, 2.0f);
    // A negative frame means no sheet animation: the frame array stays empty and hasFrames is left
    // alone.
    if (frame >= 0.0f)
    {
        arrays.frames.resize_initialized(1, frame);
        arrays.hasFrames = true;
    }
    const ParticleQuadSetup setup =
        MakeQuadSetup(renderer, system, Matrix4x4f::Identity(), Matrix4x4f::Identity());
    std::vector<ParticleQuadVertex> quad(4);
    WriteParticleQuads(setup, buffer, arrays, 0, 1, quad.data());
    return quad;
}

// A recording null device as the engine's device, for one test.
class ScopedNullDevice
{
public:
    ScopedNullDevice() : m_Device(std::make_unique<RecordingNullGfxDevice>()) { SetGfxDevice(m_Device.get()); }
    // Runs before the member is destroyed, so the engine never holds a pointer to a deleted
    // device.
    ~ScopedNullDevice() { SetGfxDevice(nullptr); }
    RecordingNullGfxDevice& Get() { return *m_Device; }
    // The vertex counts of the quad chunks taken, in order.
    std::vector<unsigned> QuadChunks() const
    {
        std::vector<unsigned> sizes;
        for (const std::string& call : m_Device->GetCalls())
        {
            unsigned mask = 0, vertices = 0, indices = 0;
            int mode = 0;
            // Picks the chunk requests out of the recorded calls: only a line that yields all four
            // fields counts. The size is in vertices, four to a quad.
            if (std::sscanf(call.c_str(), "GetChunk(0x%x, %u, %u, %d)", &mask, &vertices, &indices, &mode) == 4)
                sizes.push_back(vertices);
        }
        return sizes;
    }

private:
    std::unique_ptr<RecordingNullGfxDevice> m_Device;
};
} // namespace

TEST_F(ParticleSystemTest, QuadCornersAndSheetCoordinatesAsTables)
{
    ParticleSystem& system = MakeTestParticleSystem("quads");
    const Vector3f centre(0, 0, -5);

    // Billboard, rotation 0, size 2: top-left first, clockwise; the unit
    // square in uv and again in the tangent, blend 0; flat normals.
    const std::vector<ParticleQuadVertex> billboard = OneQuad(system, ParticleRenderMode::Billboard);
    // Size 2 is the full edge length, so the corners lie 1 from the centre along each axis.
    const Vector3f corners[4] = {Vector3f(-1, 1, 0), Vector3f(1, 1, 0), Vector3f(1, -1, 0), Vector3f(-1, -1, 0)};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int v = 0; v < 4; ++v)
    {
        SCOPED_TRACE(v);
        EXPECT_TRUE(CloseTo(billboard[v].position, centre + corners[v]));
        EXPECT_EQ(billboard[v].uv[0], uvs[v][0]);
        EXPECT_EQ(billboard[v].uv[1], uvs[v][1]);
        EXPECT_EQ(billboard[v].tangent, Vector4f(uvs[v][0], uvs[v][1], 0, 0));
        EXPECT_TRUE(CloseTo(billboard[v].normal, Vector3f(0, 0, 1)));
        EXPECT_EQ(billboard[v].color.AsUInt32(), Color32(10, 20, 30, 40).AsUInt32());
    }

    // Normals out through the corners with normal direction 0.
    RendererOf(system).m_NormalDirection = 0.0f;
    const std::vector<ParticleQuadVertex> rounded = OneQuad(system, ParticleRenderMode::Billboard);
    // Corner 0 lies at (-1, 1, 0) from the centre; scaled to length 1 that is its normal.
    EXPECT_TRUE(CloseTo(rounded[0].normal, Vector3f(-std::sqrt(0.5f), std::sqrt(0.5f), 0), 1e-5f));
    // The renderer is reused by the calls below, so the flat setting has to come back.
    RendererOf(system).m_NormalDirection = 1.0f;

    // Horizontal billboard: every corner 1 from the centre, in the xz plane,
    // on the diagonals of (-1, 0, 0) and (0, 0, 1).
    const std::vector<ParticleQuadVertex> horizontal = OneQuad(system, ParticleRenderMode::HorizontalBillboard);
    // Here size 2 puts the corners themselves 1 from the centre, so each component is the root of
    // 0.5. The plain billboard's corners are further out, at the root of 2.
    const float h = std::sqrt(0.5f);
    const Vector3f diagonals[4] = {Vector3f(-h, 0, h), Vector3f(h, 0, h), Vector3f(h, 0, -h), Vector3f(-h, 0, -h)};
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE(CloseTo(horizontal[v].position, centre + diagonals[v])) << v;

    // Stretched at rest: the tail is the head, a quad of no area.
    const std::vector<ParticleQuadVertex> stretched = OneQuad(system, ParticleRenderMode::Stretched);
    // The corners coincide in the pairs 0 with 1 and 2 with 3, so the quad keeps its width but has
    // no length.
    EXPECT_TRUE(CloseTo(stretched[0].position, stretched[1].position));
    EXPECT_TRUE(CloseTo(stretched[2].position, stretched[3].position));
    EXPECT_TRUE(CloseTo(stretched[0].position, centre + Vector3f(1, 0, 0)));

    // A 4 x 2 sheet at 0.7: H = 5.6, frame 5 (column 1, row 1), frame 6
    // next, blend 0.6.
    TextureSheetModule& sheet = system.GetTextureSheetModule();
    sheet.m_Enabled = true;
    sheet.m_TilesX = 4;
    sheet.m_TilesY = 2;
    const std::vector<ParticleQuadVertex> framed = OneQuad(system, ParticleRenderMode::Billboard, 0.7f);
    // Each tile is 0.25 wide and 0.5 high. Row 0 is the top half of the texture, so row 1 covers v
    // from 0 to 0.5, and column 1 covers u from 0.25 to 0.5.
    const float frame5[4][2] = {{0.25f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0.25f, 0}};
    const float frame6[4][2] = {{0.5f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0}, {0.5f, 0}};
    for (int v = 0; v < 4; ++v)
    {
        SCOPED_TRACE(v);
        EXPECT_FLOAT_EQ(framed[v].uv[0], frame5[v][0]);
        EXPECT_FLOAT_EQ(framed[v].uv[1], frame5[v][1]);
        // The tangent carries the next frame's coordinates in x and y and the blend towards it in
        // z, so a shader can fade between the two tiles.
        EXPECT_FLOAT_EQ(framed[v].tangent.x, frame6[v][0]);
        EXPECT_FLOAT_EQ(framed[v].tangent.y, frame6[v][1]);
        EXPECT_NEAR(framed[v].tangent.z, 0.6f, 1e-5f);
    }
}

// With two triangles a quad, 5333 quads take 31998 indices, just within the 31999 that the mesh
// chunk table below works with. 12000 particles therefore split into 5333, 5333 and the remaining
// 1334.
TEST_F(ParticleSystemTest, ManyBillboardsAreDrawnInChunksOf5333)
{
    ScopedNullDevice device;
    ParticleSystem& system = MakeTestParticleSystem("crowd");
    // Raised above the spawned number so that the particle limit does not cut the crowd short.
    system.GetInitialModule().m_MaxNumParticles = 20000;
    SpawnTestParticles(system, 12000, 0.0f);
    ParticleSystemRenderer& renderer = RendererOf(system);
    ChannelBindings channels;
    renderer.Render(0, channels);
    EXPECT_EQ(device.QuadChunks(), (std::vector<unsigned>{4 * 5333, 4 * 5333, 4 * 1334}));

    // A refused lock ends the drawing.
    static_cast<RecordingNullDynamicVBO*>(device.Get().GetDynamicVBO())->SetRefuseChunks(true);
    // Forgets the first drawing's requests, so the count below covers only the second.
    device.Get().ClearCalls();
    renderer.Render(0, channels);
    // The refused request itself is still recorded. Going on after it would have recorded three.
    EXPECT_EQ(device.QuadChunks().size(), 1u);
}

// 3000 + 2000 fit into one batch, but another 1000 would make 6000, more than 5333, so the third
// renderer starts a new batch. A renderer that does not fit moves over whole and is not split to
// fill the first batch.
TEST_F(ParticleSystemTest, ConsecutiveRenderersBatchUpTo5333Particles)
{
    ScopedNullDevice device;
    std::vector<BatchInstanceData> entries;
    for (const size_t count : {3000, 2000, 1000})
    {
        ParticleSystem& system = MakeTestParticleSystem("batched");
        system.GetInitialModule().m_MaxNumParticles = 5000;
        SpawnTestParticles(system, count, 0.0f);
        BatchInstanceData entry;
        entry.renderer = &RendererOf(system);
        entries.push_back(entry);
    }
    ChannelBindings channels;
    ParticleSystemRenderer::RenderMultiple(entries.data(), entries.size(), channels);
    EXPECT_EQ(device.QuadChunks(), (std::vector<unsigned>{4 * 5000, 4 * 1000}));
}

// A chunk closes before the particle that would pass a limit. In the first row an eleventh copy
// would need 33000 indices; in the second, a twenty-second would need 66000 vertices. A mesh too
// big for the limits gets a chunk to itself, so the split still moves forward.
TEST_F(ParticleSystemTest, MeshChunksEndBeforeEitherLimit)
{
    struct Row
    {
        const char* what;
        uint32_t vertices, indices;
        size_t particles;
        std::vector<size_t> chunks;
    } rows[] = {
        {"indices bind: 10 x 3000 <= 31999", 3000, 3000, 25, {10, 10, 5}},
        {"vertices bind: 21 x 3000 <= 65535", 3000, 300, 25, {21, 4}},
        {"one particle over both still takes a chunk", 70000, 40000, 2, {1, 1}},
        {"none", 3, 3, 0, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const std::vector<uint32_t> vertices(row.particles, row.vertices), indices(row.particles, row.indices);
        DynamicArray<size_t> chunks(kMemTempAlloc);
        SplitMeshChunks(vertices.data(), indices.data(), row.particles, chunks);
        EXPECT_EQ(std::vector<size_t>(chunks.begin(), chunks.end()), row.chunks);
    }
    // The mesh choice spreads seeds over the usable meshes.
    int counts[3] = {};
    for (uint32_t seed = 0; seed < 3000; ++seed)
        ++counts[PickParticleMesh(seed * 2654435761u, 3)];
    for (int count : counts)
        EXPECT_NEAR(count, 1000, 100);
    EXPECT_EQ(PickParticleMesh(12345, 1), 0);
}

// Draws two particles with a three-vertex mesh and reads back what reached the vertex buffer: a
// scaled, shifted and tinted copy for each particle, with its indices moved along to match.
TEST_F(ParticleSystemTest, MeshModeCopiesTheMeshPerParticleAndFollowsItsIndexChanges)
{
    ScopedNullDevice device;
    ParticleSystem& system = MakeTestParticleSystem("debris");
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.m_RenderMode = ParticleRenderMode::Mesh;
    Mesh* mesh = NewTestTriangleMesh(1.0f);
    renderer.m_Meshes[0] = PPtr<Mesh>(mesh);
    ParticleBuffer& buffer = system.GetParticles();
    SpawnTestParticles(system, 2, 0.0f);
    for (size_t i = 0; i < 2; ++i)
    {
        buffer.position[i] = Vector3f(10.0f * float(i), 0, 0);
        buffer.rotation[i] = 0.0f;
        buffer.size[i] = 2.0f;
        buffer.color[i] = Color32(100, 200, 50, 255);
    }
    struct PlainVertex
    {
        Vector3f position;
        Color32 color;
        float uv[2];
    };
    // The recorded bytes are read back as this struct, so its size must match the layout drawn: 12
    // for the position, 4 for the colour and 8 for the uv.
    static_assert(sizeof(PlainVertex) == 24);
    ChannelBindings channels; // the pass reads no normals: the plain layout
    renderer.Render(0, channels);
    auto* vbo = static_cast<RecordingNullDynamicVBO*>(device.Get().GetDynamicVBO());
    const std::vector<PlainVertex> vertices = vbo->GetDrawnVerticesAs<PlainVertex>();
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_TRUE(buffer.GetUsesAxisOfRotation()); // switched on for mesh mode
    // Mesh corner (-1, -1, 0) times size 2, with particle 0 at the origin. Vertex 5 is the last
    // corner of the second copy, which is shifted by 10 along x.
    EXPECT_TRUE(CloseTo(vertices[0].position, Vector3f(-2, -2, 0)));
    EXPECT_TRUE(CloseTo(vertices[5].position, Vector3f(10, 2, 0)));
    // White mesh colour: (particle x 256) / 256.
    EXPECT_EQ(vertices[4].color.AsUInt32(), Color32(100, 200, 50, 255).AsUInt32());
    // The second copy's indices start at 3, after the three vertices of the first.
    EXPECT_EQ(vbo->GetDrawnIndices(), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));

    // New triangle order: the cached list is rebuilt.
    const int32_t flipped[3] = {0, 2, 1};
    // The mesh object and its counts stay the same, so a cache that looked only at those would go
    // on drawing the old order.
    mesh->SetTriangles(flipped, 3, 0, 0);
    renderer.Render(0, channels);
    EXPECT_EQ(vbo->GetDrawnIndices(), (std::vector<uint16_t>{0, 2, 1, 3, 5, 4}));
}
