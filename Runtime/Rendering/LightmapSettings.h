#pragma once
// LightmapSettings (class 157): the level manager (context slot 20) that
// lists the level's lightmap textures, the mode they were baked in and the
// level's light probe set. Renderers refer to lightmaps by index; a table of
// texture IDs (three per entry, 0 where a reference does not resolve) is
// rebuilt after loading and after appending. An additive level load appends
// its lightmaps (at most 254 in all).
//
// Main thread only.

#include "Runtime/Objects/LevelGameManager.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <vector>

class LightProbes;
class Texture2D;

enum LightmapsMode : int32_t
{
    kSingleLightmapsMode = 0,
    kDualLightmapsMode = 1,
    kDirectionalLightmapsMode = 2,
    kRNMMode = 3,
};

constexpr int kMaxLightmaps = 254;

struct LightmapData
{
    static constexpr const char* kTypeName = "LightmapData";
    static constexpr bool kMightContainPPtr = true;

    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    // Room for a third lightmap that nothing serialized fills.
    PPtr<Texture2D> m_ThirdLightmap;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LightmapSettings : public LevelGameManager
{
    KELTO_DECLARE_OBJECT(LightmapSettings, LevelGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    LightmapSettings(MemLabel label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    // Fill (and clear) the player's lightmap entries, through which an
    // additive level load merges the loaded level's lightmaps.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Rebuilds the texture-ID table.
    void AwakeAfterLoad(AwakeMode mode) override;

    PPtr<LightProbes> GetLightProbes() const { return m_LightProbes; }
    void SetLightProbes(PPtr<LightProbes> probes) { m_LightProbes = probes; }
    // The resolved set, or null.
    LightProbes* GetLightProbesPtr() const;
    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the list and rebuilds the table.
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    int32_t GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode) { m_LightmapsMode = mode; }
    int32_t GetBakedColorSpace() const { return m_BakedColorSpace; }
    void SetBakedColorSpace(int32_t space) { m_BakedColorSpace = space; }
    bool GetUseDualLightmapsInForward() const { return m_UseDualLightmapsInForward; }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }
    // Mode 1 with the forward flag set.
    bool UseDualLightmapsInForward() const
    {
        return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward;
    }
    // Appends up to the 254-lightmap limit (the error names what is dropped).
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);

    // Three texture IDs per entry.
    const TextureID* GetLightmapTextures() const { return m_LightmapTextures.data(); }
    int GetLightmapTextureCount() const { return int(m_LightmapTextures.size() / 3); }

private:
    void RebuildTextureTable();

    PPtr<LightProbes> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode = kDualLightmapsMode;
    int32_t m_BakedColorSpace = 0;
    bool m_UseDualLightmapsInForward = false;
    std::vector<TextureID> m_LightmapTextures;
};

// The current level's settings (context slot 20); null when none.
LightmapSettings* GetLightmapSettingsPtr();
// The name of a mode ("Single Lightmaps", "Dual Lightmaps", "Directional
// Lightmaps", "RNM"); "" outside 0..3.
const char* GetLightmapsModeName(int32_t mode);
