#pragma once
// The data I/O tests' set-up: the engine's and the game's images on the
// scripting runtime, with Debug's internal calls answered by the test (the
// build's debug flag, and a record of the logged lines), Application's
// platform code and folders set by the test, and no resources.

#include "Platform/Aotrun/Managed.h"

#include <string>
#include <vector>

namespace DataIOTest
{
void SetDebugBuild(bool debug);
void SetPlatform(int32_t platform); // 8 unless set
void SetPersistentDataPath(const std::string& path);
void SetDataPath(const std::string& path);
std::vector<std::string>& LoggedLines();
// The level of each logged line (0 log, 1 warning, 2 error), in step with LoggedLines.
std::vector<int32_t>& LoggedLevels();

// The full name of the managed exception call raises ("System.FormatException"),
// or "" when it returns normally.
template<class Call>
std::string RaisedName(Call&& call)
{
    try
    {
        call();
    }
    catch (const Aotrun::ManagedException& raised)
    {
        return raised.Get()->GetRtClass()->fullName;
    }
    return std::string();
}
} // namespace DataIOTest
