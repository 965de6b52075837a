#pragma once
// Game.CollisionNameLogger: a debugging aid that logs, in every build, the
// other body's name when a collision of its object begins and when it ends.
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoEngine
{
class Collision;
}

namespace Game
{
using namespace Aotrun;

class CollisionNameLogger : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(CollisionNameLogger, KeltoEngine::ScriptBehaviour)

private:
    void OnCollisionEnter(Ref<KeltoEngine::Collision> collision);
    void OnCollisionExit(Ref<KeltoEngine::Collision> collision);
};
} // namespace Game
