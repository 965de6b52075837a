// Light probe interpolation: the walk from the last cell against a
// brute-force search over all cells, for points inside the probes' hull, on
// shared faces and outside it, and the empty set; lightmap appending.
#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightmapSettings.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

namespace
{
using Face = std::array<int32_t, 3>;

// Gives a face the same key whichever cell it is seen from: {7, 0, 1} and {1, 7, 0} both become
// {0, 1, 7}. The winding is lost, so the outer cells have to restore it.
Face SortedFace(Face face)
{
    std::sort(face.begin(), face.end());
    return face;
}

// Determinant of the matrix with columns a, b and c. Swapping two arguments flips the sign, so
// callers must keep the order of the corners.
double Det3(const double a[3], const double b[3], const double c[3])
{
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - b[0] * (a[1] * c[2] - a[2] * c[1]) + c[0] * (a[1] * b[2] - a[2] * b[1]);
}

// The monic cubic's coefficients (a, b, c) in t of det(v_k + t n_k - x) = 0.
void ExtrusionCoefficients(const Vector3f v[3], const Vector3f n[3], const double x[3], double out[3])
{
    // With A = v - x and B = n the determinant of A + tB is linear in each corner's vector. It
    // therefore splits into plain determinants: two B and one A make the t^2 term, one B and two A
    // the t term, and A alone the constant.
    double A[3][3], B[3][3];
    for (int k = 0; k < 3; ++k)
    {
        for (int i = 0; i < 3; ++i)
        {
            A[k][i] = double(v[k][i]) - x[i];
            B[k][i] = double(n[k][i]);
        }
    }
    // Dividing by the t^3 coefficient makes the cubic monic. This needs three normals that do not
    // lie in one plane, which holds for the corners of a cube's hull triangle, as their normals
    // point away from the centre.
    const double c3 = Det3(B[0], B[1], B[2]);
    out[0] = (Det3(A[0], B[1], B[2]) + Det3(B[0], A[1], B[2]) + Det3(B[0], B[1], A[2])) / c3;
    out[1] = (Det3(A[0], A[1], B[2]) + Det3(A[0], B[1], A[2]) + Det3(B[0], A[1], A[2])) / c3;
    out[2] = Det3(A[0], A[1], A[2]) / c3;
}

// The four arrays in the form that SetData takes. Positions and normals have one element per
// probe, coefficients have kLightProbeCoefficientCount floats in a row per probe, and cells hold
// the inner tetrahedra first and the outer cells after them.
struct ProbeSet
{
    std::vector<Vector3f> positions;
    std::vector<float> coefficients;
    std::vector<Vector3f> normals;
    std::vector<LightProbeTetrahedron> cells;
};

// The cube [0, 2]^3 of 8 probes split into 6 tetrahedra along its diagonal,
// and 12 outer cells extruding the hull triangles along normals pointing away
// from the centre.
ProbeSet MakeCubeProbes(uint32_t seed)
{
    ProbeSet set;
    const Vector3f center(1, 1, 1);
    for (int i = 0; i < 8; ++i)
    {
        // The bits of the index pick the corner: probe 5 is binary 101 and sits at (2, 0, 2).
        // Probes 0 and 7 are the two ends of the diagonal that all inner cells share.
        set.positions.emplace_back((i & 1) ? 2.0f : 0.0f, (i & 2) ? 2.0f : 0.0f, (i & 4) ? 2.0f : 0.0f);
        set.normals.push_back(Normalize(set.positions.back() - center));
    }
    // A fixed seed gives the same coefficients on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1, 1);
    for (int i = 0; i < 8 * kLightProbeCoefficientCount; ++i)
        set.coefficients.push_back(value(random));

    // Each order of the axes is a path from corner 0 to corner 7 along three cube edges, and its
    // four corners make one tetrahedron. The order {1, 2, 0} gives a = 2 and b = 2 | 4 = 6, so the
    // cell is {0, 2, 6, 7}. The six orders together fill the cube without overlap.
    const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : axes)
    {
        LightProbeTetrahedron cell;
        const int a = 1 << order[0], b = a | (1 << order[1]);
        const int32_t corners[4] = {0, a, b, 7};
        std::copy(corners, corners + 4, cell.indices);
        // Rows of the inverse of the columns (p0 - p3, p1 - p3, p2 - p3).
        double m[3][3];
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f e = set.positions[size_t(corners[k])] - set.positions[7];
            for (int i = 0; i < 3; ++i)
                m[i][k] = e[i];
        }
        const double det = Det3(m[0], m[1], m[2]);
        double inverse[3][3];
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                // Taking the row and column indices in a cycle builds the sign of each cofactor
                // in, so no separate sign is needed. The rows come from c and the columns from r,
                // which gives the transpose that an inverse requires.
                const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                inverse[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
            }
        }
        for (int k = 0; k < 3; ++k)
        {
            for (int i = 0; i < 3; ++i)
                cell.matrix[k * 3 + i] = float(inverse[k][i]);
        }
        set.cells.push_back(cell);
    }

    // Faces: the cells on each side; hull faces get an outer cell.
    std::map<Face, std::vector<std::pair<int, int>>> faces; // face -> (cell, opposite vertex)
    // Corner k is the one left out of the face, and neighbours[k] is the cell across that face.
    // The pair stored here is thus the exact place where a link has to be written.
    for (int c = 0; c < 6; ++c)
    {
        for (int k = 0; k < 4; ++k)
        {
            Face face;
            for (int j = 0, n = 0; j < 4; ++j)
            {
                if (j != k)
                    face[size_t(n++)] = set.cells[size_t(c)].indices[j];
            }
            faces[SortedFace(face)].push_back({c, k});
        }
    }
    std::map<std::array<int32_t, 2>, std::vector<std::pair<int, int>>> hullEdges; // edge -> (outer cell, opposite)
    for (auto& [face, sides] : faces)
    {
        // A face seen from two cells is an inner one: each cell becomes the other's neighbour, and
        // no outer cell is needed.
        if (sides.size() == 2)
        {
            set.cells[size_t(sides[0].first)].neighbours[sides[0].second] = sides[1].first;
            set.cells[size_t(sides[1].first)].neighbours[sides[1].second] = sides[0].first;
            continue;
        }
        // Wind the hull triangle so that its normal points outwards.
        Face tri = face;
        const Vector3f& v0 = set.positions[size_t(tri[0])];
        if (Dot(Cross(set.positions[size_t(tri[1])] - v0, set.positions[size_t(tri[2])] - v0), v0 - center) < 0)
            std::swap(tri[1], tri[2]);
        // The index the new cell will get when it is appended further down; nothing else may be
        // added to the list in between.
        const int outer = int(set.cells.size());
        LightProbeTetrahedron cell;
        std::copy(tri.begin(), tri.end(), cell.indices);
        // A fourth index of -1 marks an outer cell. Its fourth neighbour is the inner cell behind
        // the hull triangle, and that cell is linked back to it, so a walk can cross the hull both
        // ways.
        cell.indices[3] = -1;
        cell.neighbours[3] = sides[0].first;
        set.cells[size_t(sides[0].first)].neighbours[sides[0].second] = outer;
        const Vector3f v[3] = {set.positions[size_t(tri[0])], set.positions[size_t(tri[1])],
                               set.positions[size_t(tri[2])]};
        const Vector3f n[3] = {set.normals[size_t(tri[0])], set.normals[size_t(tri[1])], set.normals[size_t(tri[2])]};
        // Each coefficient is a linear function of the point plus a constant, since terms holding
        // the point twice drop out of the determinant. Four samples are therefore enough: the
        // value at the origin gives the vector, and the change towards each unit axis gives one
        // column of the matrix.
        const double origin[3] = {0, 0, 0};
        double base[3];
        ExtrusionCoefficients(v, n, origin, base);
        for (int i = 0; i < 3; ++i)
        {
            double axis[3] = {0, 0, 0};
            axis[i] = 1;
            double at[3];
            ExtrusionCoefficients(v, n, axis, at);
            for (int k = 0; k < 3; ++k)
                cell.matrix[k * 3 + i] = float(at[k] - base[k]);
        }
        cell.vector = Vector3f(float(base[0]), float(base[1]), float(base[2]));
        set.cells.push_back(cell);
        for (int k = 0; k < 3; ++k)
        {
            // The edge opposite corner k, sorted for the same reason as the faces. The hull is
            // closed, so two outer cells meet at each edge and find each other through this key.
            std::array<int32_t, 2> edge = {tri[size_t((k + 1) % 3)], tri[size_t((k + 2) % 3)]};
            std::sort(edge.begin(), edge.end());
            hullEdges[edge].push_back({outer, k});
        }
    }
    for (auto& [edge, sides] : hullEdges)
    {
        set.cells[size_t(sides[0].first)].neighbours[sides[0].second] = sides[1].first;
        set.cells[size_t(sides[1].first)].neighbours[sides[1].second] = sides[0].first;
    }
    return set;
}

