/*
 * Holds the one instance of each of the four managers and ties each manager's Update to a single
 * Behaviour member function, which the shared CommonUpdate takes as a member pointer. The four
 * pointers are created and deleted as a group, and the accessors return them as they are, so
 * callers have to expect null outside that span.
 */
#include "Runtime/Objects/BehaviourManager.h"

#include "Runtime/Objects/Behaviour.h"

#include "Runtime/Core/Memory/Memory.h"

namespace
{
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;

// Taking the pointer by reference resets the global itself, so the accessors return null again and
// CreateBehaviourManagers can build a new set.
template<class T>
void DeleteManager(T*& manager)
{
    KELTO_DELETE(manager, kMemBaseObject);
    manager = nullptr;
}
} // namespace

void BehaviourManager::Update() { CommonUpdate(&Behaviour::Update); }
void FixedBehaviourManager::Update() { CommonUpdate(&Behaviour::FixedUpdate); }
void LateBehaviourManager::Update() { CommonUpdate(&Behaviour::LateUpdate); }
void UpdateManager::Update() { CommonUpdate(&Behaviour::Update); }

BehaviourManager* GetBehaviourManager() { return s_BehaviourManager; }
FixedBehaviourManager* GetFixedBehaviourManager() { return s_FixedBehaviourManager; }
LateBehaviourManager* GetLateBehaviourManager() { return s_LateBehaviourManager; }
UpdateManager* GetUpdateManager() { return s_UpdateManager; }

void CreateBehaviourManagers()
{
    // One pointer stands for all four.
    if (s_BehaviourManager)
        return;
    s_BehaviourManager = KELTO_NEW(BehaviourManager, kMemBaseObject)();
    s_FixedBehaviourManager = KELTO_NEW(FixedBehaviourManager, kMemBaseObject)();
    s_LateBehaviourManager = KELTO_NEW(LateBehaviourManager, kMemBaseObject)();
    s_UpdateManager = KELTO_NEW(UpdateManager, kMemBaseObject)();
}

void DestroyBehaviourManagers()
{
    DeleteManager(s_BehaviourManager);
    DeleteManager(s_FixedBehaviourManager);
    DeleteManager(s_LateBehaviourManager);
    DeleteManager(s_UpdateManager);
}
