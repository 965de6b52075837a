/*
 * Holds the description of the built content and answers level queries from it. Transfer moves the
 * stored fields through a stream, and AwakeAfterLoad then derives the level file names and the
 * packed version from them, so it has to run after each load. Path, name and index lookups read
 * the stored level list, whereas file name lookups read the derived one.
 */
#include "Runtime/Serialization/BuildSettings.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cassert>

namespace
{
const char kDefaultVersion[] = "1.6.0";
const char kFirstLevelFile[] = "mainData";
} // namespace

KELTO_IMPLEMENT_OBJECT(BuildSettings)

BuildSettings::BuildSettings(MemLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Version(kDefaultVersion),
      m_VersionNumber(static_cast<int32_t>(ParseVersionString(kDefaultVersion)))
{
}

BuildSettings::~BuildSettings() = default;

void BuildSettings::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // The copy only gives the list its length; each entry is overwritten below.
    m_LevelFiles = levels;
    if (m_LevelFiles.empty())
    {
        m_LevelFiles.assign(1, kFirstLevelFile);
        // Adding an empty path keeps both lists the same length, so GetLevelCount returns 1 for a
        // build without levels.
        levels.assign(1, std::string());
    }
    else
    {
        m_LevelFiles[0] = kFirstLevelFile;
        // File numbers trail level numbers by one because level 0 has its own file: three levels
        // give mainData, level0 and level1.
        for (size_t i = 1; i < m_LevelFiles.size(); ++i)
            m_LevelFiles[i] = FormatString("level%d", static_cast<int32_t>(i) - 1);
    }
    // Parsed again because loading can replace the default version text that the constructor
    // parsed.
    m_VersionNumber = static_cast<int32_t>(ParseVersionString(m_Version.c_str()));
}

std::string BuildSettings::GetLevelPathName(int32_t index) const
{
    if (index < 0 || index >= GetLevelCount())
        return std::string();
    return levels[static_cast<size_t>(index)];
}

std::string BuildSettings::GetLevelName(int32_t index) const
{
    if (index < 0 || index >= GetLevelCount())
        return std::string();
    return RemovePathExtension(GetLastPathComponent(levels[static_cast<size_t>(index)]));
}

int32_t BuildSettings::GetLevelIndex(const std::string& name) const
{
    // Goes through GetLevelName, so only the scene name counts: a full path does not find its
    // level, and of two scenes with the same name in different folders the lower index is
    // returned.
    for (int32_t i = 0; i < GetLevelCount(); ++i)
    {
        if (CompareIgnoreCase(GetLevelName(i).c_str(), name.c_str()) == 0)
            return i;
    }
    return -1;
}

std::string BuildSettings::GetLevelFileName(int32_t index) const
{
    // Checked against the derived list, not GetLevelCount, because the two differ in length
    // between loading the levels and AwakeAfterLoad.
    if (index < 0 || static_cast<size_t>(index) >= m_LevelFiles.size())
        return std::string();
    return m_LevelFiles[static_cast<size_t>(index)];
}

// The order of these calls is the stream layout, so moving, adding or removing one changes what
// existing data is read as. The reserved flags must stay for the same reason, even though they are
// not consulted. The derived members are left out and come from AwakeAfterLoad.
template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(hasRenderTexture, "hasRenderTexture");
    transfer.Transfer(reservedFlag3, "reservedFlag3");
    transfer.Transfer(reservedFlag4, "reservedFlag4");
    transfer.Transfer(reservedFlag5, "reservedFlag5");
    transfer.Transfer(reservedFlag6, "reservedFlag6");
    transfer.Transfer(isEmbedded, "isEmbedded");
    transfer.Transfer(reservedFlag8, "reservedFlag8");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(reservedFlag12, "reservedFlag12");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasOculusPlugin, "hasOculusPlugin");
    // Closes the run of bools so that the version text after it starts aligned; a new bool belongs
    // before this call.
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(BuildSettings)

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerFromContext(ManagerContext::kBuildSettings));
}

BuildSettings& GetBuildSettings()
{
    // A reference cannot express absence, so code that may run before the managers are loaded
    // should test GetBuildSettingsPtr for null instead.
    BuildSettings* settings = GetBuildSettingsPtr();
    assert(settings && "the build settings are read before the global managers are loaded");
    return *settings;
}