// A positive epsilon forgives weights slightly below zero from rounding. A negative one asks for
// more than zero: with -1e-4 each weight must be at least 1e-4, so points on or very near a face
// fail.
bool Contains(const Vector4f& w, float epsilon)
{
    return w.x >= -epsilon && w.y >= -epsilon && w.z >= -epsilon && w.w >= -epsilon;
}

class LightProbeTest : public RenderingTest
{
protected:
    // SetData checks the arrays, so the expectation also shows that the hand-built cube counts as
    // valid data.
    LightProbes& MakeProbes(const ProbeSet& set)
    {
        LightProbes* probes = NEW_OBJECT_FOR_TEST();
        EXPECT_TRUE(probes->SetData(set.positions, set.coefficients, set.normals, set.cells));
        return *probes;
    }
    // An ordinary method despite its capitals. It returns a registered object with default values
    // and no probes, which the test of the empty set uses as it is.
    LightProbes* NEW_OBJECT_FOR_TEST()
    {
        Object* object = Object::Produce(LightProbes::kClassID, 0, kMemBaseObject, kRegisterNow);
        object->ResetToDefaults();
        return static_cast<LightProbes*>(object);
    }
};

TEST_F(LightProbeTest, WalkFromTheLastCellFindsTheBruteForceCell)
{
    const ProbeSet set = MakeCubeProbes(3);
    // Six inner cells and one outer cell for each of the 12 hull triangles.
    ASSERT_EQ(set.cells.size(), 18u);
    for (const LightProbeTetrahedron& cell : set.cells)
    {
        // Outer cells are checked on their three sides only. With no link missing, a walk cannot
        // step off the mesh.
        for (int k = 0; k < (cell.indices[3] >= 0 ? 4 : 3); ++k)
            ASSERT_GE(cell.neighbours[k], 0) << "closed mesh";
    }
    LightProbes& probes = MakeProbes(set);
    TestRenderer& renderer = MakeRenderer("probed");
    EXPECT_EQ(renderer.GetLastLightProbeCell(), -1);

    std::mt19937 random(11);
    // The second range is centred on the cube and 14 wide, so the cube fills only 8 / 2744 of it
    // and nearly all of those points fall outside the hull.
    std::uniform_real_distribution<float> inside(0.01f, 1.99f), anywhere(-6, 8);
    std::vector<Vector3f> points;
    for (int i = 0; i < 300; ++i)
        points.emplace_back(inside(random), inside(random), inside(random));
    for (int i = 0; i < 300; ++i)
        points.emplace_back(anywhere(random), anywhere(random), anywhere(random));
    // On shared inner faces (the diagonal planes x = y, y = z) and on the hull.
    for (int i = 0; i < 50; ++i)
    {
        const float a = inside(random), b = inside(random);
        points.emplace_back(a, a, b);
        points.emplace_back(b, a, a);
        points.emplace_back(0, a, b);
    }

    int outside = 0;
    for (const Vector3f& p : points)
    {
        // Brute force: the first cell whose weights are all non-negative.
        int brute = -1;
        Vector4f bruteWeights(0, 0, 0, 0);
        int strictly = 0;
        for (int c = 0; c < probes.GetTetrahedraCount(); ++c)
        {
            const Vector4f w = probes.GetBarycentricCoordinates(c, p);
            // The small tolerance lets a point on a shared face be claimed even when rounding
            // pushes one weight just below zero.
            if (brute < 0 && Contains(w, 1e-5f))
            {
                brute = c;
                bruteWeights = w;
            }
            // Counts the cells that hold the point clearly in their interior. It stays 0 on a
            // shared face, where more than one cell is a right answer.
            strictly += Contains(w, -1e-4f);
        }
        ASSERT_GE(brute, 0) << p.x << " " << p.y << " " << p.z;
        float expected[kLightProbeCoefficientCount] = {};
        const LightProbeTetrahedron& cell = set.cells[size_t(brute)];
        const float* b = &bruteWeights.x;
        // An outer cell blends three probes; its fourth index is -1 and must not be used to
        // address the coefficients.
        for (int k = 0; k < (cell.indices[3] >= 0 ? 4 : 3); ++k)
        {
            for (int i = 0; i < kLightProbeCoefficientCount; ++i)
                expected[i] += b[k] * set.coefficients[size_t(cell.indices[k]) * kLightProbeCoefficientCount + size_t(i)];
        }

        float sh[kLightProbeCoefficientCount];
        int found = -1; // start from the renderer's last cell
        Vector4f weights;
        probes.GetInterpolatedLightProbe(p, &renderer, sh, &found, &weights);
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
        ASSERT_GE(found, 0);
        // The cell found is stored in the renderer, and since found starts at -1 the next point's
        // walk begins there. As the points are scattered, the walks start from many different
        // cells.
        EXPECT_EQ(renderer.GetLastLightProbeCell(), found);
        EXPECT_TRUE(Contains(weights, 1e-4f));
        // The cell number is compared only where a single cell can be right. The interpolated
        // values below must agree in any case, because across a shared face the weight of the
        // opposite probe goes to zero and both cells give the same blend.
        if (strictly == 1)
        {
            EXPECT_EQ(found, brute);
        }
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            EXPECT_NEAR(sh[i], expected[i], 2e-3f);
        if (set.cells[size_t(found)].indices[3] < 0)
        {
            EXPECT_EQ(weights.w, 0) << "outer cells weigh three probes";
            ++outside;
        }
    }
    // Makes sure the outer cells were really exercised, and not just the inner ones.
    EXPECT_GT(outside, 200);
}

