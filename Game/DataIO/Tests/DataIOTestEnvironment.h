#pragma once
// The data I/O tests' set-up: the engine's and the game's images on the
// scripting runtime, with Debug's internal calls answered by the test (the
// build's debug flag, and a record of the logged lines).

#include "Platform/Aotrun/Managed.h"

#include <string>
#include <vector>

namespace DataIOTest
{
void SetDebugBuild(bool debug);
std::vector<std::string>& LoggedLines();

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
