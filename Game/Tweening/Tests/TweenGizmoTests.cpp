// Path gizmos: the lines each family draws (or the errors the unavailable
// style logs instead), in which colour, from node arrays and transforms;
// empty paths touch nothing.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "Game/Tweening/TweenDefaults.h"

#include "ScriptingApi/Core/Transform.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <string>
#include <vector>

namespace GizmoTest
{
using namespace TweeningTest;
using KeltoEngine::Color;
using KeltoEngine::Vector3;

using TweenGizmoTest = TweenTest;

// Checks path gizmos by swapping the engine's line and colour calls for recorders that append to
// s_Lines and s_Colours, then comparing what was recorded. Each drawing family is a row of four
// function pointers, one per overload, with flags that choose the expected outcome, so one loop
// covers all of them. RecordGizmos has to run before anything is drawn, and because the recordings
// are globals, a loop that checks single calls clears them before each one. Families marked
// unavailable are judged by console writes instead of lines.
struct Line
{
    Vector3 from, to;
};
std::vector<Line> s_Lines;
std::vector<Color> s_Colours;

void RecordLine(const Vector3f* from, const Vector3f* to)
{
    s_Lines.push_back({Vector3(from->x, from->y, from->z), Vector3(to->x, to->y, to->z)});
}

void RecordColour(const ColorRGBA* colour) { s_Colours.push_back(Color(colour->r, colour->g, colour->b, colour->a)); }

void RecordGizmos()
{
    // The key has to match the bound signature exactly. The Vector3& parameters arrive as
    // pointers, which is why the recorders copy the values out rather than keep the addresses.
    Aotrun::AddInternalCall("KeltoEngine.Gizmos::INTERNAL_CALL_DrawLine(KeltoEngine.Vector3&,KeltoEngine.Vector3&)",
                            &RecordLine);
    Aotrun::AddInternalCall("KeltoEngine.Gizmos::INTERNAL_set_color(KeltoEngine.Color&)", &RecordColour);
    s_Lines.clear();
    s_Colours.clear();
}

using Vectors = Ref<Array<Vector3>>;
using Transforms = Ref<Array<KeltoEngine::Transform>>;

// One row per drawing function. The four pointers follow the overload numbers 0 to 3 used by the
// switch in the first test.
struct Family
{
    const char* name;
    void (*plain)(Vectors);
    void (*coloured)(Vectors, Color);
    void (*fromTransforms)(Transforms);
    void (*fromTransformsColoured)(Transforms, Color);
    // Chooses between the expectation for a sampled curve and the one for straight lines between
    // nodes.
    bool curve;
    // True where one console write per segment is expected in place of the line; the colour is
    // still set once.
    bool unavailable;
};

template<void (*Plain)(Vectors), void (*Coloured)(Vectors, Color), void (*FromTransforms)(Transforms),
         void (*FromTransformsColoured)(Transforms, Color)>
Family MakeFamily(const char* name, bool curve, bool unavailable)
{
    return {name, Plain, Coloured, FromTransforms, FromTransformsColoured, curve, unavailable};
}

// The casts are needed because &Tweener::Name alone names a whole overload set; each cast picks
// one signature. #Name turns the same token into the label shown in failure traces.
#define KELTO_GIZMO_FAMILY(Name, curve, unavailable)                                                               \
    MakeFamily<static_cast<void (*)(Vectors)>(&Tweener::Name), static_cast<void (*)(Vectors, Color)>(&Tweener::Name), \
               static_cast<void (*)(Transforms)>(&Tweener::Name),                                                    \
               static_cast<void (*)(Transforms, Color)>(&Tweener::Name)>(#Name, curve, unavailable)

std::vector<Family> Families()
{
    return {KELTO_GIZMO_FAMILY(DrawNodeLines, false, false),  KELTO_GIZMO_FAMILY(DrawNodeLinesGizmo, false, false),
            KELTO_GIZMO_FAMILY(DrawNodeLinesUnavailable, false, true), KELTO_GIZMO_FAMILY(DrawCurve, true, false),
            KELTO_GIZMO_FAMILY(DrawCurveGizmo, true, false),  KELTO_GIZMO_FAMILY(DrawCurveUnavailable, true, true)};
}
#undef KELTO_GIZMO_FAMILY

// Compares exactly, without tolerance: a colour should reach the gizmo call unchanged.
bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST_F(TweenGizmoTest, EveryFamilyDrawsItsLinesOrLogsOneErrorPerSegment)
{
    RecordGizmos();
    const Vector3 nodes[] = {Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, 0, 3)};
    Vectors points = Array<Vector3>::New(3);
    Transforms transforms = Array<KeltoEngine::Transform>::New(3);
    for (int i = 0; i < 3; ++i)
    {
        points[i] = nodes[i];
        // The transforms stand on the same points as the array, so node and transform overloads
        // share one set of expectations.
        transforms[i] = NewObject("Node")->get_transform();
        transforms[i]->set_position(nodes[i]);
    }
    const Color red(1, 0, 0, 1);
    const Color white(1, 1, 1, 1);
    for (const Family& family : Families())
        for (int overload = 0; overload < 4; ++overload)
        {
            SCOPED_TRACE(std::string(family.name) + " overload " + std::to_string(overload));
            s_Lines.clear();
            s_Colours.clear();
            // Made anew for each overload, so the write counts below belong to a single call.
            ConsoleCapture console;
            switch (overload)
            {
            case 0: family.plain(points); break;
            case 1: family.coloured(points, red); break;
            case 2: family.fromTransforms(transforms); break;
            default: family.fromTransformsColoured(transforms, red); break;
            }
            // Stops the test here if the colour was not set exactly once, since the next line
            // reads element 0.
            ASSERT_EQ(s_Colours.size(), 1u);
            // Odd overloads, 1 and 3, were passed red; 0 and 2 take the default line colour,
            // expected to be white.
            EXPECT_TRUE(Same(s_Colours[0], overload % 2 ? red : white));
            // Three nodes give two straight segments; a curve through them is expected as 60, with
            // samples 1/60 apart.
            const size_t segments = family.curve ? 60 : 2;
            if (family.unavailable)
            {
                EXPECT_TRUE(s_Lines.empty());
                EXPECT_EQ(console.WriteCount(), segments) << console.Text();
                continue;
            }
            EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
            ASSERT_EQ(s_Lines.size(), segments);
            if (family.curve)
            {
                // Newer sample first: back from 1/60 to the first node, and
                // from the last node back to 59/60.
                EXPECT_TRUE(Near(s_Lines.front().from, Tweener::PathPointAt(points, 1.0f / 60)));
                EXPECT_TRUE(Near(s_Lines.front().to, nodes[0]));
                EXPECT_TRUE(Near(s_Lines.back().from, nodes[2]));
                EXPECT_TRUE(Near(s_Lines.back().to, Tweener::PathPointAt(points, 59.0f / 60)));
                // The segments form one unbroken chain running backward: each ends exactly where
                // the one before it starts.
                for (size_t i = 1; i < s_Lines.size(); ++i)
                    EXPECT_EQ(s_Lines[i].to, s_Lines[i - 1].from) << "segment " << i;
            }
            else
            {
                // Straight lines run forward from node to node, unlike the curve's segments.
                EXPECT_EQ(s_Lines[0].from, nodes[0]);
                EXPECT_EQ(s_Lines[0].to, nodes[1]);
                EXPECT_EQ(s_Lines[1].from, nodes[1]);
                EXPECT_EQ(s_Lines[1].to, nodes[2]);
            }
        }
}

TEST_F(TweenGizmoTest, EmptyPathsTouchNothingAndTheDefaultColourIsReadAtTheCall)
{
    RecordGizmos();
    ConsoleCapture console;
    for (const Family& family : Families())
    {
        // With no nodes not even the colour may be set, so both recordings stay empty through all
        // the families.
        family.plain(Array<Vector3>::New(0));
        family.coloured(Array<Vector3>::New(0), Color(1, 0, 0, 1));
        family.fromTransforms(Array<KeltoEngine::Transform>::New(0));
        family.fromTransformsColoured(Array<KeltoEngine::Transform>::New(0), Color(1, 0, 0, 1));
    }
    EXPECT_TRUE(s_Lines.empty());
    EXPECT_TRUE(s_Colours.empty());
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();

    // One node: no segment, the colour still set.
    Vectors one = Array<Vector3>::New(1);
    // A reference to the shared statics: the assignment below changes the default for every later
    // caller until it is put back.
    Game::TweenDefaults::StaticFields& defaults = Game::TweenDefaults::Statics();
    const Color saved = defaults.lineColour;
    defaults.lineColour = Color(0, 1, 0, 1);
    Tweener::DrawNodeLines(one);
    // Restored before the checks, because a failing ASSERT returns at once and would leave the
    // green default to later tests.
    defaults.lineColour = saved;
    EXPECT_TRUE(s_Lines.empty());
    ASSERT_EQ(s_Colours.size(), 1u);
    EXPECT_TRUE(Same(s_Colours[0], Color(0, 1, 0, 1)));
    // A style of another name draws and logs nothing.
    Tweener::DrawCurveWith(Array<Vector3>::New(2), Color(1, 1, 1, 1), "another"_s);
    // Two nodes would be enough for a segment, so it is the style name that keeps the recording
    // empty.
    EXPECT_TRUE(s_Lines.empty());
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}
} // namespace GizmoTest
