/*
 * Turns simulated particles into vertices and draws them, as quads or as copies of meshes.
 * RenderMultiple first waits for the simulation jobs, then groups neighbouring quad renderers
 * whose particles fit one vertex chunk; RenderBatch locks that chunk and has Render fill it piece
 * by piece. Render gathers child particles when there are any, sorts, computes colours and sizes,
 * then hands over to the quad writer or to RenderMeshes. Quads are written in view space and drawn
 * with identity matrices, while mesh vertices stay in the particles' space and are drawn with the
 * real ones.
 */
#include "Runtime/Particles/ParticleSystemGeometry.h"

#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleRandom.h"

#include "Runtime/Renderers/BatchCollector.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/ConversionHelpers.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Added to a particle's seed for its mesh choice.
constexpr uint32_t kParticleRandomMesh = 3159510623u;
constexpr float kHalfSqrt2 = 0.70710677f;

Vector3f RotateOnly(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

Vector3f NormalizeOr(const Vector3f& v, const Vector3f& fallback)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : fallback;
}

// The two results can fail separately: another renderer type leaves out null, while a particle
// renderer without a game object or system fills out and returns null. Callers test both.
ParticleSystem* SystemOf(BaseRenderer& renderer, ParticleSystemRenderer*& out)
{
    out = dynamic_cast<ParticleSystemRenderer*>(&renderer);
    Kelto::GameObject* gameObject = out ? out->GetGameObjectPtr() : nullptr;
    return gameObject ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

size_t HierarchyTotal(ParticleSystem* system)
{
    size_t total = 0;
    if (system)
        ParticleSystemRenderer::CountParticlesInHierarchy(total, *system, true);
    return total;
}

// The sheet corners of frame value f: (left, top, right, bottom) of frame I
// and of frame I + 1, and the blend between them.
struct SheetCorners
{
    float u0, v0, u1, v1; // current frame: left, bottom, right, top
    float nu0, nv0, nu1, nv1;
    float blend;
};

// Frames count from the top left, row by row. Four columns, two rows and f = 0.3 give h = 2.4:
// frame 2 at left 0.5, bottom 0.5, blended 0.4 towards frame 3. After the last frame, 7, the next
// is 8 with bottom -0.5, which matches frame 0 on a texture that repeats.
SheetCorners SheetFor(const ParticleQuadSetup& setup, float f)
{
    const int32_t columns = std::max(setup.columns, 1), rows = std::max(setup.rows, 1);
    const float uSize = 1.0f / float(columns), vSize = 1.0f / float(rows);
    const float h = float(columns * rows) * f;
    const float whole = std::floor(h);
    const int32_t frame = int32_t(whole);
    SheetCorners corners;
    corners.blend = h - whole;
    const auto place = [&](int32_t index, float& left, float& bottom) {
        left = uSize * float(index % columns);
        bottom = 1.0f - vSize - vSize * float(index / columns);
    };
    place(frame, corners.u0, corners.v0);
    place(frame + 1, corners.nu0, corners.nv0);
    corners.u1 = corners.u0 + uSize;
    corners.v1 = corners.v0 + vSize;
    corners.nu1 = corners.nu0 + uSize;
    corners.nv1 = corners.nv0 + vSize;
    return corners;
}

// One mesh turned into the vertex layout's source arrays, with its 16-bit
// triangle list.
struct MeshSource
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Color32> colors;
    std::vector<Vector2f> uvs;
    const std::vector<uint16_t>* indices = nullptr;
};

