/*
 * Connects the text system to the player, font and rendering code by storing function pointers in
 * their service tables.
 */
#include "Runtime/Text/TextComponentsServices.h"

#include "Runtime/Text/CachedTextMesh.h"
#include "Runtime/Text/FontServices.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/TextMesh.h"

#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Managers/PlayerServices.h"

namespace
{
// The cache ages its entries by its own fixed limit.
void TrimTextMeshCache(int32_t) { TextMeshCache::GarbageCollect(); }
} // namespace

void InstallTextComponentsServices()
{
    // Each table is read, changed and written back whole. Starting from an empty struct instead
    // would drop the entries that others had installed before.
    PlayerServices player = GetPlayerServices();
    player.trimTextMeshCache = &TrimTextMeshCache;
    player.freeTextMeshCache = &TextMeshCache::Flush;
    SetPlayerServices(player);

    FontServices fonts = GetFontServices();
    fonts.flushTextMeshCache = &TextMeshCache::Flush;
    fonts.updateAllTextMeshes = &UpdateAllTextMeshes;
    SetFontServices(fonts);

    RenderingServices rendering = GetRenderingServices();
    rendering.renderGUILayer = &RenderCameraGUILayer;
    SetRenderingServices(rendering);
}
