#pragma once
// Game.PointerDragger: on a camera's object, grabs the object under the
// pointer when the fire button goes down and carries it on the camera's
// near plane, keeping the offset it had from the pointer ray's origin at
// the grab; the button's release lets go. A press and a release in one frame
// count as a press. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class PointerDragger : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PointerDragger, KeltoEngine::ScriptBehaviour)

    // Null while nothing is carried (or what was carried is destroyed).
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, held);
    KELTO_FIELD(public, KeltoEngine::Vector3, grabOffset);

    KELTO_METHOD(public, void, UpdateDrag, ());

private:
    void Update();
};
} // namespace Game
