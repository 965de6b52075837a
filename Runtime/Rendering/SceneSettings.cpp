/*
 * Owns the occlusion data of a level and ties its lifetime to the renderer registry, which keeps a
 * plain pointer to it. Reading passes the stored bytes to the occlusion runtime, and waking
 * afterwards resets the registry so that it can pick up the new state. Data is released through
 * one path that first detaches the registry.
 */
#include "Runtime/Rendering/SceneSettings.h"

#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/LODGroupTable.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/RendererScene.h"

#include "Platform/Occlusion/OcclusionRuntime.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

KELTO_IMPLEMENT_OBJECT(SceneSettings)

SceneSettings::SceneSettings(MemLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
}

SceneSettings::~SceneSettings()
{
    DropOcclusionData();
}

void SceneSettings::InitializeClass()
{
    InitializeIntermediateRendererPools();
    InitializeLODGroupTable();
    CreateRendererScene();
}

// Tears down in the reverse order of InitializeClass, so the registry goes before the table and
// the pools created ahead of it.
void SceneSettings::CleanupClass()
{
    DestroyRendererScene();
    CleanupLODGroupTable();
    CleanupIntermediateRendererPools();
}

void SceneSettings::AwakeAfterLoad(AwakeMode mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    // Reading sets the data before the object and portal arrays, so the reset has to wait until
    // here, when all three are in place.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->ResetOcclusion();
}

void SceneSettings::DropOcclusionData()
{
    RendererScene* scene = GetRendererScenePtr();
    // The registry's query is built over this data, so it must let go before the release below.
    // The comparison leaves it alone when it uses another object's data.
    if (scene && m_OcclusionData && scene->GetOcclusionData() == m_OcclusionData)
        scene->ResetOcclusion();
    ::ReleaseOcclusionData(m_OcclusionData);
    m_OcclusionData = nullptr;
}

bool SceneSettings::SetOcclusionData(const uint8_t* bytes, size_t size)
{
    // The old data goes before the new bytes are looked at, so a failed load leaves none. Empty
    // input counts as success and simply clears.
    DropOcclusionData();
    if (size == 0)
        return true;
    OcclusionData* data = LoadOcclusionData(bytes, size);
    if (!data)
    {
        ErrorString("The occlusion culling data could not be loaded; rendering goes on without occlusion culling.");
        return false;
    }
    if (IsOcclusionDataDeprecated(data))
    {
        WarningString(
            "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
        ::ReleaseOcclusionData(data);
        return false;
    }
    m_OcclusionData = data;
    return true;
}

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::vector<uint8_t> bytes;
    if constexpr (TransferFunction::IsWriting())
    {
        // Without data the array stays empty, which reads back as size 0 and so as no data.
        if (m_OcclusionData)
            bytes.assign(GetOcclusionDataBytes(m_OcclusionData),
                         GetOcclusionDataBytes(m_OcclusionData) + GetOcclusionDataSize(m_OcclusionData));
    }
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    // The result is ignored on purpose of the stream: the arrays that follow must be read even
    // when the data was refused.
    if constexpr (TransferFunction::IsReading())
        SetOcclusionData(bytes.data(), bytes.size());
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(SceneSettings)

SceneSettings* GetSceneSettingsPtr()
{
    return static_cast<SceneSettings*>(GetManagerPtrFromContext(ManagerContext::kSceneSettings));
}
