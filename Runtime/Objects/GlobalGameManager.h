#pragma once
// GlobalGameManager: the base of the managers stored in the global-managers
// file "mainData", loaded once at start-up (GlobalManagers.h in the
// serialization area). Abstract, no fields; registered only through the
// register functions of its derived classes.
//
// Thread: main thread only.

#include "Runtime/Objects/GameManager.h"

class GlobalGameManager : public GameManager
{
    KELTO_DECLARE_OBJECT(GlobalGameManager, GameManager)

    GlobalGameManager(MemLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~GlobalGameManager() override = 0;

    // The registered class name.
    const char* GetName() const override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
