/*
 * Builds the geometry of a shape chosen by name and hands it to a Mesh. A maker per shape family
 * appends vertices and triangles to a shared MeshParts, which also settles the winding, so the
 * makers may pass corners in either rotation. Rounded bodies go through rows of a revolved
 * profile, flat ones through a grid, and the light shapes are sized to lie just outside the volume
 * they cover. FillGeneratedMesh picks the maker first and changes the mesh only once the name is
 * known; light shapes then skip normals and texture coordinates.
 */
#include "Tools/DataBuilder/GeneratedMesh.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// The error text lists these names, but FillGeneratedMesh compares against its own literals, so a
// new shape needs an entry here, a branch there and a larger array size in the header too.
const char* const kGeneratedMeshShapes[9] = {"cube",     "sphere",      "capsule",   "cylinder", "plane",
                                             "quad",     "icosahedron", "icosphere", "pyramid"};

namespace
{
// Light shapes stand a little outside the unit volume, so rasterisation never
// cuts a lit pixel at the rim.
constexpr float kLightShapeMargin = 1.001f;

struct MeshParts
{
    // The three vertex arrays run in parallel: entry i of each belongs to vertex i. Add keeps them
    // the same length by pushing to all of them.
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    // Three entries per triangle, which ScaleToEnclose relies on when it steps by 3.
    std::vector<int32_t> indices;

    int32_t Add(const Vector3f& position, const Vector3f& normal, const Vector2f& uv)
    {
        positions.push_back(position);
        normals.push_back(normal);
        uvs.push_back(uv);
        return int32_t(positions.size() - 1);
    }
    // One triangle, wound so its front (clockwise) side faces outward: its
    // face normal cross(b - a, c - a) along outward.
    void Triangle(int32_t a, int32_t b, int32_t c, const Vector3f& outward)
    {
        const Vector3f n = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cube's +x and -x faces list their corners in the same rotation, so both give a cross
        // product along +x. It agrees with outward on the +x face and opposes it on the -x face,
        // where b and c change places.
        if (Dot(n, outward) < 0)
            std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // A triangle of a convex body around the origin: outward is its centre's direction.
    void ConvexTriangle(int32_t a, int32_t b, int32_t c)
    {
        // The sum of the corners stands in for their centre, since only the sign of the dot
        // product counts. The origin must lie strictly on the inner side of the triangle's plane;
        // if the plane passes through it, the product is about 0 and decides nothing.
        Triangle(a, b, c, positions[a] + positions[b] + positions[c]);
    }
    // The corners must follow each other around the rim, because the quad is split along the
    // diagonal from a to c.
    void ConvexQuad(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        ConvexTriangle(a, b, c);
        ConvexTriangle(a, c, d);
    }
};

void MakeCube(MeshParts& parts)
{
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float side : {1.0f, -1.0f})
        {
            // Corners are not shared between faces, as each face needs its own flat normal and a
            // full 0 to 1 texture square.
            const Vector3f normal = axes[axis] * side;
            const Vector3f u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            int32_t corners[4];
            const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int i = 0; i < 4; ++i)
                corners[i] = parts.Add(normal * 0.5f + u * (0.5f * signs[i][0]) + v * (0.5f * signs[i][1]), normal,
                                       Vector2f((signs[i][0] + 1) * 0.5f, (signs[i][1] + 1) * 0.5f));
            parts.ConvexQuad(corners[0], corners[1], corners[2], corners[3]);
        }
    }
}

// Rows of a body of revolution around y, each (y, radius, normal y, normal
// radial scale, v), joined in order; rows of radius 0 are poles.
struct RevolutionRow
{
    // The position radius and the normal's radial part are separate because they differ: a
    // cylinder wall has radius 0.5 but a radial normal of length 1.
    float y, radius, normalY, normalRadial, v;
};

