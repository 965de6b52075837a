// Path gizmos: a path as the straight lines between its nodes or as its
// curve (20 segments per node). The player's gizmo calls draw nothing, so on
// a device these only spend the computation.
#include "Game/Tweening/TweenDefaults.h"
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Gizmos.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Gizmos;
using KeltoEngine::Vector3;

namespace
{
using Worker = void (*)(Ref<Array<Vector3>>, Color, Ref<System::String>);

// Shared front of the Vector3 overloads: the worker pointer picks straight lines or the curve, and
// the style string passes through for the worker to interpret. The array must exist, because its
// length is read first.
void Draw(Worker worker, const Ref<Array<Vector3>>& nodes, Color colour, const Ref<System::String>& style)
{
    // An empty path ends here, before any worker runs. DrawCurveWith needs this, since it samples
    // the curve at 0 ahead of its loop.
    if (nodes->Length() == 0)
        return;
    worker(nodes, colour, style);
}

// Both workers take only Vector3 nodes, so Transforms are turned into positions here on each call;
// a node that has moved is drawn at its new place by the next call.
void Draw(Worker worker, const Ref<Array<KeltoEngine::Transform>>& nodes, Color colour,
          const Ref<System::String>& style)
{
    if (nodes->Length() == 0)
        return;
    worker(TweenTable::NodePositions(nodes), colour, style);
}

// Read from the shared defaults at each call, so a changed line colour shows from the next draw
// on.
Color DefaultColour() { return TweenDefaults::Statics().lineColour; }
} // namespace

// The style names are compared by content inside the workers. Wrappers and workers both take them
// from these two getters, which keeps the two sides matching.
Ref<System::String> Tweener::GizmoDrawStyle() { return "gizmo"_s; }
Ref<System::String> Tweener::UnavailableDrawStyle() { return "unavailable"_s; }

// Joins each node to the next, so n nodes give n - 1 lines: four nodes give three, and a single
// node gives none.
void Tweener::DrawNodeLinesWith(Ref<Array<Vector3>> points, Color colour, Ref<System::String> style)
{
    // Set once ahead of the loop, as DrawLine takes no colour of its own.
    Gizmos::set_color(colour);
    for (int32_t i = 0; i < points->Length() - 1; ++i)
    {
        // The style is tested per line, so the unavailable style logs one error for each line it
        // would have drawn. Any other string passes both tests and does nothing.
        if (System::String::Equals(style.Get(), GizmoDrawStyle().Get()))
            Gizmos::DrawLine(points[i], points[i + 1]);
        else if (System::String::Equals(style.Get(), UnavailableDrawStyle().Get()))
            KeltoEngine::Debug::LogError("Tweener: path lines cannot be drawn in this style."_s);
    }
}

// Approximates the curve by short chords between samples at evenly spaced parameters from 0 to 1.
void Tweener::DrawCurveWith(Ref<Array<Vector3>> nodes, Color colour, Ref<System::String> style)
{
    Ref<Array<Vector3>> points = MakeSplinePoints(nodes);
    // The sample at 0 gives the first chord its starting end, which is why the loop begins at 1.
    Vector3 previous = SampleSpline(points, 0);
    Gizmos::set_color(colour);
    // Counted from the caller's nodes, not from the array MakeSplinePoints returns: three nodes
    // give 60 segments.
    const int32_t segments = nodes->Length() * 20;
    for (int32_t k = 1; k <= segments; ++k)
    {
        // Both operands are cast because integer division would give 0 for every k below segments.
        // With 60 segments k = 30 samples at 0.5, and the last k samples at exactly 1.
        const Vector3 current = SampleSpline(points, float(k) / float(segments));
        if (System::String::Equals(style.Get(), GizmoDrawStyle().Get()))
            Gizmos::DrawLine(current, previous);
        else if (System::String::Equals(style.Get(), UnavailableDrawStyle().Get()))
            KeltoEngine::Debug::LogError("Tweener: a path curve cannot be drawn in this style."_s);
        // Carrying the sample over joins the chords end to end and computes each point once, 61
        // samples for 60 segments.
        previous = current;
    }
}

// The overloads without a colour take the default one, and the type of the node array selects the
// Draw overload that runs.
void Tweener::DrawNodeLines(Ref<Array<Vector3>> nodes) { Draw(&DrawNodeLinesWith, nodes, DefaultColour(), GizmoDrawStyle()); }
void Tweener::DrawNodeLines(Ref<Array<Vector3>> nodes, Color colour) { Draw(&DrawNodeLinesWith, nodes, colour, GizmoDrawStyle()); }
void Tweener::DrawNodeLines(Ref<Array<KeltoEngine::Transform>> nodes) { Draw(&DrawNodeLinesWith, nodes, DefaultColour(), GizmoDrawStyle()); }
void Tweener::DrawNodeLines(Ref<Array<KeltoEngine::Transform>> nodes, Color colour)
{
    Draw(&DrawNodeLinesWith, nodes, colour, GizmoDrawStyle());
}