// Every array gets one entry per vertex even when the mesh lacks the channel, so the vertex loop
// needs no tests: missing normals and tangents are zero, and missing colours are white, which
// leaves the particle colour unchanged.
void ReadMesh(const Mesh& mesh, MeshSource& out)
{
    const uint32_t n = mesh.GetVertexCount();
    out.positions.assign(n, kVector3fZero);
    out.normals.assign(n, kVector3fZero);
    out.tangents.assign(n, Vector4f(0, 0, 0, 0));
    out.colors.assign(n, Color32(255, 255, 255, 255));
    out.uvs.assign(n, Vector2f(0, 0));
    if (n == 0)
        return;
    mesh.GetVertices(out.positions.data());
    const VertexData& data = mesh.GetVertexData();
    if (data.HasChannel(kShaderChannelNormal))
        data.ReadChannelAsFloats(kShaderChannelNormal, 3, &out.normals[0].x);
    if (data.HasChannel(kShaderChannelTangent))
        data.ReadChannelAsFloats(kShaderChannelTangent, 4, &out.tangents[0].x);
    if (data.HasChannel(kShaderChannelColor))
    {
        std::vector<ColorRGBA> colors(n);
        mesh.GetColors(colors.data());
        for (uint32_t i = 0; i < n; ++i)
            ConvertColorToColor32(colors[i], out.colors[i]);
    }
    if (data.HasChannel(kShaderChannelTexCoord0))
        mesh.GetUv(0, out.uvs.data());
}

// Quads are written in view space: drawn with identity view and world
// matrices (the loop set the renderer's own), both put back after.
void DrawInViewSpace(GfxDevice& device, DynamicVBO& vbo, const ChannelBindings& channels, const Matrix4x4f& view)
{
    const Matrix4x4f world = device.GetWorldMatrix();
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
    vbo.DrawChunk(channels);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
}

uint8_t TintChannel(uint8_t particle, uint8_t mesh)
{
    // The + 1 makes 255 neutral: particle 200 with mesh 255 stays 200, with 128 gives 200 * 129 /
    // 256 = 100, with 0 gives 0.
    return uint8_t((uint32_t(particle) * (uint32_t(mesh) + 1)) / 256);
}
} // namespace

ParticleQuadSetup MakeQuadSetup(const ParticleSystemRenderer& renderer, ParticleSystem& system,
                                const Matrix4x4f& view, const Matrix4x4f& local)
{
    ParticleQuadSetup setup;
    setup.mode = renderer.m_RenderMode;
    setup.view = view;
    setup.viewLocal = view * local;
    // The position is cleared before inverting, because viewToWorld turns normals and must not
    // move them.
    Matrix4x4f rotation = view;
    rotation.SetPosition(kVector3fZero);
    InvertMatrix4x4Affine(rotation, setup.viewToWorld);
    setup.velocityScale = renderer.m_VelocityScale;
    setup.lengthScale = renderer.m_LengthScale;
    if (const RenderManager* manager = GetRenderManagerPtr())
    {
        if (Camera* camera = manager->GetCurrentCamera())
        {
            const float width = camera->GetFarPlaneWidth();
            // The limit is a share of the view's width. For a perspective camera it becomes a
            // width per unit of depth: share 0.5, far width 200 and far distance 100 give 1, so a
            // particle at depth 10 is at most 10 in size. The orthographic limit is the same at
            // every depth.
            setup.sizeLimit = renderer.m_MaxParticleSize * width;
            if (!camera->GetOrthographic())
            {
                setup.limitGrowsWithDepth = true;
                setup.sizeLimit /= std::max(camera->GetFar(), 0.00001f);
            }
            setup.cameraVelocity = RotateOnly(view, camera->GetVelocity()) * renderer.m_CameraVelocityScale;
        }
    }
    if (system.GetTextureSheetModule().m_Enabled)
    {
        setup.sheet = true;
        const auto tiles = GetTiles(system.GetTextureSheetModule());
        setup.columns = tiles.first;
        setup.rows = tiles.second;
    }
    if (setup.mode == ParticleRenderMode::HorizontalBillboard)
    {
        setup.axis1 = RotateOnly(view, Vector3f(-1, 0, 0));
        setup.axis2 = RotateOnly(view, Vector3f(0, 0, 1));
    }
    else if (setup.mode == ParticleRenderMode::VerticalBillboard)
    {
        const float m02 = view.Get(0, 2), m22 = view.Get(2, 2);
        const float length = std::sqrt(m02 * m02 + m22 * m22);
        // A horizontal axis at right angles to (m02, 0, m22). When both are near zero there is no
        // such direction: the axis becomes zero and the quads collapse to lines.
        const Vector3f a1 = length > 0.00001f ? Vector3f(m22, 0, -m02) / length : kVector3fZero;
        setup.axis1 = RotateOnly(view, a1);
        setup.axis2 = RotateOnly(view, Vector3f(0, 1, 0));
    }
    // m_NormalDirection swings the normals: 0 gives theta 0 and normals pointing out through the
    // corners, 1 gives a quarter turn and one normal for the whole quad, square to its plane.
    const float theta = renderer.m_NormalDirection * 1.5707964f;
    const bool facing = setup.mode == ParticleRenderMode::Billboard || setup.mode == ParticleRenderMode::Stretched;
    const Vector3f planeView = facing ? Vector3f(0, 0, 1) : NormalizeOr(Cross(setup.axis1, setup.axis2), kVector3fZero);
    setup.planeNormal = RotateOnly(setup.viewToWorld, planeView) * std::sin(theta);
    // Billboard corner directions have length sqrt(2), those of the other quad modes length 1; the
    // factor brings them to the same length.
    setup.cornerShare = std::cos(theta) * (setup.mode == ParticleRenderMode::Billboard ? kHalfSqrt2 : 1.0f);
    return setup;
}