TEST_F(LightProbeTest, EmptySetAndFirstLookupOfARenderer)
{
    LightProbes* empty = NEW_OBJECT_FOR_TEST();
    float sh[kLightProbeCoefficientCount];
    // The outputs start with values that differ from the expected ones, so the checks show that an
    // empty set still writes the coefficients, the cell and the weights.
    std::fill(sh, sh + kLightProbeCoefficientCount, 5.0f);
    int cell = 3;
    Vector4f weights(1, 1, 1, 1);
    empty->GetInterpolatedLightProbe(Vector3f(1, 1, 1), nullptr, sh, &cell, &weights);
    EXPECT_EQ(cell, -1);
    EXPECT_EQ(weights.x + weights.y + weights.z + weights.w, 0);
    for (float value : sh)
        EXPECT_EQ(value, 0);

    // A probe on a probe position gets exactly its coefficients.
    const ProbeSet set = MakeCubeProbes(4);
    LightProbes& probes = MakeProbes(set);
    // With no cell and no renderer there is nothing to start from. Corner 7 belongs to each of the
    // six inner cells, so whichever is found gives probe 7 the full weight.
    cell = -1;
    probes.GetInterpolatedLightProbe(set.positions[7], nullptr, sh, &cell, &weights);
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        EXPECT_NEAR(sh[i], set.coefficients[7 * kLightProbeCoefficientCount + size_t(i)], 1e-5f);

    // Damaged arrays are refused and leave the set empty.
    ConsoleCapture console;
    std::vector<LightProbeTetrahedron> cells = set.cells;
    // Eight probes have indices 0 to 7, so 8 is the first one out of range.
    cells[2].indices[1] = 8;
    EXPECT_FALSE(probes.SetData(set.positions, set.coefficients, set.normals, cells));
    EXPECT_EQ(probes.GetTetrahedraCount(), 0);
    // Five floats cannot hold the coefficients of eight probes, so the length alone is enough for
    // a refusal.
    EXPECT_FALSE(probes.SetData(set.positions, std::vector<float>(5), set.normals, set.cells));
    EXPECT_EQ(console.Count("The light probe data is damaged"), 2);
}

