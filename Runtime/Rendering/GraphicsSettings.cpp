/*
 * Transfers the list of shader references and fetches the settings object from the manager
 * context.
 */
#include "Runtime/Rendering/GraphicsSettings.h"

#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Shaders/Shader.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(GraphicsSettings)

GraphicsSettings::GraphicsSettings(MemLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

GraphicsSettings::~GraphicsSettings() = default;

void GraphicsSettings::InitializeClass() { InitializeRenderManager(); }

void GraphicsSettings::CleanupClass() { CleanupRenderManager(); }

// One templated body serves the different transfer functions, so the field's name and its place
// after the base class data are the same for them.
template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(GraphicsSettings)

GraphicsSettings* GetGraphicsSettingsPtr()
{
    // The cast is unchecked, so this slot must hold a GraphicsSettings or null.
    return static_cast<GraphicsSettings*>(GetManagerPtrFromContext(ManagerContext::kGraphicsSettings));
}
