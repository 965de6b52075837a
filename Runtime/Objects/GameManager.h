#pragma once
// GameManager: the base of the engine-wide singletons (settings, input,
// time, scripting...), which are ordinary engine objects stored in
// serialized files and reached through the manager context
// (ManagerContext.h). Adds no fields. A destroyed manager never stays
// reachable through the context: its destructor clears its slots.

#include "Runtime/Objects/ObjectDefines.h"

class GameManager : public Object
{
    KELTO_DECLARE_OBJECT(GameManager, Object)

    GameManager(MemLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    ~GameManager() override;

    // The network managers close their connections here; empty by default.
    virtual void ManagerCleanup() {}
    // The network managers process their traffic here each frame; empty by default.
    virtual void ManagerUpdate() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
