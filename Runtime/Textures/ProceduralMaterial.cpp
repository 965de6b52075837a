#include "Runtime/Textures/ProceduralMaterial.h"

#include "Runtime/Textures/TextureServices.h"

#include "Runtime/Objects/ClassRegistry.h"

ProceduralGenerationQueue* GetProceduralGenerationQueue() { return nullptr; }

// Without a queue there is nothing to wake, animate, upload or wait for; a
// build with the module would call into its queue here.
void UpdateProceduralGeneration()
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
    TextureServices textures = GetTextureServices();
    textures.reloadProceduralMaterials = &ProceduralMaterial::ReloadAll;
    SetTextureServices(textures);
}