// Writes four vertices per particle to out, starting at out[0] for particle first, so out needs
// room for 4 * (end - first). Positions are in view space, normals in world space.
void WriteParticleQuads(const ParticleQuadSetup& setup, const ParticleBuffer& buffer,
                        const ParticleRenderArrays& arrays, size_t first, size_t end, ParticleQuadVertex* out)
{
    const float quarter = 0.78539819f;
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f c = setup.viewLocal.MultiplyPoint3(buffer.position[i]);
        float limit = setup.sizeLimit;
        if (setup.limitGrowsWithDepth)
            limit *= -c.z;
        const float a = 0.5f * std::min(limit, arrays.sizes[i]);
        const float r = buffer.rotation[i];
        Vector3f corners[4];     // positions
        Vector3f directions[4];  // offset directions in view space, for the normals
        switch (setup.mode)
        {
        case ParticleRenderMode::Stretched:
        {
            const Vector3f velocity =
                RotateOnly(setup.view, buffer.velocity[i] + buffer.animatedVelocity[i]) - setup.cameraVelocity;
            const float speedSquared = SqrMagnitude(velocity);
            Vector3f tail = c, w(1, 0, 0);
            if (speedSquared > 0.00001f)
            {
                const float speed = std::sqrt(speedSquared);
                tail = c - velocity * (setup.velocityScale + setup.lengthScale * arrays.sizes[i] / speed);
                // The eye is the origin, so the cross product is square to the plane through the
                // eye and the streak, and its x and y give the width direction on screen. Centre
                // (0, 0, -10) and tail (-2, 0, -10) give w = (0, -1, 0). A particle almost at rest
                // keeps tail = c and its quad has no area.
                const Vector3f cross = Cross(tail, c);
                w = NormalizeOr(Vector3f(cross.x, cross.y, 0), Vector3f(1, 0, 0));
            }
            corners[0] = c + w * a;
            corners[1] = tail + w * a;
            corners[2] = tail - w * a;
            corners[3] = c - w * a;
            directions[0] = directions[1] = w;
            directions[2] = directions[3] = -w;
            break;
        }
        case ParticleRenderMode::HorizontalBillboard:
        case ParticleRenderMode::VerticalBillboard:
        {
            // The quarter turn lines the quad's sides up with the two axes at rotation 0. These
            // directions have length 1, so corners lie at distance a, where a facing billboard's
            // lie at a * sqrt(2).
            const float s = std::sin(r + quarter), k = std::cos(r + quarter);
            const Vector3f r1 = setup.axis2 * s + setup.axis1 * k;
            const Vector3f r2 = setup.axis2 * k - setup.axis1 * s;
            directions[0] = r1;
            directions[1] = r2;
            directions[2] = -r1;
            directions[3] = -r2;
            for (int v = 0; v < 4; ++v)
                corners[v] = c + directions[v] * a;
            break;
        }
        default:
        {
            const float s = std::sin(r), k = std::cos(r);
            // At r = 0 the corners are (-1, 1), (1, 1), (1, -1) and (-1, -1): top left, top right,
            // bottom right, bottom left, the order the uv tables below follow.
            const Vector3f d0(s - k, s + k, 0), d1(s + k, k - s, 0);
            directions[0] = d0;
            directions[1] = d1;
            directions[2] = -d0;
            directions[3] = -d1;
            for (int v = 0; v < 4; ++v)
                corners[v] = c + directions[v] * a;
            break;
        }
        }
        const float f = setup.sheet && arrays.hasFrames ? arrays.frames[i] : 0.0f;
        SheetCorners sheet = SheetFor(setup, f);
        if (!setup.sheet)
        {
            // The unit square, repeated as the next frame.
            sheet.nu0 = sheet.u0;
            sheet.nv0 = sheet.v0;
            sheet.nu1 = sheet.u1;
            sheet.nv1 = sheet.v1;
            sheet.blend = 0.0f;
        }
        const float uv[4][2] = {{sheet.u0, sheet.v1}, {sheet.u1, sheet.v1}, {sheet.u1, sheet.v0}, {sheet.u0, sheet.v0}};
        const float next[4][2] = {
            {sheet.nu0, sheet.nv1}, {sheet.nu1, sheet.nv1}, {sheet.nu1, sheet.nv0}, {sheet.nu0, sheet.nv0}};
        for (int v = 0; v < 4; ++v)
        {
            ParticleQuadVertex& vertex = out[(i - first) * 4 + size_t(v)];
            vertex.position = corners[v];
            // The two parts are at right angles and weighted by sine and cosine, so the sum has
            // unit length without normalizing, provided the view matrix has no scale.
            vertex.normal = setup.planeNormal + RotateOnly(setup.viewToWorld, directions[v]) * setup.cornerShare;
            vertex.color = arrays.colors[i];
            vertex.uv[0] = uv[v][0];
            vertex.uv[1] = uv[v][1];
            // The tangent slot carries no tangent: x and y are the next frame's uv and z is the
            // blend, for a shader that mixes two frames.
            vertex.tangent = Vector4f(next[v][0], next[v][1], sheet.blend, 0);
        }
    }
}

