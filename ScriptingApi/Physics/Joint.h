#pragma once
// KeltoEngine.Joint and KeltoEngine.SpringJoint: what scripts may change on a
// joint between two bodies. Every operation is an internal call on the
// engine's joint.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Rigidbody;

class Joint : public Component
{
    KELTO_MANAGED_CLASS(Joint, Component)

    // The other body; null: the joint holds its body to the world.
    KELTO_METHOD(public, Ref<Rigidbody>, get_connectedBody, ());
    KELTO_METHOD(public, void, set_connectedBody, (Ref<Rigidbody> value));
    // In the joint's own object's space.
    KELTO_METHOD(public, void, set_anchor, (Vector3 value));
};

class SpringJoint : public Joint
{
    KELTO_MANAGED_CLASS(SpringJoint, Joint)

    KELTO_METHOD(public, void, set_spring, (float value));
    KELTO_METHOD(public, void, set_damper, (float value));
    KELTO_METHOD(public, void, set_maxDistance, (float value));
};
} // namespace KeltoEngine
