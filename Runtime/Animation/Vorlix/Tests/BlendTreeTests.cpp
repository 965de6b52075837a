// Blend trees: each weighting against its formulas on grids of inputs (from
// the child positions, so the built pair tables are checked too), their edge
// cases, leaves and weighted duration of nested trees, and the validator.
#include "Runtime/Animation/Vorlix/BlendTree/BlendTree.h"
#include "Runtime/Animation/Vorlix/Builder/BlendTreeBuilder.h"
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"
#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vorlix
{
namespace
{
using builder::BlendTreeNodeDesc;

constexpr double kPi = 3.14159265358979323846;
const uint32_t kSpeed = NameID("Speed");
const uint32_t kX = NameID("Direction X");
const uint32_t kY = NameID("Direction Y");
// The only Bool parameter of the fixture. The validator tests name it as a blend parameter to get
// a refusal, since nodes blend by floats.
const uint32_t kFlag = NameID("Grounded");

// A point or vector in double, so the reference weightings carry far less rounding than the
// single-precision code they are compared with.
struct P
{
    double x, y;
};
bool AtOrigin(P p) { return p.x == 0 && p.y == 0; }
double Len(P p) { return std::sqrt(p.x * p.x + p.y * p.y); }
double DotP(P a, P b) { return a.x * b.x + a.y * b.y; }
// Angle from a to b, positive when b lies counterclockwise of a. From (1, 0) to (0, 1) it is
// +pi/2, the other way round -pi/2. A vector at the origin has no direction and gives 0.
double SignedAngle(P a, P b)
{
    if (AtOrigin(a) || AtOrigin(b))
        return 0;
    // Rounding can push the cosine of two parallel vectors just past 1, where acos returns NaN,
    // hence the clamp.
    const double angle = std::acos(std::clamp(DotP(a, b) / (Len(a) * Len(b)), -1.0, 1.0));
    return a.x * b.y - a.y * b.x < 0 ? -angle : angle;
}

// --- The weightings as their formulas state them, in double.
std::vector<double> Reference1D(const std::vector<double>& t, double x)
{
    // Needs at least one threshold, in ascending order: the clamp reads both ends, and the weights
    // assume that neighbours in the list are neighbours on the axis.
    const size_t n = t.size();
    x = std::clamp(x, t[0], t[n - 1]);
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i)
    {
        // A child at or below x fades out toward the next threshold, one above x fades in from the
        // previous. With thresholds {-1, 0, 0, 0.5, 2} and x = 0.25, child 2 gets (0.25 - 0.5) /
        // (0 - 0.5) = 0.5, child 3 gets 0.25 / 0.5 = 0.5 and the rest 0. The equality test gives
        // the earlier of two equal thresholds 0 and avoids dividing by zero; at x = 0 child 2 then
        // gets 1.
        if (x >= t[i])
            w[i] = i + 1 == n ? 1 : x > t[i + 1] ? 0 : t[i] == t[i + 1] ? 0 : (x - t[i + 1]) / (t[i] - t[i + 1]);
        else
            w[i] = i == 0 ? 1 : x < t[i - 1] ? 0 : (x - t[i - 1]) / (t[i] - t[i - 1]);
    }
    return w;
}

std::vector<double> ReferenceSimpleDirectional(const std::vector<P>& p, P v)
{
    const size_t n = p.size();
    std::vector<double> w(n, 0.0);
    if (n == 1)
        return {1.0};
    // Without an input direction there are no neighbours to look for: the first child at the
    // origin takes everything, otherwise the children share evenly.
    if (AtOrigin(v))
    {
        for (size_t i = 0; i < n; ++i)
            if (AtOrigin(p[i]))
            {
                w[i] = 1;
                return w;
            }
        return std::vector<double>(n, 1.0 / double(n));
    }
    int centre = -1, right = -1, left = -1;
    // Starting values below any projection the tests produce, so the first child seen on a side is
    // taken even when it points away from the input.
    double bestRight = -100000, bestLeft = -100000;
    for (size_t i = 0; i < n; ++i)
    {
        // A child at the origin has no direction, so it is kept out of the left and right search.
        // A second one makes the layout ambiguous, and the result is zero for each child.
        if (AtOrigin(p[i]))
        {
            if (centre >= 0)
                return std::vector<double>(n, 0.0);
            centre = int(i);
            continue;
        }
        // The child's direction at unit length: neighbours are chosen by angle alone, and a
        // distant child gains no advantage from its distance.
        const P d{p[i].x / Len(p[i]), p[i].y / Len(p[i])};
        const double along = DotP(d, v), side = d.x * v.y - d.y * v.x;
        // A positive side means the input lies counterclockwise of the child. A child exactly in
        // line has side 0 and counts as left: for v = (0.25, 0) among the cardinal children, left
        // is (1, 0) and right is (0, -1).
        if (side > 0 && along > bestRight)
            bestRight = along, right = int(i);
        else if (side <= 0 && along > bestLeft)
            bestLeft = along, left = int(i);
    }
    // The share left for the centre. It stays 1 when the children lie on one side of the input
    // only, as no pair can then be formed.
    double g = 1;
    if (right >= 0 && left >= 0)
    {
        const P r = p[size_t(right)], l = p[size_t(left)];
        // Solves v = t * r + u * l by Cramer's rule. With r = (0, -1), l = (1, 0) and v = (0.25,
        // 0), det is 1, t is 0, u is 0.25 and g is 0.75. The neighbours must not be collinear, or
        // det is 0; the grid layouts avoid that, and DirectionalEdgeCases checks opposite children
        // by hand.
        const double det = r.x * l.y - r.y * l.x;
        double t = (l.y * v.x - l.x * v.y) / det, u = (r.x * v.y - r.y * v.x) / det;
        g = 1 - t - u;
        // The input is beyond the line joining the two neighbours. The centre gets nothing, and t
        // and u are scaled back to a sum of 1.
        if (g < 0)
        {
            g = 0;
            const double sum = t + u;
            t /= sum;
            u /= sum;
        }
        else if (g > 1)
        {
            // A sum of t and u below 0 means the input points away from the pair, so neither
            // neighbour may take a share.
            g = 1;
            t = u = 0;
        }
        w[size_t(right)] = t;
        w[size_t(left)] = u;
    }
    // With no child at the origin, the centre's share is spread over the whole layout, on top of
    // what the two neighbours already have.
    for (size_t i = 0; i < n; ++i)
        if (centre < 0)
            w[i] += g / double(n);
    if (centre >= 0)
        w[size_t(centre)] = g;
    return w;
}

std::vector<double> ReferenceFreeformDirectional(const std::vector<P>& p, P v)
{
    const size_t n = p.size();
    const double m = Len(v);
    // a holds the signed angle from each child to the input, g the difference between the input's
    // magnitude and the child's, and w the weights before they are normalised.
    std::vector<double> a(n), g(n), w(n);
    for (size_t i = 0; i < n; ++i)
    {
        a[i] = AtOrigin(v) || AtOrigin(p[i]) ? 0 : SignedAngle(p[i], v);
        g[i] = m - Len(p[i]);
    }
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
    {
        // The angle alone caps the weight: 1 in line with the child, 0 directly opposite. The
        // comparisons with the other children can only lower it.
        w[i] = 1 - std::fabs(a[i]) / kPi;
        for (size_t j = 0; j < n; ++j)
        {
            if (j == i)
                continue;
            // Magnitudes are divided by the mean of the two children, so a walk and run pair
            // compares by ratio and not by absolute speed. At most one child may be at the origin,
            // or the mean of two such children would be 0.
            const double mean = (Len(p[i]) + Len(p[j])) / 2, h = 1 / mean;
            double e = SignedAngle(p[i], p[j]), ai = a[i];
            const double f = (Len(p[j]) - Len(p[i])) * h;
            // A child at the origin has no angle of its own, so the angle between the other child
            // and the input stands in for e. Two children in the same direction have e = 0, and
            // setting ai to e then removes the angle, leaving the magnitudes to decide. An input
            // at the origin has no angle either and takes the same path.
            if (AtOrigin(p[i]))
                e = a[j];
            else if (AtOrigin(p[j]))
                e = a[i];
            else if (e == 0 || AtOrigin(v))
                ai = e;
            // Projects the input's offset from child i onto the step from i to j, in the space of
            // scaled magnitude and angle. The result is 1 at child i and 0 at child j. For
            // children (0, 0) and (0, 1) with input (0, 0.5), f is 2, h is 2 and g is 0.5, so the
            // pair gives 1 - 2 / 4 = 0.5.
            const double pair = 1 - (f * h * g[i] + e * ai) / (f * f + e * e);
            // One child that fully outranks i settles its weight, so the remaining pairs need no
            // look.
            if (pair <= 0)
            {
                w[i] = 0;
                break;
            }
            w[i] = std::min(w[i], pair);
        }
        sum += w[i];
    }
    // When no child kept a weight, an even share avoids dividing by zero.
    for (double& x : w)
        x = sum > 0 ? x / sum : 1.0 / double(n);
    return w;
}

std::vector<double> ReferenceFreeformCartesian(const std::vector<P>& p, P v)
{
    const size_t n = p.size();
    std::vector<double> w(n, 1.0);
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t j = 0; j < n; ++j)
        {
            if (j == i)
                continue;
            // Positions must be distinct, since the squared length of d is the divisor below.
            const P d{p[j].x - p[i].x, p[j].y - p[i].y};
            // The same projection as in the directional form, but on plain positions: 1 at child
            // i, 0 at child j and above 1 on the far side of i, where the starting weight of 1
            // takes over through the minimum.
            const double pair = 1 - DotP(P{v.x - p[i].x, v.y - p[i].y}, d) / DotP(d, d);
            if (pair < 0)
            {
                w[i] = 0;
                break;
            }
            w[i] = std::min(w[i], pair);
        }
        sum += w[i];
    }
    // The sum cannot be 0: the child nearest the input projects at most halfway toward any other
    // and so keeps at least 0.5.
    for (double& x : w)
        x /= sum;
    return w;
}