// Greedy runs in particle order. Were the vertex limit 100, particles of 60, 30 and 20 vertices
// would give chunks of 2 and 1. A chunk takes its first particle untested, so the walk always
// advances, and one mesh above a limit gets a chunk to itself.
void SplitMeshChunks(const uint32_t* vertexCounts, const uint32_t* indexCounts, size_t particles,
                     DynamicArray<size_t>& chunkSizes)
{
    chunkSizes.clear();
    size_t start = 0;
    while (start < particles)
    {
        uint32_t vertices = vertexCounts[start], indices = indexCounts[start];
        size_t end = start + 1;
        while (end < particles && vertices + vertexCounts[end] <= kMaxMeshChunkVertices &&
               indices + indexCounts[end] <= kMaxMeshChunkIndices)
        {
            vertices += vertexCounts[end];
            indices += indexCounts[end];
            ++end;
        }
        chunkSizes.push_back(end - start);
        start = end;
    }
}

// Depends on the seed alone, so a particle keeps its mesh when sorting moves it, as long as usable
// is unchanged. With three meshes r = 0.7 falls in [0.667, 1] and picks 2. A value on a border,
// such as 0.5 with two meshes, goes to the lower one.
int32_t PickParticleMesh(uint32_t randomSeed, int32_t usable)
{
    const float r = ParticleRandom::FirstFloat(randomSeed + kParticleRandomMesh);
    for (int32_t j = 0; j < usable; ++j)
        if (float(j) / float(usable) <= r && r <= float(j + 1) / float(usable))
            return j;
    return 0;
}

