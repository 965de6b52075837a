#pragma once
// LevelGameManager: the base of the managers stored in every level (scene,
// render, halo, lightmap and navigation-mesh settings). Replaced after each
// level load (AssignManagersAfterLevelLoad). Abstract, no fields.
//
// Thread: main thread only.

#include "Runtime/Objects/GameManager.h"

class LevelGameManager : public GameManager
{
    KELTO_DECLARE_OBJECT(LevelGameManager, GameManager)

    LevelGameManager(MemLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~LevelGameManager() override = 0;

    // The registered class name.
    const char* GetName() const override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