// Owns what the tests build and frees it in TearDown. A test describes nodes, turns them into a
// tree with Tree or Tree2D, writes parameters with Set and, for evaluation, makes lengths
// available through ClipSet.
class BlendTrees : public VorlixTest
{
protected:
    void SetUp() override
    {
        const builder::ValueDesc values[] = {
            {kFlag, ValueType::Bool}, {kSpeed, ValueType::Float}, {kX, ValueType::Float}, {kY, ValueType::Float}};
        m_Parameters = builder::BuildValueArrayConstant(values, m_Allocator);
        m_Values = CreateValueArray(*m_Parameters, m_Allocator);
    }
    void TearDown() override
    {
        // The base class goes last because the allocator used by these calls comes from it.
        for (BlendTreeConstant* tree : m_Trees)
            DestroyBlendTreeConstant(tree, m_Allocator);
        DestroyBlendTreeWorkspace(m_Workspace, m_Allocator);
        for (ClipMuscleConstant* clip : m_Clips)
            memory::Free(m_Allocator, clip);
        DestroyValueArray(m_Values, m_Allocator);
        DestroyValueArrayConstant(m_Parameters, m_Allocator);
        VorlixTest::TearDown();
    }

    // Builds a tree, records it for TearDown and replaces the workspace with one sized for its
    // nodes. A workspace pointer kept from before is invalid afterwards, and an earlier tree with
    // more nodes must not be evaluated with the new one, so the tests use each tree before
    // building the next.
    BlendTreeConstant* Tree(const std::vector<BlendTreeNodeDesc>& nodes)
    {
        m_Trees.push_back(builder::BuildBlendTree(nodes, m_Allocator));
        DestroyBlendTreeWorkspace(m_Workspace, m_Allocator);
        m_Workspace = CreateBlendTreeWorkspace(uint32_t(nodes.size()), m_Allocator);
        return m_Trees.back();
    }

