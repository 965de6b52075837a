// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Physics/Joint.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/EngineMath_Local.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
Ref<Rigidbody> Joint::get_connectedBody()
{
    // Reads the engine's current value each time, so a set_connectedBody is seen by the next get
    // without any state in this wrapper.
    return EngineResult<Rigidbody>(KELTO_ICALL(ObjectGetter, "KeltoEngine.Joint::get_connectedBody()")(this));
}
void Joint::set_connectedBody(Ref<Rigidbody> value)
{
    // Object references go over as raw pointers, and the signature names the managed type,
    // Rigidbody, though the function type says only System::Object*.
    KELTO_ICALL(void (*)(System::Object*, System::Object*),
                "KeltoEngine.Joint::set_connectedBody(KeltoEngine.Rigidbody)")(this, value.Get());
}
// A vector is passed by address, hence the INTERNAL_ name and the Vector3& in the signature. The
// address is that of this method's own copy, which lives until the call returns.
void Joint::set_anchor(Vector3 value)
{
    KELTO_ICALL(void (*)(System::Object*, const Vector3f*), "KeltoEngine.Joint::INTERNAL_set_anchor(KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&value));
}

void SpringJoint::set_spring(float value)
{
    // The three spring setters share the FloatSetter type and differ only in the signature string,
    // so a wrong string here would compile and set another property.
    KELTO_ICALL(FloatSetter, "KeltoEngine.SpringJoint::set_spring(System.Single)")(this, value);
}
void SpringJoint::set_damper(float value)
{
    KELTO_ICALL(FloatSetter, "KeltoEngine.SpringJoint::set_damper(System.Single)")(this, value);
}
void SpringJoint::set_maxDistance(float value)
{
    KELTO_ICALL(FloatSetter, "KeltoEngine.SpringJoint::set_maxDistance(System.Single)")(this, value);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Joint, "KeltoEngine", "KeltoEngine", "Joint") {}
KELTO_REGISTER_CLASS(KeltoEngine::SpringJoint, "KeltoEngine", "KeltoEngine", "SpringJoint") {}