// --- Drawing.

const std::vector<uint16_t>* ParticleSystemRenderer::GetMeshIndices(int slot)
{
    Mesh* mesh = m_Meshes[slot].Dereference();
    MeshIndexCache& cache = m_MeshIndexCache[slot];
    if (!mesh)
    {
        cache = MeshIndexCache();
        return nullptr;
    }
    // Rebuilt whenever the mesh's index data changed since the last build.
    const Mesh::IndexContainer& source = mesh->GetIndexBuffer();
    if (cache.meshID != mesh->GetInstanceID() || cache.source != source)
    {
        cache.meshID = mesh->GetInstanceID();
        cache.source = source;
        std::vector<int32_t> triangles;
        mesh->GetTriangles(triangles);
        cache.indices.clear();
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            // The cache holds 16-bit indices. A triangle reaching past 65535 is dropped whole,
            // since a cast would wrap 65536 to 0 and tie it to a wrong vertex.
            if (triangles[t] > 65535 || triangles[t + 1] > 65535 || triangles[t + 2] > 65535)
                continue;
            for (size_t k = 0; k < 3; ++k)
                cache.indices.push_back(uint16_t(triangles[t + k]));
        }
    }
    return &cache.indices;
}

// Copies one mesh per particle into shared vertex and index chunks, transformed on the CPU, so
// particles of different meshes can share a draw. The counts gathered first decide the chunk
// sizes; each chunk is then filled, released and drawn before the next is locked.
void ParticleSystemRenderer::RenderMeshes(ParticleSystem&, const ParticleBuffer& buffer,
                                          const ParticleRenderArrays& arrays, const ChannelBindings& channels,
                                          const Matrix4x4f& view, const Matrix4x4f& local)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    DynamicVBO* vbo = device ? device->GetDynamicVBO() : nullptr;
    if (!vbo)
        return;
    MeshSource sources[kMaxMeshes];
    int32_t usable = 0;
    // The scan ends at the first slot without a usable mesh, so the picks 0 to usable - 1 never
    // hit a gap; meshes behind an empty slot are not drawn.
    for (; usable < kMaxMeshes; ++usable)
    {
        Mesh* mesh = m_Meshes[usable].Dereference();
        const std::vector<uint16_t>* indices = GetMeshIndices(usable);
        if (!mesh || mesh->GetVertexCount() == 0 || !indices || indices->empty())
            break;
        ReadMesh(*mesh, sources[usable]);
        sources[usable].indices = indices;
    }
    if (usable == 0)
        return;

    const size_t count = buffer.GetParticleCount();
    DynamicArray<int32_t> picks(kMemParticles);
    DynamicArray<uint32_t> vertexCounts(kMemParticles), indexCounts(kMemParticles);
    if (!picks.resize_uninitialized(count) || !vertexCounts.resize_uninitialized(count) ||
        !indexCounts.resize_uninitialized(count))
        return;
    for (size_t i = 0; i < count; ++i)
    {
        picks[i] = PickParticleMesh(buffer.randomSeed[i], usable);
        vertexCounts[i] = uint32_t(sources[picks[i]].positions.size());
        indexCounts[i] = uint32_t(sources[picks[i]].indices->size());
    }
    DynamicArray<size_t> chunks(kMemParticles);
    SplitMeshChunks(vertexCounts.data(), indexCounts.data(), count, chunks);

    // Tangents need normals; the pass says which it reads.
    const bool tangents = (channels.sourceMask >> kShaderChannelTangent) & 1;
    const bool normals = tangents || ((channels.sourceMask >> kShaderChannelNormal) & 1);
    // The loop below must write exactly the channels in this mask: position, normal, colour, uv,
    // tangent, with 3, 3, 1, 2 and 4 floats. A missing or extra write would shift every later
    // vertex.
    uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    if (normals)
        mask |= 1u << kShaderChannelNormal;
    if (tangents)
        mask |= 1u << kShaderChannelTangent;

    size_t first = 0;
    for (size_t chunk : chunks)
    {
        uint32_t chunkVertices = 0, chunkIndices = 0;
        for (size_t i = first; i < first + chunk; ++i)
        {
            chunkVertices += vertexCounts[i];
            chunkIndices += indexCounts[i];
        }
        void* vertexData = nullptr;
        uint16_t* indexData = nullptr;
        if (!vbo->GetChunk(mask, chunkVertices, chunkIndices, DynamicVBO::kDrawIndexedTriangles, &vertexData,
                           &indexData) ||
            !vertexData || !indexData)
            return;
        float* out = static_cast<float*>(vertexData);
        // The first vertex of the current particle within the chunk. After a mesh of 24 vertices
        // base is 24, so index 5 of the next becomes 29. Indices are 16-bit, so the chunk's vertex
        // limit must keep them in range.
        uint16_t base = 0;
        for (size_t i = first; i < first + chunk; ++i)
        {
            const MeshSource& source = sources[picks[i]];
            const Vector3f axis = NormalizeOr(buffer.GetUsesAxisOfRotation() ? buffer.axisOfRotation[i]
                                                                              : Vector3f(0, 1, 0),
                                              Vector3f(0, 1, 0));
            // A unit quaternion takes the sine and cosine of half the angle, and its axis must
            // have length 1, hence the normalizing above; a zero axis falls back to y.
            const float half = 0.5f * buffer.rotation[i];
            const Quaternionf q(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half),
                                std::cos(half));
            Matrix4x4f m;
            const float size = arrays.sizes[i];
            m.SetTRS(buffer.position[i], q, Vector3f(size, size, size));
            // Normals and tangents use the turn alone. Size is uniform, so no inverse transpose is
            // needed and their lengths are kept.
            Matrix4x4f turn;
            QuaternionToMatrix4x4(q, turn);
            const Color32 particle = arrays.colors[i];
            for (size_t v = 0; v < source.positions.size(); ++v)
            {
                const Vector3f p = m.MultiplyPoint3(source.positions[v]);
                *out++ = p.x;
                *out++ = p.y;
                *out++ = p.z;
                if (normals)
                {
                    const Vector3f n = turn.MultiplyVector3(source.normals[v]);
                    *out++ = n.x;
                    *out++ = n.y;
                    *out++ = n.z;
                }
                const Color32 tint = source.colors[v];
                const Color32 color(TintChannel(particle.r, tint.r), TintChannel(particle.g, tint.g),
                                    TintChannel(particle.b, tint.b), TintChannel(particle.a, tint.a));
                // The four colour bytes fill one float slot; they are copied bit for bit, as a
                // float conversion would change them.
                std::memcpy(out++, &color, sizeof(color));
                *out++ = source.uvs[v].x;
                *out++ = source.uvs[v].y;
                if (tangents)
                {
                    // w is the sign of the bitangent, not a direction, so it is copied unturned.
                    const Vector4f& t = source.tangents[v];
                    const Vector3f d = turn.MultiplyVector3(Vector3f(t.x, t.y, t.z));
                    *out++ = d.x;
                    *out++ = d.y;
                    *out++ = d.z;
                    *out++ = t.w;
                }
            }
            for (uint16_t index : *source.indices)
                *indexData++ = uint16_t(index + base);
            base = uint16_t(base + source.positions.size());
        }
        vbo->ReleaseChunk(chunkVertices, chunkIndices);
        device->SetViewMatrix(view);
        device->SetWorldMatrix(local);
        vbo->DrawChunk(channels);
        first += chunk;
    }
}