    // One 2D node over the positions and a leaf per child.
    BlendTreeConstant* Tree2D(uint32_t type, const std::vector<P>& positions)
    {
        // Node 0 is the blend node and child i is node i + 1 with clip id i, so weight i, position
        // i and clip id i belong together.
        std::vector<BlendTreeNodeDesc> nodes(1);
        nodes[0].type = type;
        nodes[0].parameterX = kX;
        nodes[0].parameterY = kY;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            nodes[0].children.push_back(uint32_t(i + 1));
            nodes[0].positions.push_back(Vector2f(float(positions[i].x), float(positions[i].y)));
            nodes.push_back(BlendTreeNodeDesc::Leaf(uint32_t(i)));
        }
        return Tree(nodes);
    }

    // Sets a float parameter by id: the id is looked up in the constant, whose entry gives the
    // slot in the float array. The id must be one of the floats from SetUp, as the lookup result
    // is used unchecked.
    void Set(uint32_t id, float value)
    {
        m_Values->m_FloatValues[m_Parameters->m_ValueArray[uint32_t(FindValueIndex(m_Parameters, id))].m_Index] = value;
    }

    // A clip set whose entry i has a clip of length lengths[i] (0: none).
    ControllerClipSet ClipSet(const std::vector<float>& lengths)
    {
        // The returned set points into m_Entries, so the next call overwrites the entries that an
        // earlier set refers to.
        m_Entries.assign(lengths.size(), ClipSetEntry());
        for (size_t i = 0; i < lengths.size(); ++i)
        {
            // The entry keeps its default state, which stands for a leaf without a clip.
            if (lengths[i] == 0)
                continue;
            ClipMuscleConstant* clip = memory::Construct<ClipMuscleConstant>(m_Allocator, 16);
            // A start other than 0 proves that the length is taken as stop minus start: for 1.5
            // the clip runs from 0.5 to 2, and a reader of the stop time alone would get 2.
            clip->m_StartTime = 0.5f;
            clip->m_StopTime = 0.5f + lengths[i];
            m_Clips.push_back(clip);
            m_Entries[i].m_Clip = clip;
            m_Entries[i].m_ClipIndex = int32_t(i);
        }
        ControllerClipSet set;
        set.m_ClipCount = uint32_t(m_Entries.size());
        set.m_Entries = m_Entries.data();
        return set;
    }

    ValueArrayConstant* m_Parameters = nullptr;
    ValueArray* m_Values = nullptr;
    // Scratch memory for the tree built last; Tree replaces it.
    BlendTreeWorkspace* m_Workspace = nullptr;
    std::vector<BlendTreeConstant*> m_Trees;
    // Kept apart from the entries, so that clips from earlier ClipSet calls are still freed once
    // m_Entries is reused.
    std::vector<ClipMuscleConstant*> m_Clips;
    // Backing storage of the set that ClipSet returned last.
    std::vector<ClipSetEntry> m_Entries;
};

