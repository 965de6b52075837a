/*
 * Copies the control points on construction, so later changes to the caller's array leave the
 * curve as it was, and passes sampling of that copy to Tweener::SampleSpline.
 */
#include "Game/Tweening/PathSpline.h"

#include "Game/Tweening/Tweener.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void PathSpline::ctor(Ref<Array<KeltoEngine::Vector3>> points)
{
    const int32_t count = points->Length();
    controlPoints = Array<KeltoEngine::Vector3>::New(count);
    for (int32_t i = 0; i < count; ++i)
        controlPoints[i] = points[i];
}

KeltoEngine::Vector3 PathSpline::PointAt(float t) { return Tweener::SampleSpline(controlPoints, t); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::PathSpline, "Assembly-CSharp", "Game", "PathSpline") {}
