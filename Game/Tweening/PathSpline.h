#pragma once
// Game.PathSpline: the uniform Catmull-Rom curve a path move follows, held
// as its own copy of the control points (the nodes with a handle before and
// after, Tweener::MakeSplinePoints). Every section gets the same share of
// the fraction, so a point costs the same wherever it lies.

#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class PathSpline : public System::Object
{
    KELTO_MANAGED_CLASS(PathSpline, System::Object)

public:
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector3>>, controlPoints);

    // Copies the control points; at least four make one section.
    KELTO_CTOR(public, (Ref<Array<KeltoEngine::Vector3>> points));
    // The point at fraction t of the whole curve (not clamped).
    KELTO_METHOD(public, KeltoEngine::Vector3, PointAt, (float t));
};
} // namespace Game
