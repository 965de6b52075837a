#pragma once
// GameManager: the base of the engine-wide singletons (player settings, input,
// tags, time, build settings...). Managers are ordinary engine objects: the
// global ones are stored in the global-managers file, the level ones in every
// level. Code reaches the current instance of each through its slot of the
// manager context (ManagerContext.h).
//
// GameManager, LevelGameManager and GlobalGameManager are abstract (their
// factories give null) and transfer no fields.
//
// Thread: main thread only.

#include "Runtime/Objects/ObjectDefines.h"

class GameManager : public Object
{
    KELTO_DECLARE_OBJECT(GameManager, Object)

    GameManager(MemLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    // Clears every slot of the manager context that refers to this manager,
    // so that a destroyed manager is never reachable through the context.
    ~GameManager() override = 0;

    // Closes what the manager keeps open (network connections); the player's
    // clean-up calls it on the network slots. Empty by default.
    virtual void ManagerCleanup();
    // Per-frame work of the manager (network traffic); the player loop calls
    // it on the network slots every frame. Empty by default.
    virtual void ManagerUpdate();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