TEST_F(BlendTrees, EachWeightingMatchesItsFormulasOnAGrid)
{
    const std::vector<P> cardinal = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // Uneven angles and distances and no child at the origin, so the share of the missing centre
    // is exercised.
    const std::vector<P> ring = {{0.8, 0.3}, {-0.2, 1.5}, {-1.2, -0.4}, {0.3, -1.1}, {1.5, -0.9}};
    // Several directions hold two children at different distances, which brings in the case of
    // equal angles where magnitude alone decides.
    const std::vector<P> walkRun = {{0, 0},  {0, 1},  {0, 2},   {1, 0},   {2, 0},
                                    {-1, 0}, {-2, 0}, {0.7, -0.7}, {-1.4, -1.4}};
    const std::vector<P> scattered = {{-1, -1}, {1, -1}, {0, 1.2}, {0.3, 0.1}, {-1.5, 0.8}, {1.6, 1.1}};
    const struct
    {
        const char* name;
        uint32_t type;
        std::vector<P> positions;
        std::function<std::vector<double>(const std::vector<P>&, P)> reference;
        double epsilon;
    } layouts[] = {
        {"simple directional with a centre", SimpleDirectional2D, cardinal, ReferenceSimpleDirectional, 2e-5},
        {"simple directional without centre", SimpleDirectional2D, ring, ReferenceSimpleDirectional, 2e-5},
        // Single-precision acos of a cosine next to 1 is off by up to ~3e-4 rad: inputs in line with a child show it.
        {"freeform directional, walk and run rings", FreeformDirectional2D, walkRun, ReferenceFreeformDirectional, 5e-4},
        {"freeform directional without centre", FreeformDirectional2D, ring, ReferenceFreeformDirectional, 5e-4},
        {"freeform cartesian", FreeformCartesian2D, scattered, ReferenceFreeformCartesian, 2e-5},
        {"freeform cartesian, a grid of five", FreeformCartesian2D, cardinal, ReferenceFreeformCartesian, 2e-5},
    };
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        const BlendTreeConstant* tree = Tree2D(layout.type, layout.positions);
        // The built tree must pass validation first, or a wrong weight could stem from a bad table
        // and not from the weighting.
        ASSERT_TRUE(ValidateBlendTree(*tree, m_Parameters));
        const BlendTreeNodeConstant& node = *tree->m_NodeArray[0];
        const size_t n = layout.positions.size();
        // 21 by 21 inputs from -2.5 to 2.5, which include the origin and points outside the
        // layouts. Multiples of 0.25 are exact in float, so the conversion adds no error of its
        // own.
        for (int ix = -10; ix <= 10; ++ix)
            for (int iy = -10; iy <= 10; ++iy)
            {
                const P v{0.25 * ix, 0.25 * iy};
                // Filled with -1 so that a weight the call fails to write is caught by the checks
                // below.
                std::vector<float> weights(n, -1.0f);
                GetBlendTreeWeights(node, *m_Workspace, weights.data(), float(v.x), float(v.y));
                const std::vector<double> expected = layout.reference(layout.positions, v);
                double sum = 0;
                for (size_t i = 0; i < n; ++i)
                {
                    EXPECT_NEAR(weights[i], expected[i], layout.epsilon) << "child " << i << " at (" << v.x << ", " << v.y << ")";
                    EXPECT_GE(weights[i], 0.0f);
                    sum += weights[i];
                }
                EXPECT_NEAR(sum, 1.0, 2e-5) << "(" << v.x << ", " << v.y << ")";
            }
        // At a child's position that child takes all the weight.
        for (size_t i = 0; i < n; ++i)
        {
            std::vector<float> weights(n);
            GetBlendTreeWeights(node, *m_Workspace, weights.data(), float(layout.positions[i].x), float(layout.positions[i].y));
            // The simple directional weighting is left out here; DirectionalEdgeCases checks it
            // inside and beyond a child's position.
            if (layout.type != SimpleDirectional2D)
            {
                EXPECT_NEAR(weights[i], 1.0f, 1e-5f) << i;
            }
        }
    }

    // 1D, with a flat step between two equal thresholds: the later child takes it.
    const std::vector<double> thresholds = {-1, 0, 0, 0.5, 2};
    BlendTreeNodeDesc root;
    root.parameterX = kSpeed;
    for (size_t i = 0; i < thresholds.size(); ++i)
    {
        root.children.push_back(uint32_t(i + 1));
        root.thresholds.push_back(float(thresholds[i]));
    }
    std::vector<BlendTreeNodeDesc> nodes = {root};
    for (size_t i = 0; i < thresholds.size(); ++i)
        nodes.push_back(BlendTreeNodeDesc::Leaf(uint32_t(i)));
    const BlendTreeConstant* tree = Tree(nodes);
    // Steps of 0.2 from -2.8 to 2.8 pass both ends of the thresholds, and i = 0 lands exactly on
    // the equal pair.
    for (int i = -14; i <= 14; ++i)
    {
        const double x = 0.2 * i;
        std::vector<float> weights(thresholds.size(), -1.0f);
        GetBlendTreeWeights(*tree->m_NodeArray[0], *m_Workspace, weights.data(), float(x), 0.0f);
        const std::vector<double> expected = Reference1D(thresholds, x);
        for (size_t c = 0; c < thresholds.size(); ++c)
            EXPECT_NEAR(weights[c], expected[c], 1e-6) << "child " << c << " at " << x;
    }
    // Expected values written out by hand, so that a mistake shared by Reference1D and the tested
    // code would still show. At -0.25, between -1 and 0, child 0 gets 0.25 and child 1 gets 0.75.
    const struct
    {
        float x;
        std::vector<float> expected;
    } cases1D[] = {
        {-5.0f, {1, 0, 0, 0, 0}}, // below the first threshold
        {9.0f, {0, 0, 0, 0, 1}},  // above the last
        {0.0f, {0, 0, 1, 0, 0}},  // on the equal pair: the later child
        {-0.25f, {0.25f, 0.75f, 0, 0, 0}},
        {0.25f, {0, 0, 0.5f, 0.5f, 0}},
    };
    for (const auto& c : cases1D)
    {
        std::vector<float> weights(5);
        GetBlendTreeWeights(*tree->m_NodeArray[0], *m_Workspace, weights.data(), c.x, 0.0f);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(weights[i], c.expected[i], 1e-6f) << c.x << " child " << i;
    }
}

