// The global texture settings and the passes over every texture.
#include "Runtime/Textures/Texture.h"

#include "Runtime/Textures/CompressedImageDecoding.h"
#include "Runtime/Textures/ProceduralMaterial.h"
#include "Runtime/Textures/Sprite.h"

#include "Runtime/Textures/TextureServices.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

#include "Runtime/Objects/ClassRegistry.h"

#include "Runtime/Core/Log/Log.h"

#include <vector>

namespace
{

// State shared by the static setters below. The initial limits 1 and 16 are the ones
// SetAnisotropicTexturesMode picks for mode 1, so the defaults agree with each other.
struct GlobalTextureSettings
{
    int userMinAniso = 1;
    int userMaxAniso = 16;
    int anisotropicMode = 1;
    int skippedMipLevels = 0;
};
GlobalTextureSettings s_Globals;

constexpr int kForcedMinAniso = 9;
constexpr int kForcedMaxAniso = 16;

// Resolves a texture by instance ID, loading it when it is not in memory;
// null for objects gone or procedural textures (their materials release and
// restore them).
Texture* ResolveTextureForReload(int32_t instanceID)
{
    Object* object = Object::FindOrLoadByInstanceIDAnyThread(instanceID);
    if (!object || IsDerivedFrom(object->GetClassID(), kProceduralTextureClassID))
        return nullptr;
    // The cast is unchecked, so the ID must come from a search for ClassID::Texture.
    return static_cast<Texture*>(object);
}

// Runs once after a whole pass. ResolveTextureForReload leaves procedural textures out of the
// loops, so their materials get the same release and restore flags here; with no handler
// registered that step is skipped. Sprites are refreshed either way.
void AfterGlobalTexturePass(bool release, bool restore)
{
    const TextureServices& services = GetTextureServices();
    if (services.reloadProceduralMaterials)
        services.reloadProceduralMaterials(release, restore);
    Sprite::RefreshAllSprites();
}

// Adapter for the device table: the last argument is ignored and the release is not forced.
void ReuploadAllTexturesForDevice(bool release, bool restore, int) { Texture::ReloadAllOnDevice(release, restore, false); }
} // namespace

void Texture::SetAnisoLimits(int minAniso, int maxAniso)
{
    // Stored as given, before the checks: an out-of-range limit is reported but not clamped. No
    // texture is touched here; SetAnisotropicTexturesMode is what applies the samplers again.
    s_Globals.userMinAniso = minAniso;
    s_Globals.userMaxAniso = maxAniso;
    if (minAniso <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maxAniso > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetAnisoLimits(int& minAniso, int& maxAniso)
{
    minAniso = s_Globals.userMinAniso;
    maxAniso = s_Globals.userMaxAniso;
}

void Texture::SetAnisotropicTexturesMode(int mode)
{
    // Repeating the current mode changes nothing, even after SetAnisoLimits: in mode 1 with limits
    // 2 and 8, setting mode 1 again leaves 2 and 8.
    if (mode == s_Globals.anisotropicMode)
        return;
    s_Globals.anisotropicMode = mode;
    // Mode 2 gives 9 to 16, mode 0 pins both limits to 1, and any other value gives 1 to 16. The
    // limits are set first so that they are in place when the loop below applies the samplers.
    if (mode == 2)
        SetAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else if (mode == 0)
        SetAnisoLimits(1, 1);
    else
        SetAnisoLimits(1, 16);
    std::vector<Object*> textures;
    Object::FindObjectsOfType(ClassID::Texture, &textures, false);
    for (Object* texture : textures)
        static_cast<Texture*>(texture)->ApplySamplerSettings();
}

int Texture::GetAnisotropicTexturesMode() { return s_Globals.anisotropicMode; }

void Texture::SetSkippedMipLevels(int levels, bool reload)
{
    // Compared before reload is looked at, so repeating a level that was stored with reload false
    // does not start a reload.
    if (levels == s_Globals.skippedMipLevels)
        return;
    s_Globals.skippedMipLevels = levels;
    if (!reload)
        return;
    // Holds IDs, not pointers: each texture is looked up at its own turn, and one that no longer
    // resolves is skipped.
    std::vector<int32_t> instanceIDs;
    Object::FindInstanceIDsOfType(ClassID::Texture, &instanceIDs, false);
    for (int32_t instanceID : instanceIDs)
    {
        if (Texture* texture = ResolveTextureForReload(instanceID))
        {
            texture->ReleaseFromDevice(false);
            texture->RestoreOnDevice();
        }
    }
    AfterGlobalTexturePass(true, true);
}

int Texture::GetSkippedMipLevels() { return s_Globals.skippedMipLevels; }

// Release and restore can be requested together or in separate calls. Together, each texture is
// released, detached from its environments and restored before the next one is handled.
void Texture::ReloadAllOnDevice(bool release, bool restore, bool forceRelease)
{
    std::vector<int32_t> instanceIDs;
    Object::FindInstanceIDsOfType(ClassID::Texture, &instanceIDs, true);
    for (int32_t instanceID : instanceIDs)
    {
        Texture* texture = ResolveTextureForReload(instanceID);
        if (!texture)
            continue;
        if (release)
        {
            texture->ReleaseFromDevice(forceRelease);
            texture->DetachAllTexEnvs();
        }
        if (restore)
            texture->RestoreOnDevice();
    }
    AfterGlobalTexturePass(release, restore);
}

// Only the stored values change; no sampler is applied again and no texture reloaded.
void Texture::ResetGlobalSettings() { s_Globals = GlobalTextureSettings(); }

void Texture::InitializeClass()
{
    GfxDeviceServices services = GetGfxDeviceServices();
    services.reuploadAllTextures = &ReuploadAllTexturesForDevice;
    services.decompressTextureLevel = &DecodeCompressedTextureLevel;
    SetGfxDeviceServices(services);
}

void Texture::CleanupClass()
{
    GfxDeviceServices services = GetGfxDeviceServices();
    // Clears only entries that still point to this file's functions, so a replacement registered
    // by other code stays. The table is stored again only if at least one matched.
    if (services.reuploadAllTextures == &ReuploadAllTexturesForDevice ||
        services.decompressTextureLevel == &DecodeCompressedTextureLevel)
    {
        if (services.reuploadAllTextures == &ReuploadAllTexturesForDevice)
            services.reuploadAllTextures = nullptr;
        if (services.decompressTextureLevel == &DecodeCompressedTextureLevel)
            services.decompressTextureLevel = nullptr;
        SetGfxDeviceServices(services);
    }
    ResetGlobalSettings();
}
