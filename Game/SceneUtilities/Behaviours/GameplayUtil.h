#pragma once
// Game.GameplayUtil: the game's stateless static helpers over the engine
// API: development-build logging, the time scale with its fixed step,
// random numbers from the engine's one shared generator (never seeded here),
// and operations over a transform's children. Like every static helper of
// the game it checks no arguments: a null transform raises
// NullReferenceException, which ends the caller's message.
//
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector2.h"

namespace KeltoEngine
{
class Transform;
}

namespace Game
{
using namespace Aotrun;

class GameplayUtil : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GameplayUtil, KeltoEngine::ScriptBehaviour)

    // Logs message (its text form) in development builds only; other builds
    // do not even convert it to text.
    KELTO_METHOD(public_static, void, DebugLog, (Ref<System::Object> message));
    // The source's world position and rotation onto destination (scale
    // stays), then for each child of destination, in child order, the
    // source's child of the same name onto it; a child without a namesake
    // keeps its pose and its subtree is not visited.
    KELTO_METHOD(public_static, void, CopyPoseRecursive,
                 (Ref<KeltoEngine::Transform> source, Ref<KeltoEngine::Transform> destination));
    // Sets the time scale, then the fixed step to 0.02 s times the scale in
    // force (the old one when the engine refused the new value; the engine
    // raises a step of 0 to its minimum).
    KELTO_METHOD(public_static, void, SetTimeScale, (float scale));
    KELTO_METHOD(public_static, float, RandomRange, (float min, float max));
    // max is excluded when min is smaller; (n, n) gives n.
    KELTO_METHOD(public_static, int32_t, RandomRangeInt, (int32_t min, int32_t max));
    // A point of the disc of that radius, evenly spread.
    KELTO_METHOD(public_static, KeltoEngine::Vector2, RandomInCircle, (float radius));
    // Asks the engine to destroy the game object of every direct child; the
    // destruction happens after the call, the parent stays.
    KELTO_METHOD(public_static, void, DestroyChildren, (Ref<KeltoEngine::Transform> parent));
    // Clears the own active flag of every descendant, depth first; the
    // parent's object is left as it is.
    KELTO_METHOD(public_static, void, DeactivateDescendants, (Ref<KeltoEngine::Transform> parent));
};
} // namespace Game
