#pragma once
// The four behaviour managers that the frame loop runs: each pass calls one
// behaviour operation on every registered behaviour (BaseBehaviourManager.h).
//
//   BehaviourManager       Update        (once per frame)
//   FixedBehaviourManager  FixedUpdate   (each fixed-time step)
//   LateBehaviourManager   LateUpdate    (once per frame, after Update)
//   UpdateManager          Update        (nothing registers with it; run anyway)
//
// Built-in behaviours that need fixed or late calls register with queue index
// -1, scripts with their execution order, so built-ins run first.
//
// Lifetime: Behaviour's class initialise hook creates all four and its
// clean-up hook deletes them; the accessors give null outside that span.
// Thread: main thread only.

#include "Runtime/Objects/BaseBehaviourManager.h"

class BehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

class UpdateManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Null before CreateBehaviourManagers and after DestroyBehaviourManagers.
BehaviourManager* GetBehaviourManager();
FixedBehaviourManager* GetFixedBehaviourManager();
LateBehaviourManager* GetLateBehaviourManager();
UpdateManager* GetUpdateManager();

// Creates the four (empty) managers; does nothing when they exist.
void CreateBehaviourManagers();
// Deletes all four. Behaviours still registered keep their flag but their
// nodes are left unlinked.
void DestroyBehaviourManagers();
