/*
 * Holds a flag and a cached scripting method for each row of a fixed event table, all sharing the
 * row index. The raise functions set a flag; RaisePendingShellEvents later clears it and invokes
 * the method at the same index. The methods are looked up again when the scripting manager is a
 * different object.
 */
#include "Runtime/IPhone/ShellEvents.h"

#include "Runtime/Scripting/ScriptingInvocationNoArgs.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
struct ShellEvent
{
    const char* className;
    const char* methodName;
};

// The raise functions below use the row numbers directly, so moving or inserting a row needs the
// same change there.
const ShellEvent kShellEvents[] = {
    {"Display", "FireDisplaysUpdated"},
    {"ADBannerView", "FireBannerWasClicked"},
    {"ADBannerView", "FireBannerWasLoaded"},
    {"ADInterstitialAd", "FireInterstitialWasLoaded"},
};
constexpr int kShellEventCount = sizeof(kShellEvents) / sizeof(kShellEvents[0]);

bool s_Raised[kShellEventCount] = {};

// The methods, looked up once per scripting manager.
const ScriptingManager* s_CachedFor = nullptr;
ScriptingMethod s_Methods[kShellEventCount];

void CacheMethods(const ScriptingManager& manager)
{
    if (s_CachedFor == &manager)
        return;
    s_CachedFor = &manager;
    for (int i = 0; i < kShellEventCount; ++i)
        s_Methods[i] = manager.FindScriptingMethodByName("KeltoEngine.dll", "KeltoEngine", kShellEvents[i].className,
                                                        kShellEvents[i].methodName, 0);
}
} // namespace

void RaiseDisplaysChanged() { s_Raised[0] = true; }
void RaiseBannerClicked() { s_Raised[1] = true; }
void RaiseBannerLoaded() { s_Raised[2] = true; }
void RaiseInterstitialLoaded() { s_Raised[3] = true; }

void RaisePendingShellEvents()
{
    const ScriptingManager* manager = GetScriptingManager();
    if (manager)
        CacheMethods(*manager);
    for (int i = 0; i < kShellEventCount; ++i)
    {
        // Cleared first: a handler that raises the event again gets it next frame.
        const bool raised = s_Raised[i];
        s_Raised[i] = false;
        // An event without a manager or a method is dropped, not kept for later, because its flag
        // is already cleared.
        if (!raised || !manager || !s_Methods[i])
            continue;
        ScriptingInvocationNoArgs invocation(s_Methods[i]);
        invocation.Invoke();
    }
}
