#pragma once
// Fixed table of (initialise, clean-up) callback pairs that modules register
// at start-up. The runtime runs the initialise callbacks once when it starts
// and the clean-up callbacks once, in exactly the reverse order, when it ends.
// Main thread only.

using InitCleanupCallback = void (*)();

class InitCleanupRegistry
{
public:
    static constexpr int kMaxEntries = 40;

    // Appends an entry; lower order values initialise first. Returns false
    // (and logs an error) when the table is full.
    bool Register(InitCleanupCallback init, InitCleanupCallback cleanup, int order);
    // Sorts by order, then calls every initialise callback; entries that a
    // callback registers meanwhile run in the same pass.
    void RunInitCallbacks();
    void RunCleanupCallbacks();
    int GetCount() const { return m_Count; }

private:
    struct Entry
    {
        int order;
        InitCleanupCallback init;
        InitCleanupCallback cleanup;
    };
    int m_Count = 0;
    Entry m_Entries[kMaxEntries] = {};
};

// The process-wide table.
InitCleanupRegistry& GetInitCleanupRegistry();

// A module defines one per callback pair; constructing it registers the pair.
struct InitCleanupRegistration
{
    InitCleanupRegistration(InitCleanupCallback init, InitCleanupCallback cleanup, int order = 0)
    {
        GetInitCleanupRegistry().Register(init, cleanup, order);
    }
};

inline void RunInitCallbacks() { GetInitCleanupRegistry().RunInitCallbacks(); }
inline void RunCleanupCallbacks() { GetInitCleanupRegistry().RunCleanupCallbacks(); }
