/*
 * Reports a fixed platform number and resolves instance IDs, going from the cheapest test to a
 * possible load.
 */
#include "Runtime/Managers/RuntimeUtilities.h"

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"

int32_t GetRuntimePlatform() { return kRuntimePlatformIPhonePlayer; }

Object* FindOrLoadObjectByInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // Comes first so that an object already in memory needs no load.
    if (Object* object = Object::FindByInstanceID(instanceID))
        return object;
    return PPtr<Object>(instanceID).Dereference();
}
