#pragma once
// BuildSettings: the global manager (context slot 10) that describes the
// built content: the scene path of every level in build order, the feature
// switches the content was built with, the engine version text it was built
// with and a table of per-class hashes. One of the five managers preloaded
// before graphics start.
//
// Level files: level 0 is stored in "mainData", level i > 0 in "level<i-1>".
// The file names and the packed version are derived by AwakeAfterLoad; a
// build without levels has one unnamed level stored in "mainData".
//
// Thread: main thread only.

#include "Runtime/Objects/GlobalGameManager.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class BuildSettings : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(BuildSettings, GlobalGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // The defaults: no levels, version "1.6.0", switches as documented below.
    BuildSettings(MemLabel label, ObjectCreationMode mode);
    ~BuildSettings() override;

    // Derives the level file names and the packed version (any awake mode).
    void AwakeAfterLoad(AwakeMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetLevelCount() const { return static_cast<int32_t>(levels.size()); }
    // The scene path of a level; "" outside 0..count-1.
    std::string GetLevelPathName(int32_t index) const;
    // The scene name (last path component without extension); "" outside.
    std::string GetLevelName(int32_t index) const;
    // The first level whose name equals name ignoring ASCII case; -1 for none.
    int32_t GetLevelIndex(const std::string& name) const;
    // The data-file name of a level; "" outside the derived list.
    std::string GetLevelFileName(int32_t index) const;
    const std::vector<std::string>& GetLevelFiles() const { return m_LevelFiles; }
    // ParseVersionString of m_Version.
    int32_t GetVersionNumber() const { return m_VersionNumber; }

    // Serialized fields, in stream order.
    std::vector<std::string> levels;  // scene path per level, index = level number
    bool hasRenderTexture = true;
    bool reservedFlag3 = false;       // read and written, not consulted
    bool reservedFlag4 = false;
    bool reservedFlag5 = false;
    bool reservedFlag6 = false;
    bool isEmbedded = false;          // stored, not consulted by the player
    bool reservedFlag8 = false;
    bool hasShadows = true;
    bool hasSoftShadows = true;       // soft shadows need hasShadows too
    bool hasLocalLightShadows = true;
    bool reservedFlag12 = false;
    bool enableDynamicBatching = true; // stored, not consulted by the player
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;    // the player dispatches mouse events to scripts only when set
    bool hasOculusPlugin = false;     // stored, not consulted by the player
    std::string m_Version;            // engine version the content was built with
    std::string m_AuthToken;          // stored, not consulted by the player
    std::map<int32_t, uint32_t> runtimeClassHashes; // class ID -> hash; stored only

private:
    std::vector<std::string> m_LevelFiles;
    int32_t m_VersionNumber = 0;
};

// The build settings in context slot 10: the Ptr form is null before the
// global managers are loaded; GetBuildSettings must not be called then.
BuildSettings* GetBuildSettingsPtr();
BuildSettings& GetBuildSettings();
