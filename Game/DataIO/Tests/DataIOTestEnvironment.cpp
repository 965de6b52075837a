#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include "Game/GameImage.h"

#include "Platform/Aotrun/Aotrun.h"

#include <gtest/gtest.h>

namespace DataIOTest
{
namespace
{
bool s_DebugBuild = false;

bool IsDebugBuild() { return s_DebugBuild; }

void RecordLog(int32_t, System::String* message, System::Object*)
{
    LoggedLines().push_back(message ? message->ToUtf8() : std::string("Null"));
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
        if (!aotrun_is_initialized())
            aotrun_init("Kelto Game DataIO Tests");
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new DataIOEnvironment);
} // namespace

void SetDebugBuild(bool debug) { s_DebugBuild = debug; }

std::vector<std::string>& LoggedLines()
{
    static std::vector<std::string> s_Lines;
    return s_Lines;
}
} // namespace DataIOTest