TEST_F(LightProbeTest, AppendingLightmapsStopsAtTheLimit)
{
    struct Case
    {
        int present, appended;
        int finalCount;
        const char* message;
    };
    // 250 + 10 would be 260, so only 254 - 250 = 4 fit. A full list takes none and still reports
    // it. 100 + 154 lands exactly on the limit, which is allowed and prints nothing, as does
    // appending an empty list.
    const Case cases[] = {
        {250, 10, 254,
         "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 lightmaps."},
        {254, 1, 254,
         "Can't append 1 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 lightmaps."},
        {100, 154, 254, nullptr},
        {3, 0, 3, nullptr},
    };
    for (const Case& c : cases)
    {
        Object* object = Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kRegisterNow);
        object->ResetToDefaults();
        LightmapSettings& settings = *static_cast<LightmapSettings*>(object);
        settings.SetLightmaps(std::vector<LightmapData>(size_t(c.present)));
        // A new capture for each case, started after the list is set up, so that only messages of
        // this append are counted.
        ConsoleCapture console;
        settings.AppendLightmaps(std::vector<LightmapData>(size_t(c.appended)));
        EXPECT_EQ(int(settings.GetLightmaps().size()), c.finalCount);
        EXPECT_EQ(settings.GetLightmapTextureCount(), c.finalCount);
        if (c.message)
            EXPECT_EQ(console.Count(c.message), 1) << console.Text();
        else
            EXPECT_TRUE(console.Text().empty()) << console.Text();
        DestroySingleObject(object);
    }
}

