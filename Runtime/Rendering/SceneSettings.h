#pragma once
// SceneSettings (class 29): the per-level manager (context slot 17) that
// carries the level's precomputed occlusion data ("m_PVSData") and the
// renderers and portals its objects and gates refer to. Its class hooks own
// the renderer registry, the LOD table and the intermediate renderer pools.
//
// Loading replaces the held data; data the occlusion runtime reports as the
// deprecated format is dropped with a warning (rendering then culls by the
// frustum only). Main thread only.

#include "Runtime/Objects/LevelGameManager.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Renderer;
struct OcclusionData;

// A reference to an occlusion portal component; no such class exists here,
// so it is kept and written as it was read and never resolves.
struct OcclusionPortalReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<OcclusionPortal>"; }
    static constexpr size_t kMinStreamSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
};

class SceneSettings : public LevelGameManager
{
    KELTO_DECLARE_OBJECT(SceneSettings, LevelGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    SceneSettings(MemLabel label, ObjectCreationMode mode);
    // Resets the registry's occlusion when it still uses this object's data.
    ~SceneSettings() override;

    // The renderer registry, the LOD table and the pools.
    static void InitializeClass();
    static void CleanupClass();

    // Asks the registry to rebuild its occlusion query.
    void AwakeAfterLoad(AwakeMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Null without data.
    const OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    // Loads bytes through the occlusion runtime (replacing held data);
    // false, keeping none, for data it refuses or reports as deprecated.
    bool SetOcclusionData(const uint8_t* bytes, size_t size);
    std::vector<PPtr<Renderer>>& GetPVSObjectsArray() { return m_PVSObjectsArray; }
    std::vector<OcclusionPortalReference>& GetPVSPortalsArray() { return m_PVSPortalsArray; }

private:
    // Resets the registry's occlusion first when it uses the data.
    void DropOcclusionData();

    OcclusionData* m_OcclusionData = nullptr;
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;
    std::vector<OcclusionPortalReference> m_PVSPortalsArray;
};

// The current level's settings (context slot 17); null when none.
SceneSettings* GetSceneSettingsPtr();