// Has two ways out for quads: with destination set it only writes into the batch's locked chunk
// and the caller draws; with null it locks and draws chunks of its own. Meshes are drawn here
// either way. total is the particle count of the system with its children.
void ParticleSystemRenderer::Render(ParticleSystem& system, ParticleSystemRenderer& renderer,
                                    const ChannelBindings& channels, ParticleQuadVertex* destination, size_t total)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return;
    const Matrix4x4f view = device->GetViewMatrix();
    const bool meshes = renderer.m_RenderMode == ParticleRenderMode::Mesh;
    // More particles than the system's own means children have some: all are then copied into one
    // temporary buffer, so that they are sorted together.
    const bool gather = total > system.GetParticleCount();
    ParticleBuffer gathered(kMemTempAlloc);
    ParticleBuffer* buffer = &system.GetParticles();
    if (meshes)
        EnableAxisOfRotationInHierarchy(system, true);
    if (gather)
    {
        if (meshes)
            gathered.SetUsesAxisOfRotation();
        if (!gathered.Resize(total))
            return;
        buffer = &gathered;
    }
    const size_t count = buffer->GetParticleCount();
    if (count == 0)
        return;
    Matrix4x4f local = Matrix4x4f::Identity();
    Kelto::GameObject* gameObject = system.GetGameObjectPtr();
    // Gathered particles come from systems that may have different transforms and can share no
    // local matrix, so they are drawn with identity; a single local-space system gets its
    // transform, without scale.
    if (system.GetSettings().localSpace && !gather && gameObject && gameObject->GetTransform())
        local = gameObject->GetTransform()->GetLocalToWorldMatrixNoScale();

    ParticleRenderArrays arrays;
    if (!arrays.colors.resize_uninitialized(count) || !arrays.sizes.resize_uninitialized(count))
        return;
    if (gather)
    {
        size_t offset = 0;
        GatherParticlesInHierarchy(offset, gathered, arrays, system, true, meshes);
        // The render arrays are filled already and must be reordered along with the particles.
        SortParticles(view, gathered, renderer.m_SortMode, &arrays);
    }
    else
    {
        // Here sorting comes first, so the arrays are computed in the final order and none needs
        // reordering.
        SortParticles(view * local, *buffer, renderer.m_SortMode, nullptr);
        ParticleSystem::ComputeRenderArrays(system, *buffer, arrays, 0, count);
    }

    if (meshes)
    {
        renderer.RenderMeshes(system, *buffer, arrays, channels, view, local);
        device->SetViewMatrix(view);
        return;
    }
    const ParticleQuadSetup setup = MakeQuadSetup(renderer, system, view, local);
    if (destination)
    {
        WriteParticleQuads(setup, *buffer, arrays, 0, count, destination);
        return;
    }
    DynamicVBO* vbo = device->GetDynamicVBO();
    if (!vbo)
        return;
    for (size_t first = 0; first < count; first += kMaxParticlesPerChunk)
    {
        const size_t n = std::min(kMaxParticlesPerChunk, count - first);
        void* vertexData = nullptr;
        uint16_t* indexData = nullptr;
        // A refused lock ends the drawing of what is left.
        if (!vbo->GetChunk(kParticleQuadChannels, uint32_t(4 * n), 0, DynamicVBO::kDrawQuads, &vertexData,
                           &indexData) ||
            !vertexData)
            return;
        WriteParticleQuads(setup, *buffer, arrays, first, first + n, static_cast<ParticleQuadVertex*>(vertexData));
        vbo->ReleaseChunk(uint32_t(4 * n), 0);
        DrawInViewSpace(*device, *vbo, channels, view);
    }
}

