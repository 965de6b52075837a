#pragma once
// Game.GizmoIcon: marks its object's position in the editor's scene view
// with the named icon (scaled with the view); an empty name draws nothing.
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class GizmoIcon : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GizmoIcon, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<System::String>, iconName);

private:
    void OnDrawGizmos();
};
} // namespace Game
