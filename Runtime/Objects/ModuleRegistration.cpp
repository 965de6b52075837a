/*
 * Collects module records in a fixed array and runs their registration steps from one start-up
 * call. RegisterInternalCallsAndModules runs the given callback first and then
 * RunModuleRegistrations, which fills an empty table before walking it. Every added record passes
 * through RegisterModuleClassCallbacks, which keeps the shared array and count in step.
 */
#include "Runtime/Objects/ModuleRegistration.h"

#include "Runtime/Core/Log/Log.h"

namespace
{
ModuleRecord s_Records[kMaxModuleRecords];
int32_t s_RecordCount = 0;

// The registration step of every module of this system.
void NothingToRegister() {}

void AppendModuleWithoutClassList() { RegisterModuleClassCallbacks(ModuleRecord{nullptr, &NothingToRegister}); }
} // namespace

void RegisterModuleClassCallbacks(const ModuleRecord& record)
{
    // Checked before the write, so the count never passes 10; the seven default modules leave
    // three slots free.
    if (s_RecordCount >= kMaxModuleRecords)
    {
        ErrorString("Too many engine modules registered");
        return;
    }
    s_Records[s_RecordCount++] = record;
}

void RunModuleRegistrations()
{
    // A single record entered beforehand skips all seven defaults, while a second run finds the
    // count at 7 and appends nothing twice.
    if (s_RecordCount == 0)
    {
        RegisterNavigationModule();
        RegisterAnimationModule();
        RegisterPhysicsModule();
        RegisterTerrainModule();
        RegisterPhysics2DModule();
        RegisterAudioModule();
        RegisterUIModule();
    }
    for (int32_t i = 0; i < s_RecordCount; ++i)
    {
        if (s_Records[i].registerModule)
            s_Records[i].registerModule();
    }
}

void RegisterInternalCallsAndModules(void (*registerAllInternalCalls)())
{
    static bool s_Done = false;
    if (s_Done)
        return;
    // Set before the callback runs, so a nested call from it or from a module's step returns at
    // once.
    s_Done = true;
    if (registerAllInternalCalls)
        registerAllInternalCalls();
    RunModuleRegistrations();
}

int32_t GetModuleRecordCount() { return s_RecordCount; }
const ModuleRecord& GetModuleRecord(int32_t slot) { return s_Records[slot]; }

void ClearModuleRecords()
{
    for (ModuleRecord& record : s_Records)
        record = ModuleRecord{};
    s_RecordCount = 0;
}

void RegisterNavigationModule() { AppendModuleWithoutClassList(); }
void RegisterAnimationModule() { AppendModuleWithoutClassList(); }
void RegisterPhysicsModule() { AppendModuleWithoutClassList(); }
void RegisterTerrainModule() { AppendModuleWithoutClassList(); }
void RegisterPhysics2DModule() { AppendModuleWithoutClassList(); }
void RegisterAudioModule() { AppendModuleWithoutClassList(); }
void RegisterUIModule() { AppendModuleWithoutClassList(); }