// Same worker, style and default colour as DrawNodeLines, so equal arguments give equal output; a
// change to one set belongs in the other too.
void Tweener::DrawNodeLinesGizmo(Ref<Array<Vector3>> nodes) { Draw(&DrawNodeLinesWith, nodes, DefaultColour(), GizmoDrawStyle()); }
void Tweener::DrawNodeLinesGizmo(Ref<Array<Vector3>> nodes, Color colour) { Draw(&DrawNodeLinesWith, nodes, colour, GizmoDrawStyle()); }
void Tweener::DrawNodeLinesGizmo(Ref<Array<KeltoEngine::Transform>> nodes) { Draw(&DrawNodeLinesWith, nodes, DefaultColour(), GizmoDrawStyle()); }
void Tweener::DrawNodeLinesGizmo(Ref<Array<KeltoEngine::Transform>> nodes, Color colour)
{
    Draw(&DrawNodeLinesWith, nodes, colour, GizmoDrawStyle());
}

// This set draws no line: every segment ends in a logged error, so five nodes log four.
void Tweener::DrawNodeLinesUnavailable(Ref<Array<Vector3>> nodes) { Draw(&DrawNodeLinesWith, nodes, DefaultColour(), UnavailableDrawStyle()); }
void Tweener::DrawNodeLinesUnavailable(Ref<Array<Vector3>> nodes, Color colour) { Draw(&DrawNodeLinesWith, nodes, colour, UnavailableDrawStyle()); }
void Tweener::DrawNodeLinesUnavailable(Ref<Array<KeltoEngine::Transform>> nodes) { Draw(&DrawNodeLinesWith, nodes, DefaultColour(), UnavailableDrawStyle()); }
void Tweener::DrawNodeLinesUnavailable(Ref<Array<KeltoEngine::Transform>> nodes, Color colour)
{
    Draw(&DrawNodeLinesWith, nodes, colour, UnavailableDrawStyle());
}

// Only the worker differs from the DrawNodeLines set; the empty check and the Transform conversion
// in Draw are the same.
void Tweener::DrawCurve(Ref<Array<Vector3>> nodes) { Draw(&DrawCurveWith, nodes, DefaultColour(), GizmoDrawStyle()); }
void Tweener::DrawCurve(Ref<Array<Vector3>> nodes, Color colour) { Draw(&DrawCurveWith, nodes, colour, GizmoDrawStyle()); }
void Tweener::DrawCurve(Ref<Array<KeltoEngine::Transform>> nodes) { Draw(&DrawCurveWith, nodes, DefaultColour(), GizmoDrawStyle()); }
void Tweener::DrawCurve(Ref<Array<KeltoEngine::Transform>> nodes, Color colour)
{
    Draw(&DrawCurveWith, nodes, colour, GizmoDrawStyle());
}

void Tweener::DrawCurveGizmo(Ref<Array<Vector3>> nodes) { Draw(&DrawCurveWith, nodes, DefaultColour(), GizmoDrawStyle()); }
void Tweener::DrawCurveGizmo(Ref<Array<Vector3>> nodes, Color colour) { Draw(&DrawCurveWith, nodes, colour, GizmoDrawStyle()); }
void Tweener::DrawCurveGizmo(Ref<Array<KeltoEngine::Transform>> nodes) { Draw(&DrawCurveWith, nodes, DefaultColour(), GizmoDrawStyle()); }
void Tweener::DrawCurveGizmo(Ref<Array<KeltoEngine::Transform>> nodes, Color colour)
{
    Draw(&DrawCurveWith, nodes, colour, GizmoDrawStyle());
}

// Still samples the whole curve, and logs an error per segment: two nodes give 40 messages.
void Tweener::DrawCurveUnavailable(Ref<Array<Vector3>> nodes) { Draw(&DrawCurveWith, nodes, DefaultColour(), UnavailableDrawStyle()); }
void Tweener::DrawCurveUnavailable(Ref<Array<Vector3>> nodes, Color colour) { Draw(&DrawCurveWith, nodes, colour, UnavailableDrawStyle()); }
void Tweener::DrawCurveUnavailable(Ref<Array<KeltoEngine::Transform>> nodes) { Draw(&DrawCurveWith, nodes, DefaultColour(), UnavailableDrawStyle()); }
void Tweener::DrawCurveUnavailable(Ref<Array<KeltoEngine::Transform>> nodes, Color colour)
{
    Draw(&DrawCurveWith, nodes, colour, UnavailableDrawStyle());
}
} // namespace Game
