/*
 * Holds a level's lightmaps and keeps a flat table of their texture IDs, which the draw setup
 * reads instead of following references. Loading, SetLightmaps and AppendLightmaps each end in
 * RebuildTextureTable, which keeps the table in step with the list. The class hooks register
 * adapter functions in PlayerServices, so callers that know only Object can query and append
 * lightmaps and read or set a renderer's lightmap index.
 */
#include "Runtime/Rendering/LightmapSettings.h"

#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>

KELTO_IMPLEMENT_OBJECT(LightmapSettings)

namespace
{
LightmapSettings* AsLightmapSettings(Object& object)
{
    // The class check must come before the cast, since the hooks accept any Object; the adapters
    // treat null as nothing to do.
    return IsDerivedFrom(object.GetClassID(), LightmapSettings::kClassID) ? static_cast<LightmapSettings*>(&object)
                                                                         : nullptr;
}

int32_t PlayerLightmapsMode(Object& settings)
{
    const LightmapSettings* lightmaps = AsLightmapSettings(settings);
    return lightmaps ? lightmaps->GetLightmapsMode() : 0;
}

int32_t PlayerLightmapCount(Object& settings)
{
    const LightmapSettings* lightmaps = AsLightmapSettings(settings);
    return lightmaps ? int32_t(lightmaps->GetLightmaps().size()) : 0;
}

void PlayerAppendLightmaps(Object& current, Object& loaded)
{
    LightmapSettings* to = AsLightmapSettings(current);
    const LightmapSettings* from = AsLightmapSettings(loaded);
    // Appended entries move up by the number already present: with 3 in place, entry 1 of the
    // loaded set becomes 4. Renderers using it need their index shifted to match.
    if (to && from)
        to->AppendLightmaps(from->GetLightmaps());
}

bool PlayerRendererLightmapIndex(Object& component, int32_t* index)
{
    if (!IsDerivedFrom(component.GetClassID(), Renderer::kClassID))
        return false;
    const Renderer& renderer = static_cast<Renderer&>(component);
    // False leaves the index untouched, so the caller must test the result before using it.
    if (!renderer.IsLightmapped())
        return false;
    *index = renderer.GetLightmapIndex();
    return true;
}

void PlayerSetRendererLightmapIndex(Object& component, int32_t index)
{
    if (IsDerivedFrom(component.GetClassID(), Renderer::kClassID))
        static_cast<Renderer&>(component).SetLightmapIndex(index);
}
} // namespace

void LightmapSettings::InitializeClass()
{
    // Reads the whole set, changes five hooks and writes it back, so that hooks registered by
    // others survive.
    PlayerServices services = GetPlayerServices();
    services.getLightmapsMode = &PlayerLightmapsMode;
    services.getLightmapCount = &PlayerLightmapCount;
    services.appendLightmaps = &PlayerAppendLightmaps;
    services.getRendererLightmapIndex = &PlayerRendererLightmapIndex;
    services.setRendererLightmapIndex = &PlayerSetRendererLightmapIndex;
    SetPlayerServices(services);
}

void LightmapSettings::CleanupClass()
{
    PlayerServices services = GetPlayerServices();
    // The count hook stands for all five: if another implementation has replaced it, its hooks are
    // left alone.
    if (services.getLightmapCount != &PlayerLightmapCount)
        return;
    services.getLightmapsMode = nullptr;
    services.getLightmapCount = nullptr;
    services.appendLightmaps = nullptr;
    services.getRendererLightmapIndex = nullptr;
    services.setRendererLightmapIndex = nullptr;
    SetPlayerServices(services);
}

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    // m_ThirdLightmap does not pass through here, so loading does not fill it.
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

LightmapSettings::LightmapSettings(MemLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
}

LightmapSettings::~LightmapSettings() = default;

void LightmapSettings::AwakeAfterLoad(AwakeMode mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    // The table is derived and not stored, so it has to be rebuilt once the references have been
    // loaded.
    RebuildTextureTable();
}

LightProbes* LightmapSettings::GetLightProbesPtr() const
{
    return m_LightProbes;
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    // Replaces the list as given; the lightmap limit is applied only when appending.
    m_Lightmaps = lightmaps;
    RebuildTextureTable();
}

void LightmapSettings::RebuildTextureTable()
{
    // Three slots per entry, first, indirect and third, in the order SetupLightmaps expects: the
    // indirect map of entry 2 sits at 7. Clearing all slots first means an unresolved reference
    // leaves an invalid ID, for which black is bound or, in the first slot, the entry is refused.
    m_LightmapTextures.assign(m_Lightmaps.size() * 3, TextureID());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const PPtr<Texture2D>* references[3] = {&m_Lightmaps[i].m_Lightmap, &m_Lightmaps[i].m_IndirectLightmap,
                                                &m_Lightmaps[i].m_ThirdLightmap};
        for (int k = 0; k < 3; ++k)
        {
            if (Texture2D* texture = *references[k])
                m_LightmapTextures[i * 3 + size_t(k)] = texture->GetTextureID();
        }
    }
}

// The argument must not be this object's own list, because the insert may reallocate the memory it
// reads from.
void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    int count = int(lightmaps.size());
    const int current = int(m_Lightmaps.size());
    if (count + current >= kMaxLightmaps + 1)
    {
        // The list may already be over the limit through SetLightmaps or loading, hence the floor
        // of 0. With 5 places left and 8 lightmaps offered, the first 5 are appended and the error
        // reports the rest.
        const int allowed = std::max(kMaxLightmaps - current, 0);
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                 "Appending only %i lightmaps. Objects that use lightmaps past that limit won't get "
                                 "proper lightmaps.",
                                 count, kMaxLightmaps, allowed));
        count = allowed;
    }
    if (count <= 0)
        return;
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + count);
    RebuildTextureTable();
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // These calls define the stored layout for reading and writing alike, so their order and names
    // must stay in step with existing data.
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(LightmapSettings)

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
}

const char* GetLightmapsModeName(int32_t mode)
{
    static const char* const kNames[] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"};
    // Any mode outside 0 to 3 gives an empty string and never null; the bound must follow the
    // array's length.
    return mode >= 0 && mode < 4 ? kNames[mode] : "";
}