// Appends segments + 1 vertices for each row, then stitches each row to the next. The rows must
// run along the profile without repeating one, or a band of zero height results.
void MakeRevolution(MeshParts& parts, const std::vector<RevolutionRow>& rows, int segments)
{
    std::vector<int32_t> firsts;
    for (const RevolutionRow& row : rows)
    {
        firsts.push_back(int32_t(parts.positions.size()));
        // The last vertex repeats the position of the first with u = 1 instead of 0. Without it
        // the last segment would squeeze the whole texture backwards from u near 1 to 0.
        for (int s = 0; s <= segments; ++s)
        {
            const float angle = 2 * kPI * float(s) / float(segments);
            const float x = std::cos(angle), z = std::sin(angle);
            parts.Add(Vector3f(x * row.radius, row.y, z * row.radius),
                      Vector3f(x * row.normalRadial, row.normalY, z * row.normalRadial),
                      Vector2f(float(s) / float(segments), row.v));
        }
    }
    for (size_t r = 0; r + 1 < rows.size(); ++r)
    {
        for (int s = 0; s < segments; ++s)
        {
            // a and b lie on row r, d and c below them on row r + 1, so a, b, c, d go around the
            // quad.
            const int32_t a = firsts[r] + s, b = a + 1, c = firsts[r + 1] + s + 1, d = firsts[r + 1] + s;
            // All vertices of a pole row share one point, so a quad there would include a triangle
            // without area. Only the triangle with a real edge on the other row is kept.
            if (rows[r].radius == 0)
                parts.ConvexTriangle(a, c, d);
            else if (rows[r + 1].radius == 0)
                parts.ConvexTriangle(a, b, d);
            else
                parts.ConvexQuad(a, b, c, d);
        }
    }
}

// Hemisphere rows of radius 0.5 from the pole to the equator (up) or from the
// equator to the pole (down), around height centre.
void AddHemisphereRows(std::vector<RevolutionRow>& rows, bool up, float centre, float vScale, float vOffset)
{
    const int kRings = 8;
    for (int i = 0; i <= kRings; ++i)
    {
        // With up the angle grows from 0 to a quarter turn, otherwise it shrinks back to 0, so in
        // both cases the rows come out from top to bottom.
        const float polar = 0.5f * kPI * float(up ? i : kRings - i) / float(kRings); // 0 at the pole
        const float ny = std::cos(polar) * (up ? 1.0f : -1.0f), radial = std::sin(polar);
        const float y = centre + 0.5f * ny;
        // The pole's radius is a literal 0 because MakeRevolution finds poles by comparing with 0
        // exactly. The v coordinate is linear in height: for the capsule, y = 1 gives (1 + 1) *
        // 0.5 = 1 and y = -1 gives 0.
        rows.push_back({y, i == (up ? 0 : kRings) ? 0.0f : 0.5f * radial, ny, radial, (y - vOffset) * vScale});
    }
}

// Eight rows from the upper half and nine from the lower give 17 rows of 25 vertices, 425 in all.
void MakeSphere(MeshParts& parts)
{
    std::vector<RevolutionRow> rows;
    AddHemisphereRows(rows, true, 0, 1, -0.5f);
    rows.pop_back(); // the equator once
    AddHemisphereRows(rows, false, 0, 1, -0.5f);
    MakeRevolution(parts, rows, 24);
}

void MakeCapsule(MeshParts& parts)
{
    std::vector<RevolutionRow> rows;
    AddHemisphereRows(rows, true, 0.5f, 0.5f, -1);
    // Here both equators stay, since they lie at different heights (0.5 and -0.5); the band
    // between them becomes the straight wall.
    AddHemisphereRows(rows, false, -0.5f, 0.5f, -1);
    MakeRevolution(parts, rows, 24);
}

void MakeCylinder(MeshParts& parts)
{
    const int kSegments = 20;
    // The wall has its own rim vertices with radial normals. The caps add theirs again with
    // normals along y, which keeps the edge sharp.
    MakeRevolution(parts, {{1, 0.5f, 0, 1, 1}, {-1, 0.5f, 0, 1, 0}}, kSegments);
    for (float side : {1.0f, -1.0f})
    {
        const Vector3f normal(0, side, 0);
        const int32_t centre = parts.Add(Vector3f(0, side, 0), normal, Vector2f(0.5f, 0.5f));
        const int32_t first = int32_t(parts.positions.size());
        for (int s = 0; s <= kSegments; ++s)
        {
            const float angle = 2 * kPI * float(s) / float(kSegments);
            const float x = std::cos(angle), z = std::sin(angle);
            parts.Add(Vector3f(0.5f * x, side, 0.5f * z), normal, Vector2f(0.5f + 0.5f * x, 0.5f + 0.5f * z));
        }
        for (int s = 0; s < kSegments; ++s)
            parts.Triangle(centre, first + s, first + s + 1, normal);
    }
}