TEST_F(BlendTrees, DirectionalEdgeCases)
{
    std::vector<float> w(5);
    // On a child's direction inside its position: the child and the centre share.
    const BlendTreeConstant* centred = Tree2D(SimpleDirectional2D, {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    // The neighbours are (0, -1) and (1, 0); the input is 0.25 of the latter, which leaves 0.75
    // for the centre.
    GetBlendTreeWeights(*centred->m_NodeArray[0], *m_Workspace, w.data(), 0.25f, 0.0f);
    EXPECT_NEAR(w[1], 0.25f, 1e-6f);
    EXPECT_NEAR(w[0], 0.75f, 1e-6f);
    // Beyond its position the child takes all.
    GetBlendTreeWeights(*centred->m_NodeArray[0], *m_Workspace, w.data(), 3.0f, 0.0f);
    // The solution is 3 times the child, which leaves the centre -2; that is cut to 0 and the
    // child scaled back to 1.
    EXPECT_NEAR(w[1], 1.0f, 1e-6f);
    EXPECT_NEAR(w[0], 0.0f, 1e-6f);
    // Without centre the rest spreads evenly over all children.
    const BlendTreeConstant* open = Tree2D(SimpleDirectional2D, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    std::vector<float> four(4);
    GetBlendTreeWeights(*open->m_NodeArray[0], *m_Workspace, four.data(), 0.5f, 0.0f);
    // Its own 0.5 plus a quarter of the other 0.5, which is shared by the four children.
    EXPECT_NEAR(four[0], 0.5f + 0.125f, 1e-6f);
    EXPECT_NEAR(four[1], 0.125f, 1e-6f);
    EXPECT_NEAR(four[2], 0.125f, 1e-6f);
    // At the origin without a centre: evenly.
    GetBlendTreeWeights(*open->m_NodeArray[0], *m_Workspace, four.data(), 0.0f, 0.0f);
    for (float x : four)
        EXPECT_NEAR(x, 0.25f, 1e-6f);
    // Two children at the origin: no weight at all.
    const BlendTreeConstant* twoCentres = Tree2D(SimpleDirectional2D, {{0, 0}, {1, 0}, {0, 0}});
    // Starts at -1 so that the zeros must have been written by the call. The input is off the
    // origin, where the reference would give the first centre everything.
    std::vector<float> three(3, -1.0f);
    GetBlendTreeWeights(*twoCentres->m_NodeArray[0], *m_Workspace, three.data(), 0.5f, 0.5f);
    EXPECT_EQ(three, std::vector<float>(3, 0.0f));
    // Two opposite children span nothing: the input between them leaves them the even share.
    const BlendTreeConstant* opposite = Tree2D(SimpleDirectional2D, {{1, 0}, {-1, 0}});
    std::vector<float> two(2, -1.0f);
    GetBlendTreeWeights(*opposite->m_NodeArray[0], *m_Workspace, two.data(), 0.0f, 1.0f);
    EXPECT_NEAR(two[0], 0.5f, 1e-6f);
    EXPECT_NEAR(two[1], 0.5f, 1e-6f);

    // Freeform directional at the origin: all angles 0, the magnitudes decide.
    const std::vector<P> walkRun = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {-1, 0}};
    const BlendTreeConstant* freeform = Tree2D(FreeformDirectional2D, walkRun);
    GetBlendTreeWeights(*freeform->m_NodeArray[0], *m_Workspace, w.data(), 0.0f, 0.0f);
    EXPECT_NEAR(w[0], 1.0f, 1e-6f);
    // The workspace still holds the vectors of the last call, whose x is the angle; the tolerance
    // of 0 demands exact zeros.
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(m_Workspace->m_ChildInputVectorArray[i].x, 0.0f, 0.0f) << i;
    // Halfway to the walk circle straight ahead: centre and forward walk share.
    GetBlendTreeWeights(*freeform->m_NodeArray[0], *m_Workspace, w.data(), 0.0f, 0.5f);
    EXPECT_NEAR(w[0], 0.5f, 1e-5f);
    EXPECT_NEAR(w[1], 0.5f, 1e-5f);
}

TEST_F(BlendTrees, LeavesAndWeightedDurationOfNestedTrees)
{
    // 1D by speed over: a leaf, a cartesian 2D node of three leaves, a leaf.
    BlendTreeNodeDesc root;
    root.parameterX = kSpeed;
    // Node 2 is the nested blend node and its children 3 to 5 sit between it and the last leaf, 6,
    // because a child must come after its parent.
    root.children = {1, 2, 6};
    root.thresholds = {0, 1, 2};
    BlendTreeNodeDesc plane;
    plane.type = FreeformCartesian2D;
    plane.parameterX = kX;
    plane.parameterY = kY;
    plane.children = {3, 4, 5};
    plane.positions = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    // The second argument of Leaf is a duration factor: its size scales the clip's length, and a
    // negative value makes the leaf play in reverse.
    std::vector<BlendTreeNodeDesc> nodes = {root, BlendTreeNodeDesc::Leaf(100), plane, BlendTreeNodeDesc::Leaf(101, -1.0f),
                                            BlendTreeNodeDesc::Leaf(102), BlendTreeNodeDesc::Leaf(103, 2.0f),
                                            BlendTreeNodeDesc::Leaf(104)};
    nodes[4].mirror = true;
    nodes[4].cycleOffset = 0.25f;
    const BlendTreeConstant* tree = Tree(nodes);
    ASSERT_TRUE(ValidateBlendTree(*tree, m_Parameters));
    // Leaf j reads clip set entry 2 + j: lengths 1.5, 2, 3, 4, 5.
    const ControllerClipSet set = ClipSet({9, 9, 1.5f, 2, 3, 4, 5});
    BlendTreeMemory* memory = CreateBlendTreeMemory(m_Parameters, m_Allocator);
    // Evaluation reads the fixture's values directly, so later calls to Set take effect without a
    // copy.
    memory->m_Values = m_Values;
    BlendTreeOutput* output = CreateBlendTreeOutput(8, m_Allocator);

    // Between thresholds 0 and 1 this gives the first leaf 0.25 and the nested node 0.75, by which
    // the weights below it are multiplied.
    Set(kSpeed, 0.75f);
    Set(kX, 0.2f);
    Set(kY, 0.3f);
    // The raw weights are 0.7, 0.2 and 0.3 with sum 1.2, so the three leaves get about 0.583,
    // 0.167 and 0.25 of the nested node's share.
    const std::vector<double> plane3 = ReferenceFreeformCartesian({{0, 0}, {1, 0}, {0, 1}}, {0.2, 0.3});
    const int32_t count = EvaluateBlendTree(*tree, *memory, *output, *m_Workspace, set, 2);
    ASSERT_EQ(count, 4); // the last leaf has weight 0
    const struct
    {
        int32_t clip;
        double weight;
        bool reverse, mirror;
        float offset;
        double length; // length × |duration|
    } expected[] = {
        {100, 0.25, false, false, 0, 1.5},
        {101, 0.75 * plane3[0], true, false, 0, 2},
        {102, 0.75 * plane3[1], false, true, 0.25f, 3},
        {103, 0.75 * plane3[2], false, false, 0, 8},
    };
    // The weighted sum is 0.25 * 1.5 + 0.4375 * 2 + 0.125 * 3 + 0.1875 * 8 = 3.125.
    double duration = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const BlendTreeLeaf& leaf = output->m_LeafArray[i];
        EXPECT_EQ(leaf.m_ClipID, expected[i].clip) << i;
        EXPECT_NEAR(leaf.m_Weight, expected[i].weight, 1e-6) << i;
        EXPECT_EQ(leaf.m_Reverse, expected[i].reverse) << i;
        EXPECT_EQ(leaf.m_Mirror, expected[i].mirror) << i;
        EXPECT_EQ(leaf.m_CycleOffset, expected[i].offset) << i;
        duration += expected[i].weight * expected[i].length;
    }
    EXPECT_NEAR(output->m_Duration, duration, 1e-5);
    for (int32_t i = count; i < output->m_Capacity; ++i)
        EXPECT_EQ(output->m_LeafArray[i].m_ClipID, -1) << i;

    // A full output keeps what fits.
    BlendTreeOutput* small = CreateBlendTreeOutput(2, m_Allocator);
    EXPECT_EQ(EvaluateBlendTree(*tree, *memory, *small, *m_Workspace, set, 2), 2);
    EXPECT_EQ(small->m_LeafArray[1].m_ClipID, 101);

    // Speed 2: only the last leaf. A leaf without clip counts no length.
    Set(kSpeed, 2.0f);
    const ControllerClipSet holes = ClipSet({0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(EvaluateBlendTree(*tree, *memory, *output, *m_Workspace, holes, 2), 1);
    EXPECT_EQ(output->m_LeafArray[0].m_ClipID, 104);
    // One leaf was found but has no length, so the duration is 0; the fallback of 1 applies when
    // there is no leaf at all.
    EXPECT_EQ(output->m_Duration, 0.0f);

    // A single-leaf tree: weight 1, its clip's length times |duration|.
    const BlendTreeConstant* single = Tree({BlendTreeNodeDesc::Leaf(7, -2.0f)});
    const ControllerClipSet one = ClipSet({1.25f});
    EXPECT_EQ(EvaluateBlendTree(*single, *memory, *output, *m_Workspace, one, 0), 1);
    EXPECT_EQ(output->m_LeafArray[0].m_Weight, 1.0f);
    EXPECT_TRUE(output->m_LeafArray[0].m_Reverse);
    // 1.25 times the size of the factor -2.
    EXPECT_NEAR(output->m_Duration, 2.5f, 1e-6f);

    // Every leaf at weight 0 (two centres), and a node whose parameter is missing: no leaf, duration 1.
    const BlendTreeConstant* none = Tree2D(SimpleDirectional2D, {{0, 0}, {0, 0}});
    // X and Y still hold 0.2 and 0.3 from above, so the input is off the origin and the two
    // centres yield zero weights.
    EXPECT_EQ(EvaluateBlendTree(*none, *memory, *output, *m_Workspace, one, 0), 0);
    EXPECT_EQ(output->m_Duration, 1.0f);
    // The output is reused and held clip 7 in this slot, so an evaluation without leaves must
    // clear it.
    EXPECT_EQ(output->m_LeafArray[0].m_ClipID, -1);
    std::vector<BlendTreeNodeDesc> unknown = {root, BlendTreeNodeDesc::Leaf(1), BlendTreeNodeDesc::Leaf(2),
                                              BlendTreeNodeDesc::Leaf(3)};
    // The copied root names node 6, which does not exist in this tree of four.
    unknown[0].children = {1, 2, 3};
    unknown[0].parameterX = NameID("Missing");
    const BlendTreeConstant* orphan = Tree(unknown);
    // Takes up the message that the refused validation writes.
    ConsoleCapture capture;
    EXPECT_FALSE(ValidateBlendTree(*orphan, m_Parameters));
    EXPECT_EQ(EvaluateBlendTree(*orphan, *memory, *output, *m_Workspace, set, 0), 0);
    EXPECT_EQ(output->m_Duration, 1.0f);
    // An empty tree likewise.
    const BlendTreeConstant* empty = Tree({});
    EXPECT_EQ(EvaluateBlendTree(*empty, *memory, *output, *m_Workspace, set, 0), 0);
    EXPECT_EQ(output->m_Duration, 1.0f);

    DestroyBlendTreeOutput(small, m_Allocator);
    DestroyBlendTreeOutput(output, m_Allocator);
    DestroyBlendTreeMemory(memory, m_Allocator);
}

// Spoiled indices and counts: whatever the validator accepts evaluates
// inside its arrays (the sanitizers watch every read and write).
TEST_F(BlendTrees, WhatTheValidatorAcceptsEvaluatesInsideTheTree)
{
    BlendTreeNodeDesc root;
    root.parameterX = kSpeed;
    root.children = {1, 2, 6};
    root.thresholds = {0, 1, 2};
    BlendTreeNodeDesc plane;
    plane.type = FreeformDirectional2D;
    plane.parameterX = kX;
    plane.parameterY = kY;
    plane.children = {3, 4, 5};
    plane.positions = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    const std::vector<BlendTreeNodeDesc> nodes = {root, BlendTreeNodeDesc::Leaf(1), plane, BlendTreeNodeDesc::Leaf(2),
                                                  BlendTreeNodeDesc::Leaf(3), BlendTreeNodeDesc::Leaf(4), BlendTreeNodeDesc::Leaf(5)};
    const ControllerClipSet set = ClipSet({1, 2, 3, 4, 5});
    BlendTreeMemory* memory = CreateBlendTreeMemory(m_Parameters, m_Allocator);
    memory->m_Values = m_Values;
    BlendTreeOutput* output = CreateBlendTreeOutput(4, m_Allocator);
    // The trees here are built without Tree, so the fixture has no workspace for them; one sized
    // for the seven nodes serves each round.
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(uint32_t(nodes.size()), m_Allocator);
    // A fixed seed repeats the same spoilings on each run, so a failure can be reproduced.
    VorlixRandom random(105);
    int accepted = 0, refused = 0;
    for (int round = 0; round < 300; ++round)
    {
        BlendTreeConstant* tree = builder::BuildBlendTree(nodes, m_Allocator);
        BlendTreeNodeConstant& top = *tree->m_NodeArray[0];
        Blend2dDataConstant& data = *tree->m_NodeArray[2]->m_Blend2dData;
        const uint32_t neighbourCount = data.m_ChildNeighborListCount;
        // Each round spoils one thing in a fresh tree. The ranges mix values that still fit with
        // ones that do not: a child index from 0 to 8 can hit an earlier node, a valid later one
        // or one past the last, 6.
        switch (random.Int(0, 6))
        {
        case 0: top.m_ChildIndices[uint32_t(random.Int(0, 2))] = uint32_t(random.Int(0, 8)); break;
        case 1: tree->m_NodeArray[2]->m_ChildIndices[uint32_t(random.Int(0, 2))] = uint32_t(random.Int(0, 8)); break;
        case 2: top.m_Blend1dData->m_ChildThresholdCount = uint32_t(random.Int(0, 3)); break;
        case 3: data.m_ChildPositionCount = uint32_t(random.Int(0, 4)); break;
        case 4: data.m_ChildPairVectorCount = uint32_t(random.Int(0, 9)); break;
        case 5: data.m_ChildNeighborListArray[uint32_t(random.Int(0, 2))].m_NeighborArray[0] = uint32_t(random.Int(0, 4)); break;
        // kFlag is a Bool and has to be refused, while kY is a float and leaves the tree valid.
        default: top.m_BlendEventID = random.Int(0, 1) == 0 ? kFlag : kY; break;
        }
        ConsoleCapture capture;
        if (!ValidateBlendTree(*tree, m_Parameters))
            ++refused;
        else
        {
            ++accepted;
            Set(kSpeed, random.Range(-1.0f, 3.0f));
            Set(kX, random.Range(-2.0f, 2.0f));
            Set(kY, random.Range(-2.0f, 2.0f));
            // With five entries in the clip set, an offset of 1 or 2 makes the last leaves look
            // past its end, which the evaluation has to cope with.
            const int32_t count = EvaluateBlendTree(*tree, *memory, *output, *workspace, set, uint32_t(random.Int(0, 2)));
            EXPECT_LE(count, output->m_Capacity);
        }
        data.m_ChildNeighborListCount = neighbourCount;
        DestroyBlendTreeConstant(tree, m_Allocator);
    }
    // Both outcomes must occur often enough, or the loop could pass without testing anything.
    EXPECT_GT(accepted, 30);
    EXPECT_GT(refused, 30);
    DestroyBlendTreeWorkspace(workspace, m_Allocator);
    DestroyBlendTreeOutput(output, m_Allocator);
    DestroyBlendTreeMemory(memory, m_Allocator);
}

TEST_F(BlendTrees, ValidatorRefusesWhatEvaluationWouldMisread)
{
    BlendTreeNodeDesc root;
    root.parameterX = kSpeed;
    root.children = {1, 2};
    root.thresholds = {0, 1};
    BlendTreeNodeDesc plane;
    plane.type = FreeformDirectional2D;
    plane.parameterX = kX;
    plane.parameterY = kY;
    plane.children = {3, 4};
    plane.positions = {Vector2f(0, 0), Vector2f(1, 0)};
    // Node 0 has children 1 and 2, and node 2 has children 3 and 4. The expected messages below
    // quote these indices and counts.
    const std::vector<BlendTreeNodeDesc> sound = {root, BlendTreeNodeDesc::Leaf(1), plane, BlendTreeNodeDesc::Leaf(2),
                                                  BlendTreeNodeDesc::Leaf(3)};
    using Spoil = std::function<void(BlendTreeConstant&)>;
    const auto node = [](BlendTreeConstant& t, uint32_t n) -> BlendTreeNodeConstant& { return *t.m_NodeArray[n]; };
    // Each entry damages one thing in a sound tree and gives the message it must cause. An empty
    // message means the tree has to be accepted.
    const struct
    {
        const char* name;
        Spoil spoil;
        std::string message;
    } cases[] = {
        {"sound", [](BlendTreeConstant&) {}, ""},
        {"missing parameter", [&](BlendTreeConstant& t) { node(t, 0).m_BlendEventID = NameID("Missing"); },
         "blend tree node 0 blends by parameter " + std::to_string(NameID("Missing")) + ", which the controller does not have."},
        {"missing y parameter", [&](BlendTreeConstant& t) { node(t, 2).m_BlendEventYID = 5; },
         "blend tree node 2 blends by parameter 5, which the controller does not have."},
        {"bool parameter", [&](BlendTreeConstant& t) { node(t, 2).m_BlendEventID = kFlag; },
         "blend tree node 2 blends by parameter " + std::to_string(kFlag) + ", which is not a float."},
        {"child before its parent", [&](BlendTreeConstant& t) { node(t, 2).m_ChildIndices[0] = 1; },
         "blend tree node 2 has child 1, which is not a later node of the 5."},
        {"child outside", [&](BlendTreeConstant& t) { node(t, 2).m_ChildIndices[1] = 5; },
         "blend tree node 2 has child 5, which is not a later node of the 5."},
        {"two parents", [&](BlendTreeConstant& t) { node(t, 0).m_ChildIndices[1] = 3; },
         "blend tree node 3 is a child of two parents."},
        {"thresholds short", [&](BlendTreeConstant& t) { node(t, 0).m_Blend1dData->m_ChildThresholdCount = 1; },
         "1D blend tree node 0 has 1 thresholds for 2 children."},
        {"no 1D data", [&](BlendTreeConstant& t) { node(t, 0).m_Blend1dData = nullptr; },
         "1D blend tree node 0 has 0 thresholds for 2 children."},
        {"positions short", [&](BlendTreeConstant& t) { node(t, 2).m_Blend2dData->m_ChildPositionCount = 1; },
         "2D blend tree node 2 has 1 positions for 2 children."},
        {"pair table short", [&](BlendTreeConstant& t) { node(t, 2).m_Blend2dData->m_ChildPairAvgMagInvCount = 3; },
         "2D blend tree node 2 has 3 pair magnitude inverses for 2 children."},
        {"neighbour outside", [&](BlendTreeConstant& t) { node(t, 2).m_Blend2dData->m_ChildNeighborListArray[1].m_NeighborArray[0] = 2; },
         "2D blend tree node 2: child 1 names neighbour 2 of 2 children."},
        {"no 2D data", [&](BlendTreeConstant& t) { node(t, 2).m_Blend2dData = nullptr; },
         "2D blend tree node 2 has no blend data."},
        {"missing node", [&](BlendTreeConstant& t) { t.m_NodeArray[4] = nullptr; }, "blend tree node 4 is missing."},
    };
    for (const auto& test : cases)
    {
        // A new tree for each case, so that damage does not carry over to the next.
        BlendTreeConstant* tree = builder::BuildBlendTree(sound, m_Allocator);
        // Keep what the spoiling unlinks, to free it.
        std::vector<BlendTreeNodeConstant> originals;
        for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
            originals.push_back(*tree->m_NodeArray[n]);
        BlendTreeNodeConstant* last = tree->m_NodeArray[4].Get();
        test.spoil(*tree);
        // Scoped to the loop body, so each case sees only its own output.
        ConsoleCapture capture;
        EXPECT_EQ(ValidateBlendTree(*tree, m_Parameters, 3), test.message.empty()) << test.name;
        // Acceptance must also be silent: a warning for the sound tree would fail here.
        if (test.message.empty())
            EXPECT_EQ(capture.WriteCount(), 0u) << test.name << capture.Text();
        else
            EXPECT_TRUE(capture.Contains("Invalid animation data: " + test.message)) << test.name << ": " << capture.Text();
        // Has to come before the loop, which dereferences each node, and one case sets this entry
        // to null.
        tree->m_NodeArray[4] = last;
        for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
        {
            // Some cases null these pointers; without restoring them the destroy call could not
            // reach the data blocks.
            tree->m_NodeArray[n]->m_Blend1dData = originals[n].m_Blend1dData.Get();
            tree->m_NodeArray[n]->m_Blend2dData = originals[n].m_Blend2dData.Get();
            if (BlendTreeNodeConstant* k = tree->m_NodeArray[n].Get(); k->m_Blend2dData.Get() != nullptr)
                k->m_Blend2dData->m_ChildNeighborListCount = 2;
        }
        DestroyBlendTreeConstant(tree, m_Allocator);
    }
}
} // namespace
} // namespace vorlix