TEST_F(LightProbeTest, PlayerMergesAnAddedLevelsLightmapsThroughItsEntries)
{
    const PlayerServices& services = GetPlayerServices();
    ASSERT_NE(services.appendLightmaps, nullptr);
    // Makes a separate settings object with the given number of empty lightmaps, standing for one
    // level. The caller has to destroy it.
    auto make = [](int count, int32_t mode) {
        Object* object = Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kRegisterNow);
        object->ResetToDefaults();
        LightmapSettings& settings = *static_cast<LightmapSettings*>(object);
        settings.SetLightmaps(std::vector<LightmapData>(size_t(count)));
        settings.SetLightmapsMode(mode);
        return object;
    };
    Object* current = make(5, kDualLightmapsMode);
    Object* loaded = make(3, kSingleLightmapsMode);
    EXPECT_EQ(services.getLightmapsMode(*loaded), kSingleLightmapsMode);
    EXPECT_EQ(services.getLightmapCount(*current), 5);
    // The first object receives the lightmaps of the second, at the end of its own list: 5 + 3 =
    // 8.
    services.appendLightmaps(*current, *loaded);
    EXPECT_EQ(services.getLightmapCount(*current), 8);

    TestRenderer& renderer = MakeRenderer("lightmapped");
    int32_t index = -7;
    EXPECT_FALSE(services.getRendererLightmapIndex(renderer, &index)) << "no lightmap";
    EXPECT_FALSE(services.getRendererLightmapIndex(*current, &index)) << "not a renderer";
    renderer.SetLightmapIndex(2);
    ASSERT_TRUE(services.getRendererLightmapIndex(renderer, &index));
    EXPECT_EQ(index, 2);
    // The loaded level's lightmaps now begin at 5, the count before the append, so a renderer that
    // used its lightmap 2 must point at 7, the last of the eight.
    services.setRendererLightmapIndex(renderer, index + 5);
    EXPECT_EQ(renderer.GetLightmapIndex(), 7);
    DestroySingleObject(current);
    DestroySingleObject(loaded);
}
} // namespace
