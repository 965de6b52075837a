// The internal-call registry: managed names to native functions.
#include "Platform/Aotrun/InternalCall.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/Runtime.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace
{
struct CallTable
{
    std::mutex mutex;
    std::unordered_map<std::string, const void*> functions;
};

CallTable& Calls()
{
    static CallTable* s_Calls = new CallTable;
    return *s_Calls;
}
} // namespace

void aotrun_add_internal_call(const char* name, const void* function)
{
    if (name == nullptr)
        return;
    CallTable& calls = Calls();
    std::lock_guard<std::mutex> lock(calls.mutex);
    calls.functions[name] = function;
}

const void* aotrun_resolve_internal_call(const char* signature)
{
    if (signature == nullptr)
        return nullptr;
    CallTable& calls = Calls();
    std::lock_guard<std::mutex> lock(calls.mutex);
    auto found = calls.functions.find(signature);
    if (found != calls.functions.end())
        return found->second;
    const char* parenthesis = std::strchr(signature, '(');
    if (parenthesis == nullptr)
        return nullptr;
    found = calls.functions.find(std::string(signature, parenthesis));
    return found != calls.functions.end() ? found->second : nullptr;
}

namespace Aotrun
{
const void* ResolveInternalCallOrRaise(const char* signature)
{
    const void* function = aotrun_resolve_internal_call(signature);
    if (function == nullptr)
        RaiseMissingMethod(FormatString("Internal call %s is not registered.", signature ? signature : "(null)").c_str());
    return function;
}
} // namespace Aotrun
