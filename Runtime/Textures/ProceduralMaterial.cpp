#include "Runtime/Textures/ProceduralMaterial.h"

#include "Runtime/Textures/TextureServices.h"

#include "Runtime/Player/PlayerServices.h"

#include "Runtime/Objects/ClassRegistry.h"

namespace
{
void UpdateProceduralGenerationEveryFrame() { UpdateProceduralGeneration(false); }
} // namespace

ProceduralGenerationQueue* GetProceduralGenerationQueue() { return nullptr; }

// Without a queue there is nothing to wake, animate, upload or wait for; a
// build with the module would call into its queue here.
void UpdateProceduralGeneration(bool)
{
    if (!GetProceduralGenerationQueue())
        return;
}

void WaitForProceduralGeneration()
{
    if (!GetProceduralGenerationQueue())
        return;
}

void ProceduralMaterial::ReloadAll(bool, bool)
{
    // Only a build that registers the class (and then must create the queue)
    // can hold procedural materials.
    if (!FindClassInfo(kProceduralMaterialClassID) || !GetProceduralGenerationQueue())
        return;
}

void InstallProceduralServices()
{
    PlayerServices player = GetPlayerServices();
    player.updateProceduralTextures = &UpdateProceduralGenerationEveryFrame;
    player.waitForProceduralGeneration = &WaitForProceduralGeneration;
    SetPlayerServices(player);
    TextureServices textures = GetTextureServices();
    textures.reloadProceduralMaterials = &ProceduralMaterial::ReloadAll;
    SetTextureServices(textures);
}
