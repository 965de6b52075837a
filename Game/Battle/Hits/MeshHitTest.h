#pragma once
// Game.MeshHitTest: a debugging aid. Every frame it casts the main camera's
// ray through the pointer and, on a mesh collider, draws the smooth normal
// at the hit point (the hit triangle's corner normals weighted by the hit's
// barycentric coordinate) as a debug ray. It changes nothing in the scene.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class MeshHitTest : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(MeshHitTest, KeltoEngine::ScriptBehaviour)

    KELTO_METHOD(public, void, Update, ());
};
} // namespace Game