// A single draw goes through the batch path as a batch of one, which gives it the same wait for
// the jobs.
void ParticleSystemRenderer::Render(int, const ChannelBindings& channels)
{
    BatchInstanceData item;
    item.renderer = this;
    RenderMultiple(&item, 1, channels);
}

void ParticleSystemRenderer::RenderMultiple(BatchInstanceData* entries, size_t count, const ChannelBindings& channels)
{
    ParticleSystem::SyncJobs();
    size_t start = 0, pending = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer* renderer = nullptr;
        ParticleSystem* system = SystemOf(*entries[i].renderer, renderer);
        const size_t total = HierarchyTotal(system);
        if (renderer && renderer->m_RenderMode == ParticleRenderMode::Mesh)
        {
            // Meshes never join a batch's quads: the batch so far, then these.
            if (pending != 0)
                RenderBatch(entries + start, i - start, pending, channels);
            if (system && total != 0)
                Render(*system, *renderer, channels, nullptr, total);
            start = i + 1;
            pending = 0;
            continue;
        }
        // Were the limit 100, entries of 60, 30 and 50 particles would give a batch of 90 and a
        // new one starting with 50; a sum of exactly 100 still fits.
        if (pending + total < kMaxParticlesPerChunk + 1)
        {
            pending += total;
            continue;
        }
        if (i > start)
        {
            RenderBatch(entries + start, i - start, pending, channels);
            start = i;
            pending = 0;
            // i is above start here, so the unsigned step back cannot wrap.
            --i; // this entry again, in a new batch
            continue;
        }
        // One entry over the limit by itself: RenderBatch locks nothing and Render splits it into
        // chunks.
        RenderBatch(entries + i, 1, total, channels);
        start = i + 1;
        pending = 0;
    }
    if (pending != 0)
        RenderBatch(entries + start, count - start, pending, channels);
}