// Makes (cells + 1) * (cells + 1) vertices, 121 for the plane and 4 for the quad. The plane runs
// from its +x, +z corner towards -x, -z, and its texture coordinates are reversed as well, so they
// still grow with x and z.
void MakeGrid(MeshParts& parts, int cells, float size, bool plane)
{
    const Vector3f normal = plane ? Vector3f(0, 1, 0) : Vector3f(0, 0, -1);
    for (int j = 0; j <= cells; ++j)
    {
        for (int i = 0; i <= cells; ++i)
        {
            const float u = float(i) / float(cells), v = float(j) / float(cells);
            const float a = (u - 0.5f) * size, b = (v - 0.5f) * size;
            parts.Add(plane ? Vector3f(-a, 0, -b) : Vector3f(a, b, 0), normal, plane ? Vector2f(1 - u, 1 - v) : Vector2f(u, v));
        }
    }
    for (int j = 0; j < cells; ++j)
    {
        for (int i = 0; i < cells; ++i)
        {
            // Rows are cells + 1 vertices long: with 10 cells, j = 1 and i = 2 give a = 13, b =
            // 14, d = 24 and c = 25.
            const int32_t a = j * (cells + 1) + i, b = a + 1, c = b + cells + 1, d = a + cells + 1;
            parts.Triangle(a, b, c, normal);
            parts.Triangle(a, c, d, normal);
        }
    }
}

// Scales positions so the plane of every face lies at least margin from the origin.
void ScaleToEnclose(MeshParts& parts, float margin)
{
    // Needs triangles already wound outward, so that each plane distance is positive, and no face
    // plane through the origin, as the scale divides by the smallest distance.
    float nearest = std::numeric_limits<float>::max();
    for (size_t t = 0; t < parts.indices.size(); t += 3)
    {
        const Vector3f& a = parts.positions[parts.indices[t]];
        const Vector3f n = Normalize(Cross(parts.positions[parts.indices[t + 1]] - a, parts.positions[parts.indices[t + 2]] - a));
        nearest = std::min(nearest, Dot(n, a));
    }
    for (Vector3f& p : parts.positions)
        p = p * (margin / nearest);
}

