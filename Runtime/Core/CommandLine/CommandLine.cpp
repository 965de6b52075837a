/*
 * Keeps a borrowed pointer to the engine's arguments and scans them again for each named query.
 * SetupArgv fills the shared statics and works out the two mode flags once, so reading those later
 * costs no scan. Until it runs, the command line counts as empty.
 */
#include "Runtime/Core/CommandLine/CommandLine.h"

#include "Runtime/Core/Strings/StringUtility.h"

namespace
{
int s_Argc = 0;
const char* const* s_Argv = nullptr;
bool s_Batchmode = false;
bool s_Automated = false;

bool IsOption(const char* argument, const char* name)
{
    return argument && argument[0] == '-' && CompareIgnoreCase(argument + 1, name) == 0;
}
} // namespace

void SetupArgv(int count, const char* const* vector)
{
    if (count < 0 || !vector)
    {
        count = 0;
        vector = nullptr;
    }
    // These two must be stored before the flags are read, because HasArgument scans them.
    s_Argc = count;
    s_Argv = vector;
    s_Batchmode = HasArgument("batchmode");
    s_Automated = HasArgument("automated");
}

int GetArgc() { return s_Argc; }
const char* const* GetArgv() { return s_Argv; }

bool HasArgument(const char* name)
{
    for (int i = 0; i < s_Argc; ++i)
    {
        if (IsOption(s_Argv[i], name))
            return true;
    }
    return false;
}

std::vector<std::string> GetValuesForArgument(const char* name)
{
    std::vector<std::string> values;
    values.reserve(static_cast<size_t>(s_Argc));
    bool found = false;
    for (int i = 0; i < s_Argc; ++i)
    {
        const char* argument = s_Argv[i];
        if (!argument)
            continue;
        if (!found)
        {
            found = IsOption(argument, name);
            continue;
        }
        // Asked for "a", the line "-a 1 2 -b 3" gives "1" and "2" and stops at "-b". A negative
        // number such as "-5" ends the values too.
        if (argument[0] == '-')
            break;
        values.emplace_back(argument);
    }
    return values;
}

std::string GetFirstValueForArgument(const char* name)
{
    std::vector<std::string> values = GetValuesForArgument(name);
    return values.empty() ? std::string() : std::move(values.front());
}

bool IsBatchmode() { return s_Batchmode; }
bool IsAutomated() { return s_Automated; }
bool IsHumanControllingUs() { return !s_Batchmode && !s_Automated; }
