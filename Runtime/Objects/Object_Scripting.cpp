// The link between engine objects and their managed wrappers.
#include "Runtime/Objects/Object.h"

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"

namespace
{
ScriptingObjectBridge s_Bridge{};
bool s_HasBridge = false;
} // namespace

void SetScriptingObjectBridge(const ScriptingObjectBridge* bridge)
{
    s_HasBridge = bridge != nullptr;
    // The bridge is copied, so the caller's struct need not outlive the call. Passing null resets
    // it, and GetScriptingObjectBridge then returns null.
    s_Bridge = bridge ? *bridge : ScriptingObjectBridge{};
}

const ScriptingObjectBridge* GetScriptingObjectBridge() { return s_HasBridge ? &s_Bridge : nullptr; }

void Object::SetCachedScriptingObject(System::Object* wrapper)
{
    if (wrapper == m_CachedScriptingObject)
        return;
    const ScriptingObjectBridge* bridge = GetScriptingObjectBridge();
    if (m_CachedScriptingObject)
    {
        // Unlink the old wrapper first, whether or not a new one follows, so
        // that its handle is not leaked and scripts see it as destroyed.
        if (bridge)
        {
            if (bridge->setCachedPtr)
                bridge->setCachedPtr(m_CachedScriptingObject, nullptr);
            if (bridge->gcHandleFree && m_ScriptingGCHandle != 0)
                bridge->gcHandleFree(m_ScriptingGCHandle);
        }
        m_CachedScriptingObject = nullptr;
        m_ScriptingGCHandle = 0;
    }
    if (wrapper)
    {
        // A handle of 0 means none was made, and the unlinking above then frees nothing. Only the
        // engine side is linked here; the new wrapper's cached pointer is not set.
        m_ScriptingGCHandle = bridge && bridge->gcHandleNew ? bridge->gcHandleNew(wrapper) : 0;
        m_CachedScriptingObject = wrapper;
    }
}

bool IsObjectAliveForScripting(System::Object* wrapper)
{
    const ScriptingObjectBridge* bridge = GetScriptingObjectBridge();
    if (!wrapper || !bridge || !bridge->getCachedPtr || !bridge->getInstanceID)
        return false;
    // A cached pointer settles the matter. Without one the wrapper's instance ID is resolved,
    // which may load the object. A ScriptBehaviour found that way still counts as dead.
    if (bridge->getCachedPtr(wrapper))
        return true;
    const Object* object = PPtr<Object>(bridge->getInstanceID(wrapper)).Dereference();
    return object && object->GetClassID() != ClassID::ScriptBehaviour;
}

bool CompareBaseObjects(System::Object* left, System::Object* right)
{
    // A dead wrapper compares equal to null and to another dead wrapper, but not to a live one.
    // Two live wrappers are equal when their instance IDs match, even if they are different
    // managed objects.
    const bool leftIsNull = !IsObjectAliveForScripting(left);
    if (!right)
        return leftIsNull;
    const bool rightIsNull = !IsObjectAliveForScripting(right);
    if (leftIsNull || rightIsNull)
        return leftIsNull == rightIsNull;
    // Both alive: the bridge is set.
    const ScriptingObjectBridge* bridge = GetScriptingObjectBridge();
    return bridge->getInstanceID(left) == bridge->getInstanceID(right);
}
