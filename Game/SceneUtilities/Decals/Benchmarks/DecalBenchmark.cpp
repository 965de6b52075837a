// DecalProjector::Build laying a turned 1 x 1 decal onto a 20,000-triangle
// grid, against the same projection, clipping, piece building, merge into
// the projector's space and weld and push written in plain C++ over
// std::vector (the peer reads the target's arrays once, outside the timing;
// ours reads them through the mesh API on every Build, as the game does).
// Both run on the engine's classes on a null graphics device.
#include "Game/GameImage.h"
#include "Game/SceneUtilities/Decals/DecalProjector.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/Tests/NullDeviceStartup.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/GcAllocator.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace DecalBench
{
using namespace Aotrun;
using Game::DecalProjector;
using KeltoEngine::GameObject;
using KeltoEngine::Matrix4x4;
using KeltoEngine::Mesh;
using KeltoEngine::Quaternion;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using KeltoEngine::Vector4;

constexpr int kCells = 100; // 100 x 100 quads: 20,000 triangles over 10 x 10 units

// --- The peer: plain C++ over std::vector.

struct V3
{
    float x, y, z;
};
struct V4
{
    float x, y, z, w;
};
struct V2
{
    float x, y;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V4 operator+(V4 a, V4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline V4 operator-(V4 a, V4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline V4 operator*(V4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Normalized(V3 v)
{
    const float m = std::sqrt(Dot(v, v));
    // A vector no longer than 1e-5 becomes zero instead of being divided by almost nothing. Clip
    // relies on that zero to recognise an edge without a direction.
    return m > 1e-5f ? v * (1.0f / m) : V3{0, 0, 0};
}
inline V4 Normalized(V4 v)
{
    const float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    return m > 1e-5f ? v * (1.0f / m) : V4{0, 0, 0, 0};
}

// A polygon corner on its way through the clipping, still in the target's space.
struct Corner
{
    V3 p, n;
    V4 t;
};

// Filled once by BuildScene and only read by PeerBuild, so reading the mesh stays out of the
// peer's time.
struct PeerInput
{
    std::vector<V3> positions, normals;
    std::vector<V4> tangents;
    std::vector<int32_t> triangles;
    float toBox[16]; // column-major, target space to projector space
    float normalMatrix[9]; // its inverse transpose, row-major 3 x 3
    V3 forward, centre; // projector's forward (turned only) and centre in target space
    float angleCos, push;
};

// Parallel arrays with one entry per vertex; triangles holds indices into them.
struct PeerOutput
{
    std::vector<V3> positions, normals;
    std::vector<V4> tangents;
    std::vector<V2> uv, uv2;
    std::vector<int32_t> triangles;
};

// One plane step into out; false when nothing is inside.
bool Clip(const std::vector<Corner>& in, V3 n, float w, std::vector<Corner>& out)
{
    // The result is built from scratch while in is still being read, so in and out must be
    // different vectors.
    out.clear();
    const size_t count = in.size();
    // Cutting a convex polygon with a plane adds at most one corner, so a triangle has at most 3 +
    // 6 = 9 after six planes, well within 16.
    bool outside[16];
    size_t outsideCount = 0;
    for (size_t i = 0; i < count; ++i)
        outsideCount += (outside[i] = Dot(in[i].p, n) + w < 0);
    if (outsideCount == count)
        return false;
    // Adds the point where the edge from outside corner o to inside corner i meets the plane. As
    // dir has unit length, d is the distance from o: with n = (0, 0, 1), w = 0, o at z = -1 and i
    // at z = 3, d is 1 and the point lies at z = 0.
    auto cross = [&](const Corner& o, const Corner& i) {
        const V3 dir = Normalized(i.p - o.p);
        if (dir.x == 0 && dir.y == 0 && dir.z == 0)
            return;
        const float d = -(Dot(n, o.p) + w) / Dot(n, dir);
        // Normal and tangent move by the distance d along the unit direction of their difference,
        // the same rule as in DecalFacet. PeerBuild gives all three corners one normal, so there
        // the difference is zero and the normal stays as it was.
        out.push_back({o.p + dir * d, o.n + Normalized(i.n - o.n) * d, o.t + Normalized(i.t - o.t) * d});
    };
    for (size_t i = 0; i < count; ++i)
    {
        // Each turn handles the edge from the previous corner to this one, and corner 0 follows
        // the last. With only corner 0 of a triangle inside, turn 0 adds the crossing from corner
        // 2 and corner 0 itself, turn 1 adds the crossing from corner 1, and turn 2 adds nothing.
        const size_t previous = i == 0 ? count - 1 : i - 1;
        if (!outside[i])
        {
            if (outside[previous])
                cross(in[previous], in[i]);
            out.push_back(in[i]);
        }
        else if (!outside[previous])
            cross(in[i], in[previous]);
    }
    return true;
}

void PeerBuild(const PeerInput& in, PeerOutput& out)
{
    // Replaces the vectors instead of clearing them, so each call pays for its own allocations.
    out = PeerOutput();
    V3 axes[3];
    float sizes[3];
    for (int k = 0; k < 3; ++k)
    {
        // In column-major order, elements k, k + 4 and k + 8 form row k, which maps target space
        // to box coordinate k. Its length is box units per target unit, so the reciprocal is the
        // box's size in target space: a row (0, 0, 2) gives the axis (0, 0, 1) and the size 0.5.
        const V3 row{in.toBox[k], in.toBox[k + 4], in.toBox[k + 8]};
        const float length = std::sqrt(Dot(row, row));
        axes[k] = row * (1.0f / length);
        sizes[k] = 1.0f / length;
    }
    const V3 c = in.centre;
    // The normals point into the box, and a point p is kept when Dot(n, p) + w is at least 0. For
    // size 1 and a centre at 3 along the axis, w is -2.5 for one plane and 3.5 for its opposite,
    // which keeps 2.5..3.5. The order of the planes can change which corner a polygon starts with,
    // and CheckAgreement compares vertices by index.
    const struct
    {
        V3 n;
        float w;
    } planes[6] = {
        {axes[2], sizes[2] * 0.5f - Dot(c, axes[2])},   {axes[2] * -1, sizes[2] * 0.5f + Dot(c, axes[2])},
        {axes[0] * -1, sizes[0] * 0.5f + Dot(c, axes[0])}, {axes[0], sizes[0] * 0.5f - Dot(c, axes[0])},
        {axes[1] * -1, sizes[1] * 0.5f + Dot(c, axes[1])}, {axes[1], sizes[1] * 0.5f - Dot(c, axes[1])},
    };
    const V3 back = in.forward * -1;
    std::vector<Corner> a, b;
    a.reserve(16);
    b.reserve(16);
    for (size_t k = 0; k + 2 < in.triangles.size(); k += 3)
    {
        const int32_t i0 = in.triangles[k], i1 = in.triangles[k + 1], i2 = in.triangles[k + 2];
        const V3 n = in.normals[size_t(i0)];
        // The first corner's normal stands for the whole triangle. In this scene it is (0, 0, -1),
        // as is back, so the product is 1 and the grid faces the projector. The negated test also
        // skips a triangle whose product is NaN.
        if (!(Dot(n, back) > in.angleCos))
            continue;
        a.clear();
        for (int32_t i : {i0, i1, i2})
        {
            const V4 t = in.tangents[size_t(i)];
            // The tangent's w is set to 0 at all three corners, so it is still 0 after clipping
            // and in the output.
            a.push_back({in.positions[size_t(i)], n, {t.x, t.y, t.z, 0}});
        }
        bool kept = true;
        for (const auto& plane : planes)
        {
            if (!Clip(a, plane.n, plane.w, b))
            {
                kept = false;
                break;
            }
            // The result becomes the input of the next plane, and the two buffers keep their
            // capacity from triangle to triangle.
            a.swap(b);
        }
        if (!kept)
            continue;
        // The polygon's fan, its corners placed in the projector's space
        // (the merge), and texture coordinates from the box axes.
        const int32_t first = int32_t(out.positions.size());
        for (size_t j = 0; j < a.size(); ++j)
        {
            const Corner& corner = a[j];
            const float* m = in.toBox;
            const V3 p = corner.p;
            // The divisor is 1 for the moves and turns that BuildScene sets up; it matters only
            // for a projective matrix.
            const float iw = 1.0f / (m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]);
            out.positions.push_back({(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) * iw,
                                     (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) * iw,
                                     (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) * iw});
            // The inverse transpose keeps normals perpendicular to their surface under uneven
            // scale. It can change their length, so turn normalises the result.
            const float* q = in.normalMatrix;
            auto turn = [q](V3 v) {
                return Normalized(V3{q[0] * v.x + q[1] * v.y + q[2] * v.z, q[3] * v.x + q[4] * v.y + q[5] * v.z,
                                     q[6] * v.x + q[7] * v.y + q[8] * v.z});
            };
            out.normals.push_back(turn(corner.n));
            const V3 t = turn(V3{corner.t.x, corner.t.y, corner.t.z});
            out.tangents.push_back({t.x, t.y, t.z, corner.t.w});
            const V3 r = p - c;
            // The offset from the centre, measured in box sizes and shifted by a half: the centre
            // maps to 0.5, and the two faces of the box to 0 and 1.
            const V2 uv{Dot(r, axes[0]) / sizes[0] + 0.5f, Dot(r, axes[1]) / sizes[1] + 0.5f};
            out.uv.push_back(uv);
            out.uv2.push_back(uv);
            // This corner has already been added, so size() is the index of the next one, which
            // later turns will add. With first = 0, a four-corner polygon gives 0, 1, 2 at j = 0
            // and 0, 2, 3 at j = 1.
            if (j + 2 < a.size())
                out.triangles.insert(out.triangles.end(), {first, int32_t(out.positions.size()),
                                                           int32_t(out.positions.size()) + 1});
        }
    }
    // Weld and push.
    const size_t count = out.positions.size();
    // Vertices are grouped, not merged, so their count and the triangle indices stay as they are.
    // A group is measured from its first vertex, not from neighbour to neighbour. Vertices already
    // pushed are claimed, so their moved positions cannot join a later group. The search takes
    // quadratic time in the number of vertices.
    std::vector<char> claimed(count, 0);
    std::vector<size_t> group;
    for (size_t i = 0; i < count; ++i)
    {
        if (claimed[i])
            continue;
        claimed[i] = 1;
        group.assign(1, i);
        for (size_t j = i + 1; j < count; ++j)
        {
            const V3 d = out.positions[j] - out.positions[i];
            if (!claimed[j] && std::sqrt(Dot(d, d)) < 0.001f)
            {
                group.push_back(j);
                claimed[j] = 1;
            }
        }
        V3 sum{0, 0, 0};
        for (size_t m : group)
            sum = sum + out.normals[m];
        // The whole group moves by one shared offset, so pieces that meet at a corner do not come
        // apart there. Normals that cancel out give a zero mean, and the group stays in place.
        const V3 mean = Normalized(sum * (1.0f / float(group.size())));
        for (size_t m : group)
            out.positions[m] = out.positions[m] + mean * in.push;
    }
}

// --- The scene.

struct Scene
{
    Ref<GameObject> target;
    Ref<DecalProjector> projector;
};

// Null until BuildScene has run; CheckAgreement and BM_DecalProjectorBuild use it without a test.
Scene* s_Scene = nullptr;
PeerInput s_Peer;

Ref<Mesh> GridMesh()
{
    // 100 cells need 101 vertices a side, 10,201 in all, which neighbouring quads share.
    const int32_t side = kCells + 1;
    Ref<Array<Vector3>> positions = Array<Vector3>::New(side * side);
    Ref<Array<Vector3>> normals = Array<Vector3>::New(side * side);
    Ref<Array<Vector4>> tangents = Array<Vector4>::New(side * side);
    Ref<Array<Vector2>> uv = Array<Vector2>::New(side * side);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
        {
            const int32_t i = y * side + x;
            // Runs from -5 to 5 in steps of 0.1 on both axes.
            positions[i] = Vector3(-5 + 10.0f * float(x) / kCells, -5 + 10.0f * float(y) / kCells, 0);
            normals[i] = Vector3(0, 0, -1);
            tangents[i] = Vector4(1, 0, 0, -1);
            uv[i] = Vector2(float(x) / kCells, float(y) / kCells);
        }
    Ref<Array<int32_t>> triangles = Array<int32_t>::New(kCells * kCells * 6);
    int32_t t = 0;
    for (int32_t y = 0; y < kCells; ++y)
        for (int32_t x = 0; x < kCells; ++x)
        {
            // With side = 101, the first cell has a = 0, b = 1, c = 101 and d = 102, giving the
            // triangles 0, 101, 102 and 0, 102, 1.
            const int32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            for (int32_t index : {a, c, d, a, d, b})
                triangles[t++] = index;
        }
    Ref<Mesh> mesh = New<Mesh>();
    mesh->set_vertices(positions);
    mesh->set_normals(normals);
    mesh->set_tangents(tangents);
    mesh->set_uv(uv);
    mesh->set_triangles(triangles);
    return mesh;
}

void BuildScene()
{
    // Made on the first call, which main places after the start of scripting; a global would be
    // constructed before main runs.
    static Scene scene;
    s_Scene = &scene;
    scene.target = New<GameObject>("Grid"_s);
    scene.target->AddComponent("MeshFilter"_s);
    scene.target->AddComponent("MeshRenderer"_s);
    Ref<Mesh> grid = GridMesh();
    scene.target->GetComponent<KeltoEngine::MeshFilter>()->set_mesh(grid);
    scene.target->get_transform()->set_position(Vector3(0.2f, -0.1f, 3));
    scene.target->get_transform()->set_rotation(Quaternion::Euler(Vector3(0, 0, 10)));
    Ref<GameObject> mark = New<GameObject>("Mark"_s);
    mark->get_transform()->set_position(Vector3(0.35f, 0.15f, 3));
    // The target is turned by 10 degrees and the mark by 37 about the same axis. The 27 degrees
    // between them make the box's sides cut across the cells, so the clipping has partial
    // triangles to handle. Both lie at z = 3, so the grid passes through the middle of the box's
    // depth.
    mark->get_transform()->set_rotation(Quaternion::Euler(Vector3(0, 0, 37)));
    scene.projector = mark->AddComponent<DecalProjector>();
    scene.projector->targets = Array<GameObject>::New({scene.target});

    // The peer's input: the same arrays and placements, read once.
    auto copy = [](auto& into, const auto& array) {
        into.resize(size_t(array->Length()));
        // Copies raw bytes, so V3 and V4 must have the same layout as Vector3 and Vector4.
        std::memcpy(into.data(), array->Data(), into.size() * sizeof(into[0]));
    };
    copy(s_Peer.positions, grid->get_vertices());
    copy(s_Peer.normals, grid->get_normals());
    copy(s_Peer.tangents, grid->get_tangents());
    copy(s_Peer.triangles, grid->get_triangles());
    Ref<KeltoEngine::Transform> space = scene.target->get_transform();
    Ref<KeltoEngine::Transform> box = mark->get_transform();
    // Applied from right to left: the target's local space to the world, then the world to the
    // projector's local space.
    const Matrix4x4 toBox = box->get_worldToLocalMatrix() * space->get_localToWorldMatrix();
    std::memcpy(s_Peer.toBox, &toBox, sizeof(s_Peer.toBox));
    const Matrix4x4 normal = Matrix4x4::Transpose(Matrix4x4::Inverse(toBox));
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            s_Peer.normalMatrix[r * 3 + k] = normal.At(r, k);
    const Vector3 forward = space->InverseTransformDirection(box->get_forward());
    const Vector3 centre = space->InverseTransformPoint(box->get_position());
    s_Peer.forward = {forward.x, forward.y, forward.z};
    s_Peer.centre = {centre.x, centre.y, centre.z};
    // BuildScene sets only the targets on the projector, so this angle limit and push have to
    // match the values it starts with. The factor turns degrees into radians, which makes the
    // cosine about 0.
    s_Peer.angleCos = std::cos(90 * 0.017453292f);
    s_Peer.push = 0.009f;
}

// Ours and the peer lay the same decal: same vertex count and area.
void CheckAgreement()
{
    s_Scene->projector->Build();
    Ref<Mesh> decal = s_Scene->projector->GetComponent<KeltoEngine::MeshFilter>()->get_sharedMesh();
    PeerOutput peer;
    PeerBuild(s_Peer, peer);
    Ref<Array<Vector3>> ours = decal->get_vertices();
    double worst = 0;
    // Compares positions index by index, so both sides must emit their vertices in the same order.
    // The loop stops at the shorter list, and the test below catches a difference in count.
    for (int32_t i = 0; i < ours->Length() && size_t(i) < peer.positions.size(); ++i)
    {
        const Vector3 a = ours[i];
        const V3 b = peer.positions[size_t(i)];
        worst = std::fmax(worst, std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z));
    }
    if (size_t(ours->Length()) != peer.positions.size() || worst > 1e-4)
    {
        std::fprintf(stderr, "ours and the peer differ: %d and %zu vertices, worst %g\n", ours->Length(),
                     peer.positions.size(), worst);
        // Ends the run before any timing, since times for different results could not be compared.
        std::abort();
    }
    std::printf("decal: %d vertices from %zu source triangles\n", ours->Length(), s_Peer.triangles.size() / 3);
}

void BM_DecalProjectorBuild(benchmark::State& state)
{
    for (auto _ : state)
        s_Scene->projector->Build();
    // Counts source triangles, 100 x 100 x 2 = 20,000 per iteration, as the peer does, so the two
    // rates can be compared.
    state.SetItemsProcessed(state.iterations() * kCells * kCells * 2);
}

void BM_PlainDecal(benchmark::State& state)
{
    PeerOutput out;
    for (auto _ : state)
    {
        PeerBuild(s_Peer, out);
        // Keeps the compiler from dropping work whose result is not otherwise used.
        benchmark::DoNotOptimize(out.positions.data());
    }
    state.SetItemsProcessed(state.iterations() * kCells * kCells * 2);
}

BENCHMARK(BM_DecalProjectorBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecal)->Unit(benchmark::kMillisecond);
} // namespace DecalBench

// The order matters: the engine and the game's classes come before scripting, and scripting before
// BuildScene, which creates managed objects. CheckAgreement needs that scene and runs before the
// timing.
int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_decals", "DecalProjector::Build onto a 20,000-triangle mesh");
    if (!report.Initialize(&argc, argv))
        return 1;
    StartRenderingApiEngineOnNullDevice();
    Game::RegisterGameImage();
    StartRenderingApiScripting({"KeltoEngine.dll", "Assembly-CSharp.dll"});
    DecalBench::BuildScene();
    DecalBench::CheckAgreement();
    // These names must match the registered benchmark functions.
    report.AddComparison("a 1 x 1 decal onto a 20,000-triangle grid", "BM_DecalProjectorBuild", "BM_PlainDecal");
    report.AddNote("Ours: DecalProjector::Build (clearing the last result, the target's four arrays read through the "
                   "mesh API, facets as managed objects, the piece mesh, MeshMerger::Merge asked for a strip, the "
                   "weld and push, the filter and renderer). The peer: the same facing test, clipping, fans, "
                   "texture coordinates, placement into the projector's space and weld and push in plain C++ over "
                   "std::vector, from arrays read once outside the timing. Both lay the same vertices (checked "
                   "before timing). One thread, a null graphics device.");
    return report.Run();
}
