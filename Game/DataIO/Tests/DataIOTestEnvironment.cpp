/*
 * Starts the scripting runtime for the test program and answers the engine's native calls with
 * values the tests control. The setters change file-local variables that the registered functions
 * read at each call, so a change also works after start-up. RecordLog appends to two lists that
 * the tests read and clear. All this state outlasts a single test, so a test that depends on a
 * value must set it first.
 */
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include "Game/GameImage.h"

#include "Platform/Aotrun/Aotrun.h"

#include <gtest/gtest.h>

namespace DataIOTest
{
namespace
{
bool s_DebugBuild = false;
int32_t s_Platform = 8;
std::string s_PersistentDataPath = "/nonexistent/home";
std::string s_DataPath = "/nonexistent/data";

bool IsDebugBuild() { return s_DebugBuild; }
int32_t PlatformCode() { return s_Platform; }
System::String* PersistentDataPath() { return System::String::New(s_PersistentDataPath).Get(); }
System::String* DataPath() { return System::String::New(s_DataPath).Get(); }
// No resources: every look-up finds nothing.
System::Object* LoadResource(System::String*, System::Object*) { return nullptr; }

// Both lists grow by one per call, which keeps a line and its level at the same index.
void RecordLog(int32_t level, System::String* message, System::Object*)
{
    LoggedLines().push_back(message ? message->ToUtf8() : std::string("Null"));
    LoggedLevels().push_back(level);
}

class DataIOEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Game::RegisterGameImage();
        Aotrun::AddInternalCall("KeltoEngine.Debug::get_isDebugBuild()", &IsDebugBuild);
        Aotrun::AddInternalCall("KeltoEngine.Debug::Internal_Log(System.Int32,System.String,KeltoEngine.Object)",
                                &RecordLog);
        Aotrun::AddInternalCall("KeltoEngine.Application::get_platform()", &PlatformCode);
        Aotrun::AddInternalCall("KeltoEngine.Application::get_persistentDataPath()", &PersistentDataPath);
        Aotrun::AddInternalCall("KeltoEngine.Application::get_dataPath()", &DataPath);
        Aotrun::AddInternalCall("KeltoEngine.Resources::Load(System.String,System.Type)", &LoadResource);
        // gtest may run SetUp again when the tests are repeated; the runtime is started just once.
        if (!aotrun_is_initialized())
            aotrun_init("Kelto Game DataIO Tests");
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new DataIOEnvironment);
} // namespace

void SetDebugBuild(bool debug) { s_DebugBuild = debug; }
void SetPlatform(int32_t platform) { s_Platform = platform; }
void SetPersistentDataPath(const std::string& path) { s_PersistentDataPath = path; }
void SetDataPath(const std::string& path) { s_DataPath = path; }

// A function-local static is built on the first call, so the list is ready whatever the order of
// static initialisation.
std::vector<std::string>& LoggedLines()
{
    static std::vector<std::string> s_Lines;
    return s_Lines;
}

std::vector<int32_t>& LoggedLevels()
{
    static std::vector<int32_t> s_Levels;
    return s_Levels;
}
} // namespace DataIOTest
