#pragma once
// The engine modules' registration records, entered in a fixed order during
// scripting start-up (navigation, animation, 3D physics, terrain, 2D physics,
// audio, UI). Each record holds the module's class list, which nothing calls
// here (classes come from the class lists at engine start-up), and a second
// function, which RunModuleRegistrations runs.
//
// Thread: main thread, during start-up.

struct ModuleRegistrationRecord
{
    void (*registerClasses)() = nullptr;
    void (*registerModule)() = nullptr;
};

inline constexpr int kMaxModuleRegistrations = 10;

// Appends the record; beyond kMaxModuleRegistrations records the call is
// refused with an error.
void RegisterModuleClassCallbacks(const ModuleRegistrationRecord& record);
// Fills the table when it is empty (each module's registration function, in
// the order above), then runs every record's second function in table order,
// skipping null ones. A filled table is run again without being refilled.
void RunModuleRegistrations();
int GetModuleRegistrationCount();