void MakeIcosahedron(MeshParts& parts, int subdivisions)
{
    // The golden ratio: corners built from 1 and t are all equally far from the origin and form a
    // regular icosahedron.
    const float t = (1 + std::sqrt(5.0f)) / 2;
    const Vector3f corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<Vector3f> points;
    for (const Vector3f& c : corners)
        points.push_back(Normalize(c));
    std::vector<int32_t> faces = {0, 11, 5, 0, 5, 1,  0, 1, 7,  0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11,
                                  4, 11, 10, 2, 10, 7, 6, 7,  1, 8, 3,  9, 4, 3,  4,  2, 3, 2, 6, 3,
                                  6, 8,  3, 8, 9, 4,  9, 5, 2,  4, 11, 6, 2, 10, 8,  6, 7, 9, 8, 1};
    // Each level cuts a face into four and pushes the new points out to the unit sphere: 20, 80,
    // 320 faces over 12, 42, 162 points.
    for (int level = 0; level < subdivisions; ++level)
    {
        std::vector<std::pair<uint64_t, int32_t>> midpoints;
        const auto midpoint = [&](int32_t a, int32_t b) {
            // The smaller index goes into the high half, so the two faces that share an edge,
            // which may walk it in opposite directions, find the same midpoint instead of adding
            // it twice.
            const uint64_t key = (uint64_t(std::min(a, b)) << 32) | uint64_t(std::max(a, b));
            for (const auto& known : midpoints)
                if (known.first == key)
                    return known.second;
            points.push_back(Normalize(points[a] + points[b]));
            midpoints.push_back({key, int32_t(points.size() - 1)});
            return int32_t(points.size() - 1);
        };
        std::vector<int32_t> finer;
        for (size_t f = 0; f < faces.size(); f += 3)
        {
            const int32_t a = faces[f], b = faces[f + 1], c = faces[f + 2];
            const int32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            // Three triangles at the corners, then the middle one.
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        faces = std::move(finer);
    }
    for (const Vector3f& p : points)
        parts.Add(p, p, Vector2f(0, 0));
    for (size_t f = 0; f < faces.size(); f += 3)
        parts.ConvexTriangle(faces[f], faces[f + 1], faces[f + 2]);
    // Flat faces cut inside the sphere their corners lie on. The plain icosahedron's faces are
    // about 0.795 from the origin, so its positions grow by about 1.26.
    ScaleToEnclose(parts, kLightShapeMargin);
}

void MakePyramid(MeshParts& parts)
{
    const float m = kLightShapeMargin;
    // The side faces all pass through the origin, so neither ConvexTriangle nor ScaleToEnclose
    // would work here; the margin is put into the base corners directly and the winding is taken
    // from an inside point.
    const int32_t apex = parts.Add(Vector3f(0, 0, 0), Vector3f(0, 0, -1), Vector2f(0, 0));
    int32_t base[4];
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
        base[i] = parts.Add(Vector3f(signs[i][0] * m, signs[i][1] * m, 1), Vector3f(0, 0, 1), Vector2f(0, 0));
    // Outward from a point inside (the middle of the axis).
    const Vector3f inside(0, 0, 0.5f);
    for (int i = 0; i < 4; ++i)
    {
        const int32_t a = base[i], b = base[(i + 1) % 4];
        const Vector3f centre = (parts.positions[apex] + parts.positions[a] + parts.positions[b]) * (1.0f / 3);
        parts.Triangle(apex, a, b, centre - inside);
    }
    parts.Triangle(base[0], base[1], base[2], Vector3f(0, 0, 1));
    parts.Triangle(base[0], base[2], base[3], Vector3f(0, 0, 1));
}
} // namespace

bool FillGeneratedMesh(Mesh& mesh, const std::string& shape, std::string& error)
{
    MeshParts parts;
    bool lightShape = false;
    if (shape == "cube")
        MakeCube(parts);
    else if (shape == "sphere")
        MakeSphere(parts);
    else if (shape == "capsule")
        MakeCapsule(parts);
    else if (shape == "cylinder")
        MakeCylinder(parts);
    else if (shape == "plane" || shape == "quad")
        MakeGrid(parts, shape == "plane" ? 10 : 1, shape == "plane" ? 10.0f : 1.0f, shape == "plane");
    else if (shape == "icosahedron" || shape == "icosphere")
    {
        MakeIcosahedron(parts, shape == "icosphere" ? 2 : 0);
        lightShape = true;
    }
    else if (shape == "pyramid")
    {
        MakePyramid(parts);
        lightShape = true;
    }
    else
    {
        error = "\"shape\" is one of";
        for (const char* name : kGeneratedMeshShapes)
            error += std::string(" \"") + name + "\"";
        return false;
    }
    // An unknown name has returned by now with the mesh unchanged. From here on the old geometry
    // is gone, even if the triangles are refused below.
    mesh.Clear(false);
    mesh.SetVertices(parts.positions.data(), uint32_t(parts.positions.size()));
    if (!lightShape)
    {
        mesh.SetNormals(parts.normals.data(), uint32_t(parts.normals.size()));
        mesh.SetUv(0, parts.uvs.data(), uint32_t(parts.uvs.size()));
    }
    if (!mesh.SetTriangles(parts.indices.data(), uint32_t(parts.indices.size()), 0, kPrimitiveTriangles))
    {
        error = "the mesh refused the shape's triangles";
        return false;
    }
    mesh.RecalculateBounds();
    return true;
}
