#pragma once
// The module table: the optional engine modules (navigation, animation, 3D
// physics, terrain, 2D physics, audio, UI) each enter one record of two
// registration functions, in this fixed order, during scripting start-up.
// Only the second function is run. The first is the module's class list,
// which nothing calls: every class is registered by the areas' class lists
// of the player's start-up list (see ClassList.h).
//
// Thread: main thread, during start-up.

#include <cstdint>

struct ModuleRecord
{
    void (*registerClasses)() = nullptr; // the module's class list; never called here
    void (*registerModule)() = nullptr;  // the module's registration step; may be null
};

inline constexpr int32_t kMaxModuleRecords = 10;

// Copies the record into the next slot of the table. A full table refuses it
// with an error.
void RegisterModuleClassCallbacks(const ModuleRecord& record);
// When the table is empty, fills it by calling the seven module registration
// functions below in order; then runs every record's second function in table
// order (null ones skipped; records added meanwhile are reached too).
void RunModuleRegistrations();
// RegisterAllInternalCalls (the scripting layer's; null skips it), then
// RunModuleRegistrations. Runs once; later calls do nothing.
void RegisterInternalCallsAndModules(void (*registerAllInternalCalls)());

int32_t GetModuleRecordCount();
// The record of a slot 0..count-1.
const ModuleRecord& GetModuleRecord(int32_t slot);
// Empties the table (tests and a restarted engine).
void ClearModuleRecords();

// Each appends its module's record. In this system every module's second
// function does nothing and its class list is not used; a module whose area
// exists defines its own and drops the one here.
void RegisterNavigationModule();
void RegisterAnimationModule();
void RegisterPhysicsModule();
void RegisterTerrainModule();
void RegisterPhysics2DModule();
void RegisterAudioModule();
void RegisterUIModule();
