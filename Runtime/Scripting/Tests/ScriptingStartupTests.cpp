// Scripting start-up, internal-call registration and the module table.
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Scripting/ModuleRegistration.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include "Platform/Aotrun/Aotrun.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ScriptingTest;

TEST(ScriptingStartup, RegistersCallsBeforeStartingTheRuntime)
{
    // These values were recorded while start-up ran. They cannot be measured here, because the
    // runtime is already initialized by the time a test runs.
    const StartupObservation& seen = GetStartupObservation();
    EXPECT_TRUE(seen.moduleRecordRan);
    EXPECT_FALSE(seen.runtimeWasInitialized);
    EXPECT_TRUE(seen.internalCallWasRegistered);

    EXPECT_TRUE(aotrun_is_initialized());
    EXPECT_STREQ(aotrun_domain_get_name(aotrun_domain_get()), "Aotrun Root Domain");
    EXPECT_EQ(aotrun_get_unhandled_exception_policy(), 0);
    EXPECT_STREQ(aotrun_get_config_dir(), "/kelto/config/Managed");
    EXPECT_STREQ(aotrun_get_data_dir(), "/kelto/Data/Managed");
    // An assertion, because the next line reads argument 0: there is exactly one argument, and it
    // is empty.
    ASSERT_EQ(aotrun_get_commandline_argument_count(), 1);
    EXPECT_STREQ(aotrun_get_commandline_argument(0), "");
    EXPECT_NE(aotrun_domain_assembly_open(aotrun_domain_get(), "KeltoScript.Lang"), nullptr);
}

TEST(ScriptingStartup, InternalCallsResolveByFullSignatureAndShortName)
{
    const char kName[] = "KeltoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler";
    const void* byName = aotrun_resolve_internal_call(kName);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(aotrun_resolve_internal_call((std::string(kName) + "()").c_str()), byName);

    // The native reaction returns on any thread: the process goes on.
    auto reaction = reinterpret_cast<void (*)()>(const_cast<void*>(byName));
    // If this call ended the process, the test would never get past it.
    reaction();
    std::thread worker(reaction);
    worker.join();

    // A later registration of a name replaces the earlier one.
    static int s_Calls;
    s_Calls = 0;
    RegisterInternalCall("KeltoEngine.Test::Twice", +[]() { s_Calls += 1; });
    RegisterInternalCall("KeltoEngine.Test::Twice", +[]() { s_Calls += 10; });
    // Registered without parentheses and resolved with them. Only the second function may run: 10,
    // not 1 or 11.
    reinterpret_cast<void (*)()>(const_cast<void*>(aotrun_resolve_internal_call("KeltoEngine.Test::Twice()")))();
    EXPECT_EQ(s_Calls, 10);
}

TEST(ScriptingStartup, ModuleTableRunsAgainWithoutGrowing)
{
    // The table lives as long as the process (and holds ten records): a
    // repeated run finds its records entered already.
    static int s_Runs;
    static bool s_Registered = false;
    if (!s_Registered)
    {
        // Other records may be in the table already, so the difference is checked rather than a
        // total.
        const int countBefore = GetModuleRegistrationCount();
        ModuleRegistrationRecord record;
        record.registerModule = +[]() { ++s_Runs; };
        RegisterModuleClassCallbacks(record);
        RegisterModuleClassCallbacks(ModuleRegistrationRecord{}); // null functions are skipped
        // The empty record takes a place as well, hence 2.
        EXPECT_EQ(GetModuleRegistrationCount(), countBefore + 2);
        s_Registered = true;
    }
    s_Runs = 0;
    const int count = GetModuleRegistrationCount();
    RunModuleRegistrations();
    RunModuleRegistrations();
    // Each run calls the record once, so two runs give 2 and the table keeps its size.
    EXPECT_EQ(s_Runs, 2);
    EXPECT_EQ(GetModuleRegistrationCount(), count);
}
