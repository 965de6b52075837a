// The internal-call registry: managed names to native functions and the C++
// signatures they were registered with.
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
// Keeps one process-wide table from internal-call names to native functions, each stored with the
// key and the spelling of its C++ type. Registration writes the table and both lookups read it
// under the same mutex, sharing one search that falls back to the name before the parenthesis.
// ResolveInternalCallOrRaise also compares the type keys and raises on failure, while
// aotrun_resolve_internal_call compares no types and answers null for an unknown name.
struct CallEntry
{
    const void* function = nullptr;
    const void* key = nullptr;
    const char* typeText = nullptr;
};

struct CallTable
{
    std::mutex mutex;
    std::unordered_map<std::string, CallEntry> functions;
};

CallTable& Calls()
{
    // Created on first use and not deleted, so registrations made during static initialisation
    // find it ready and calls during static destruction still can use it.
    static CallTable* s_Calls = new CallTable;
    return *s_Calls;
}

// The entry for signature as given, else for the text before "(".
const CallEntry* Find(CallTable& calls, const char* signature)
{
    auto found = calls.functions.find(signature);
    if (found != calls.functions.end())
        return &found->second;
    const char* parenthesis = std::strchr(signature, '(');
    if (parenthesis == nullptr)
        return nullptr;
    // "A.B::get_x(C&)" is looked up here as "A.B::get_x", so one short registration serves the
    // overloads without a full entry.
    found = calls.functions.find(std::string(signature, parenthesis));
    return found != calls.functions.end() ? &found->second : nullptr;
}
} // namespace

namespace Aotrun
{
void RegisterInternalCall(const char* name, const void* function, const void* key, const char* typeText)
{
    if (name == nullptr)
        return;
    CallTable& calls = Calls();
    std::lock_guard<std::mutex> lock(calls.mutex);
    calls.functions[name] = CallEntry{function, key, typeText};
}

const void* ResolveInternalCallOrRaise(const char* signature, const void* key, const char* typeText)
{
    // Copied under the lock, so the raises below run after its release. function stays null when
    // nothing was found.
    CallEntry entry;
    {
        CallTable& calls = Calls();
        std::lock_guard<std::mutex> lock(calls.mutex);
        if (const CallEntry* found = signature ? Find(calls, signature) : nullptr)
            entry = *found;
    }
    if (entry.function == nullptr)
        RaiseMissingMethod(FormatString("Internal call %s is not registered.", signature ? signature : "(null)").c_str());
    if (entry.key != key)
        RaiseMissingMethod(FormatString("Internal call %s is registered as %s, but its call site calls it as %s.",
                                        signature, entry.typeText ? entry.typeText : "(unknown)",
                                        typeText ? typeText : "(unknown)")
                               .c_str());
    return entry.function;
}
} // namespace Aotrun

const void* aotrun_resolve_internal_call(const char* signature)
{
    if (signature == nullptr)
        return nullptr;
    CallTable& calls = Calls();
    std::lock_guard<std::mutex> lock(calls.mutex);
    const CallEntry* entry = Find(calls, signature);
    return entry ? entry->function : nullptr;
}
