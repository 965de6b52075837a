/*
 * Turns a destruction request into a one-shot delayed call. The call needs no user data or
 * clean-up, and the object is passed as a PPtr, so it is looked up again when due.
 */
#include "Runtime/Objects/DestroyObjectDelayed.h"

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Object.h"

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (!manager)
        return;
    manager->CallDelayed(&DestroyObjectCallback, PPtr<Object>(object), nullptr, nullptr,
                         DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate, delay,
                         0.0f);
}

void DestroyObjectCallback(Object* object, void*) { Kelto::DestroyObjectChecked(object, false); }
