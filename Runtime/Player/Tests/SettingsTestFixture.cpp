/*
 * Surrounds each settings test with a working object system and replaces three player services
 * with recorders. The recorders are plain functions with no context argument, so they write to one
 * static log that SetUp clears. SetUp builds the tables and class registrations first, installs
 * the services and opens the data folder last. TearDown starts with the data folder and ends with
 * the preferences path. Build may run only between the two, because it writes into that folder.
 */
#include "Runtime/Player/Tests/SettingsTestFixture.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/DataBuilderStartup.h"

#include "Runtime/Textures/Texture.h"

#include "Runtime/Serialization/FormerFieldNames.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include "Platform/ShellKit/UserDefaults.h"

namespace
{
void RecordCursor(Object* texture, float x, float y)
{
    SettingsServiceLog& log = SettingsTest::Log();
    ++log.cursorCalls;
    log.cursorTexture = texture ? texture->GetInstanceID() : 0;
    log.hotspotX = x;
    log.hotspotY = y;
}

void RecordLOD(float bias, int32_t maximumLevel)
{
    SettingsServiceLog& log = SettingsTest::Log();
    ++log.lodCalls;
    log.lodBias = bias;
    log.lodMaximumLevel = maximumLevel;
}

void RecordReapplyResolution() { ++SettingsTest::Log().reapplyResolutionCalls; }
} // namespace

SettingsServiceLog& SettingsTest::Log()
{
    static SettingsServiceLog s_Log;
    return s_Log;
}

void SettingsTest::SetUp()
{
    // The log is static and outlives a test, so counts from an earlier test would otherwise add to
    // this one.
    Log() = SettingsServiceLog();
    ShellKit::UserDefaults::SetStandardPath(m_PrefsFolder.Path() + "/prefs.plist");
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    CreateFormerFieldNames(false);
    RegisterDataBuilderClassLists();
    RegisterAllClasses();
    InitializeManagerContextClassIDs();
    RunClassInitHooks();
    Texture::ResetGlobalSettings();
    PlayerServices services;
    services.setDefaultCursor = &RecordCursor;
    services.setLODSettings = &RecordLOD;
    services.reapplyResolution = &RecordReapplyResolution;
    // Held by pointer so that TearDown can end the replacement at a chosen point, before the
    // static cleanup.
    m_Services = std::make_unique<ScopedPlayerServices>(services);
    SetIsPlaying(true);
    m_Data.emplace();
}

void SettingsTest::TearDown()
{
    // Goes while the class registrations, string table and event manager that SetUp made before it
    // still exist.
    m_Data.reset();
    m_Services.reset();
    SetIsPlaying(true);
    Texture::ResetGlobalSettings();
    RunClassCleanupHooks();
    DestroyFormerFieldNames();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
    ShellKit::UserDefaults::SetStandardPath(std::string());
}

std::vector<uint8_t> SettingsTest::Build(const char* description, const std::string& fileName)
{
    DataBuilder builder;
    std::string error;
    // Failures are recorded without stopping, so a test still gets a vector back, possibly an
    // empty one.
    EXPECT_TRUE(LoadJsonDescription(description, builder, error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(builder.BuildFile(fileName, bytes)) << builder.GetError();
    EXPECT_TRUE(builder.WriteFiles(m_Data->Path())) << builder.GetError();
    return bytes;
}
