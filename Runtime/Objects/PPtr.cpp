/*
 * Turns instance IDs into object pointers, loading persistent objects on demand and checking their
 * class. LazyObjectReference builds on the same lookup and keeps either an ID or a pointer in one
 * word, replacing the ID with the pointer when it is resolved.
 */
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/LazyObjectReference.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentObjectLoader.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

namespace
{
const char* ClassNameForMessage(int32_t classID)
{
    const std::string& name = ClassIDToName(classID);
    return name.empty() ? "unregistered class" : name.c_str();
}
} // namespace

Object* DereferenceInstanceID(int32_t instanceID, int32_t classID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::FindByInstanceID(instanceID);
    if (!object)
        object = LoadPersistentObject(instanceID);
    // Every object is an Object, so that request skips the class check.
    if (!object || classID == ClassID::Object)
        return object;
    const int32_t actualClassID = object->GetClassID();
    if (actualClassID == classID || IsDerivedFrom(actualClassID, classID))
        return object;
    ErrorStringObject(FormatString("Reference to instance %d expects class %s but the object is of class %s", instanceID,
                                   ClassNameForMessage(classID), ClassNameForMessage(actualClassID)),
                      instanceID);
    return nullptr;
}

int32_t LazyObjectReference::GetInstanceID() const
{
    // Clearing the lowest bit yields the ID, so a stored 13 gives 12, and an ID kept this way must
    // be even. The signed cast preserves negative runtime IDs.
    if (!IsResolved())
        return static_cast<int32_t>(static_cast<intptr_t>(m_Value & ~uintptr_t(1)));
    const Object* object = reinterpret_cast<const Object*>(m_Value);
    return object ? object->GetInstanceID() : 0;
}

Object* LazyObjectReference::ResolveSlow()
{
    // The ID is read before m_Value is overwritten. If nothing is found, the word becomes null and
    // the ID is no longer kept.
    Object* object = DereferenceInstanceID(GetInstanceID(), ClassID::Object);
    m_Value = reinterpret_cast<uintptr_t>(object);
    return object;
}
