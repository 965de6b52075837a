#pragma once
// GlobalGameManager: the base of the managers stored in the global-managers
// file and loaded once at start-up. Adds no fields; its name is its class name.

#include "Runtime/Objects/GameManager.h"

class GlobalGameManager : public GameManager
{
    KELTO_DECLARE_OBJECT(GlobalGameManager, GameManager)

    GlobalGameManager(MemLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~GlobalGameManager() override;

    const char* GetName() const override { return GetClassName().c_str(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
