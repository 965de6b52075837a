#pragma once
// AotrunManager: the scripting manager of this player (class 116), a global
// manager loaded from the global-managers file. Its serialized form holds the
// build's script assets (m_Scripts, as references) and the assembly file
// names to open (m_AssemblyNames, the engine assembly first); loading it
// (AwakeAfterLoad) opens the assemblies and builds everything else.

#include "Runtime/Scripting/ScriptingManager.h"

class AotrunManager : public ScriptingManager
{
    KELTO_DECLARE_OBJECT(AotrunManager, GlobalGameManager)

    AotrunManager(MemLabel label, ObjectCreationMode mode);
    ~AotrunManager() override;

    // Runs the load step (ScriptingManager::LoadAssembliesAndClasses); the
    // mode plays no part.
    void AwakeAfterLoad(AwakeMode mode) override;

    KELTO_DECLARE_VIRTUAL_TRANSFER()
    // Version 2: the GlobalGameManager part, m_Scripts, m_AssemblyNames.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The scripting manager as its concrete class; null when none is loaded.
AotrunManager* GetAotrunManager();
