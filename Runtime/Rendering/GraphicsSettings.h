#pragma once
// GraphicsSettings (class 30): the global manager (context slot 6) listing the
// shaders a build always carries, whether or not a material uses them (the
// built-in pack's hidden shaders); holding the references keeps them loaded.
// Its class hooks create and destroy the render manager, so that exists from
// engine start-up to shutdown whether or not a GraphicsSettings object does.
//
// Main thread only.

#include "Runtime/Objects/GlobalGameManager.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include <vector>

class Shader;

class GraphicsSettings : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(GraphicsSettings, GlobalGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    GraphicsSettings(MemLabel label, ObjectCreationMode mode);
    ~GraphicsSettings() override;

    // InitializeRenderManager / CleanupRenderManager.
    static void InitializeClass();
    static void CleanupClass();

    // Keeps the list as it is.
    void ResetToDefaults() override {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    const std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }

private:
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
};

// Null when the settings data has none.
GraphicsSettings* GetGraphicsSettingsPtr();