// total must be the sum of the entries' hierarchy counts, because it sizes the chunk that they
// fill one after another.
void ParticleSystemRenderer::RenderBatch(BatchInstanceData* entries, size_t count, size_t total,
                                         const ChannelBindings& channels)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    DynamicVBO* vbo = device ? device->GetDynamicVBO() : nullptr;
    if (!vbo)
        return;
    const Matrix4x4f view = device->GetViewMatrix();
    ParticleQuadVertex* destination = nullptr;
    if (total <= kMaxParticlesPerChunk)
    {
        void* vertexData = nullptr;
        uint16_t* indexData = nullptr;
        if (!vbo->GetChunk(kParticleQuadChannels, uint32_t(4 * total), 0, DynamicVBO::kDrawQuads, &vertexData,
                           &indexData) ||
            !vertexData)
            return;
        destination = static_cast<ParticleQuadVertex*>(vertexData);
    }
    size_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer* renderer = nullptr;
        ParticleSystem* system = SystemOf(*entries[i].renderer, renderer);
        const size_t n = HierarchyTotal(system);
        if (!system || !renderer || n == 0)
            continue;
        // Without a locked buffer (too many particles) each draws itself.
        Render(*system, *renderer, channels, destination ? destination + 4 * written : nullptr, n);
        written += n;
    }
    if (!destination)
        return;
    vbo->ReleaseChunk(uint32_t(4 * written), 0);
    DrawInViewSpace(*device, *vbo, channels, view);
    // Two triangles and four vertices per particle; a lone entry saved no draw call and is not
    // counted.
    if (count >= 2)
        device->AddBatchingStats(int(2 * written), int(4 * written), 1);
}

// Must agree with RenderMultiple, which draws mesh entries by themselves.
bool ParticleSystemRenderer::CanBatch(const BaseRenderer& renderer)
{
    const auto* particles = dynamic_cast<const ParticleSystemRenderer*>(&renderer);
    return particles && particles->m_RenderMode != ParticleRenderMode::Mesh;
}

void ParticleSystemRenderer::InitializeClass()
{
    SetBatchRoutine(kBatchParticleSystemRenderer,
                    [](BatchInstanceData* items, size_t count, const ChannelBindings& channels) {
                        RenderMultiple(items, count, channels);
                    },
                    &CanBatch);
}

void ParticleSystemRenderer::CleanupClass()
{
    SetBatchRoutine(kBatchParticleSystemRenderer, nullptr, nullptr);
}
