/*
 * Runs small callbacks through a registry and checks the order they ran in. Each callback appends
 * a sign and a letter to one shared string, + for initialise and - for clean-up, so a whole pass
 * is compared as text. Tests that use the string clear it first.
 */
#include "Runtime/Core/Utilities/InitCleanup.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string s_Trace;
InitCleanupRegistry* s_Registry = nullptr;

void InitA() { s_Trace += "+A"; }
void CleanA() { s_Trace += "-A"; }
void InitB() { s_Trace += "+B"; }
void CleanB() { s_Trace += "-B"; }
void InitEarly() { s_Trace += "+E"; }
void CleanEarly() { s_Trace += "-E"; }
void InitLate() { s_Trace += "+L"; }
void CleanLate() { s_Trace += "-L"; }
// Registers another entry from inside the initialise pass, through the shared pointer, which the
// test must set before it runs the pass.
void InitRegistersLate()
{
    s_Trace += "+R";
    s_Registry->Register(&InitLate, &CleanLate, 0);
}
void CleanR() { s_Trace += "-R"; }
} // namespace

TEST(InitCleanupRegistry, EmptyRegistryDoesNothing)
{
    InitCleanupRegistry registry;
    registry.RunInitCallbacks();
    registry.RunCleanupCallbacks();
    EXPECT_EQ(registry.GetCount(), 0);
}

TEST(InitCleanupRegistry, CleanupRunsInExactReverseOfInit)
{
    s_Trace.clear();
    InitCleanupRegistry registry;
    s_Registry = &registry;
    registry.Register(&InitA, &CleanA, 0);
    registry.Register(nullptr, &CleanB, 0);   // null initialise skipped
    registry.Register(&InitRegistersLate, &CleanR, 0);
    registry.Register(&InitEarly, &CleanEarly, -1);
    registry.Register(&InitB, nullptr, 0);    // null clean-up skipped
    registry.RunInitCallbacks();
    // Order -1 first, then registration order (the sort is stable), and the
    // entry registered during the pass runs in the same pass.
    EXPECT_EQ(s_Trace, "+E+A+R+B+L");
    s_Trace.clear();
    registry.RunCleanupCallbacks();
    // -B comes from the entry without an initialise function, and InitB's entry leaves no mark
    // because its clean-up is null.
    EXPECT_EQ(s_Trace, "-L-R-B-A-E");
}

TEST(InitCleanupRegistry, RefusesEntriesPastTheTable)
{
    ConsoleCapture capture;
    InitCleanupRegistry registry;
    for (int i = 0; i < InitCleanupRegistry::kMaxEntries; ++i)
        EXPECT_TRUE(registry.Register(&InitA, &CleanA, 0));
    // The table is full of accepted entries, so this one must be refused, reported and left out of
    // the count.
    EXPECT_FALSE(registry.Register(&InitB, &CleanB, 0));
    EXPECT_EQ(registry.GetCount(), InitCleanupRegistry::kMaxEntries);
    EXPECT_TRUE(capture.Contains("Too many initialise and clean-up registrations"));
}
