// Paths: the spline through a path's nodes, sampling and measuring it, the
// path utilities, and the path move (a move to whose table holds `path`).
#include "Game/Tweening/PathSpline.h"
#include "Game/Tweening/TweenDefaults.h"
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Mathf.h"

#include <algorithm>

namespace Game
{
using KeltoEngine::Vector3;
using namespace TweenTable;


// Builds a Catmull-Rom spline through a list of nodes, then samples it, measures it and moves
// objects along it. SampleSpline expects the padded array from MakeSplinePoints, with one extra
// handle at each end; PathPointAt and PathLength take bare nodes and pad them on each call. For a
// path tween, GeneratePathTargets must run first, since it fills vector3Slots and pathSpline;
// ApplyPathTargets then samples pathSpline at the eased progress and writes the transform.
Ref<Array<Vector3>> Tweener::MakeSplinePoints(Ref<Array<Vector3>> nodes)
{
    const int32_t count = nodes->Length();
    const int32_t length = count + 2;
    Ref<Array<Vector3>> points = Array<Vector3>::New(length);
    for (int32_t k = 0; k < count; ++k)
        points[k + 1] = nodes[k];
    // Fewer than two nodes read past the end here (IndexOutOfRangeException).
    points[0] = points[1] + (points[1] - points[2]);
    // Each open end gets a handle mirrored through its end node: nodes at x = 0, 10, 30 get
    // handles at -10 and 50.
    points[length - 1] = points[length - 2] + (points[length - 2] - points[length - 3]);
    // Nodes A, B, C, A become C, A, B, C, A, B.
    if (points[1] == points[length - 2])
    {
        // Closed: the handles are the joint's neighbours, so no kink.
        points[0] = points[length - 3];
        points[length - 1] = points[2];
    }
    return points;
}

Vector3 Tweener::SampleSpline(Ref<Array<Vector3>> points, float t)
{
    // Each section needs four points in a row, so N nodes padded to N + 2 points give N - 1
    // sections.
    const int32_t sections = points->Length() - 3;
    const float scaled = t * float(sections);
    // At t = 1 the floor equals `sections`, and the four reads would run past the end. Held to the
    // last section, u becomes 1 and the sample lands on the last node. With three sections, t =
    // 0.5 gives scaled 1.5, so i = 1 and u = 0.5. A negative t is outside the range this takes.
    const int32_t i = std::min(KeltoEngine::Mathf::FloorToInt(scaled), sections - 1);
    const float u = scaled - float(i);
    const Vector3 a = points[i];
    const Vector3 b = points[i + 1];
    const Vector3 c = points[i + 2];
    const Vector3 d = points[i + 3];
    // The weights make the curve pass through b at u = 0 and c at u = 1; a and d only shape the
    // tangents.
    Vector3 sum = (-a + b * 3.0f - c * 3.0f + d) * (u * u * u) + (a * 2.0f - b * 5.0f + c * 4.0f - d) * (u * u);
    sum = sum + (-a + c) * u;
    sum = sum + b * 2.0f;
    return sum * 0.5f;
}

float Tweener::PathLength(Ref<Array<Vector3>> nodes)
{
    Ref<Array<Vector3>> points = MakeSplinePoints(nodes);
    Vector3 previous = SampleSpline(points, 0.0f);
    // Twenty straight chords per node are summed, so three nodes give 60 chords. The result is an
    // approximation that cuts slightly inside the bends.
    const int32_t samples = nodes->Length() * 20;
    float length = 0.0f;
    for (int32_t k = 1; k <= samples; ++k)
    {
        const Vector3 current = SampleSpline(points, float(k) / float(samples));
        length += Vector3::Distance(previous, current);
        previous = current;
    }
    return length;
}

float Tweener::MeasurePath(Ref<Array<KeltoEngine::Transform>> nodes) { return PathLength(NodePositions(nodes)); }

void Tweener::PlaceOnPath(Ref<KeltoEngine::GameObject> target, Ref<Array<Vector3>> nodes, float t)
{
    PlaceOnPath(target->get_transform(), nodes, t);
}

void Tweener::PlaceOnPath(Ref<KeltoEngine::Transform> target, Ref<Array<Vector3>> nodes, float t)
{
    const Vector3 point = PathPointAt(nodes, t);
    target->set_position(point);
}

void Tweener::PlaceOnPath(Ref<KeltoEngine::GameObject> target, Ref<Array<KeltoEngine::Transform>> nodes, float t)
{
    Ref<Array<Vector3>> positions = NodePositions(nodes);
    PlaceOnPath(target->get_transform(), positions, t);
}

void Tweener::PlaceOnPath(Ref<KeltoEngine::Transform> target, Ref<Array<KeltoEngine::Transform>> nodes, float t)
{
    Ref<Array<Vector3>> positions = NodePositions(nodes);
    PlaceOnPath(target, positions, t);
}

// The padded array is rebuilt on every call; the path move avoids that by keeping pathSpline.
Vector3 Tweener::PathPointAt(Ref<Array<Vector3>> nodes, float t) { return SampleSpline(MakeSplinePoints(nodes), t); }

Vector3 Tweener::PathPointAt(Ref<Array<KeltoEngine::Transform>> nodes, float t)
{
    return PathPointAt(NodePositions(nodes), t);
}

void Tweener::GeneratePathTargets()
{
    Ref<Array<Vector3>> nodes = ReadPathPoints(Get(args.Get(), "path"_s));
    if (nodes->Length() < 2)
    {
        KeltoEngine::Debug::LogError("Tweener: a path move needs at least two points; the tween is dropped."_s);
        Dispose();
        return;
    }
    Ref<KeltoEngine::Transform> transform = get_transform();
    // The start is read in the same space ApplyPathTargets writes, as it may become a node beside
    // the given ones.
    const Vector3 current = localSpace ? transform->get_localPosition() : transform->get_position();
    // The approach is on unless `startfromcurrent` is present and false.
    const bool approach = !(Has(args.Get(), "startfromcurrent"_s) && !ReadBool(args.Get(), "startfromcurrent"_s));
    // An object already on the first node adds no extra node, which would only make a section of
    // no length. Otherwise three nodes become four, and the approach takes the first third of t.
    if (current != nodes[0] && approach)
    {
        // The object travels to the first point over one section's share.
        Ref<Array<Vector3>> withStart = Array<Vector3>::New(nodes->Length() + 1);
        withStart[0] = current;
        for (int32_t i = 0; i < nodes->Length(); ++i)
            withStart[i + 1] = nodes[i];
        nodes = withStart;
    }
    vector3Slots = MakeSplinePoints(nodes);
    pathSpline = New<PathSpline>(vector3Slots);
    // The nodes measured include the added start, so the approach counts toward the length.
    if (Has(args.Get(), "speed"_s))
        DurationFromSpeed(PathLength(nodes));
}

void Tweener::ApplyPathTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    valueBeforeStep = transform->get_position();
    // An easing curve that overshoots is held at the ends of the path.
    const float t = KeltoEngine::Mathf::Clamp01(easeFunction->Invoke(0.0f, 1.0f, progress));
    const Vector3 point = pathSpline->PointAt(t);
    if (localSpace)
        transform->set_localPosition(point);
    else
        transform->set_position(point);
    if (IsTrue(args.Get(), "facealongpath"_s))
    {
        const float ahead =
            Has(args.Get(), "aimahead"_s) ? ReadFloat(args.Get(), "aimahead"_s) : TweenDefaults::Statics().aimAhead;
        // The look-ahead is added before easing and capped at 1: progress 0.95 with 0.1 ahead aims
        // at the curve's value for 1. The point is only stored under `aimat` here; this method
        // does not turn the object.
        const float aimT = KeltoEngine::Mathf::Clamp01(
            easeFunction->Invoke(0.0f, 1.0f, KeltoEngine::Mathf::Min(1.0f, progress + ahead)));
        SetValue(args.Get(), "aimat"_s, pathSpline->PointAt(aimT));
    }
    valueAfterStep = transform->get_position();
    HandMoveToBody();
}
} // namespace Game
