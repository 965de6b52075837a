#include "Runtime/Scripting/ModuleRegistration.h"

#include "Runtime/Core/Log/Log.h"

namespace
{
ModuleRegistrationRecord s_Records[kMaxModuleRegistrations];
int s_RecordCount = 0;

// Each engine module that exists adds its registration function here, in the
// order navigation, animation, 3D physics, terrain, 2D physics, audio, UI.
void FillModuleTable() {}
} // namespace

void RegisterModuleClassCallbacks(const ModuleRegistrationRecord& record)
{
    if (s_RecordCount >= kMaxModuleRegistrations)
    {
        ErrorString("Too many engine modules registered; the module was ignored.");
        return;
    }
    s_Records[s_RecordCount++] = record;
}

void RunModuleRegistrations()
{
    if (s_RecordCount == 0)
        FillModuleTable();
    // The count is read again each time: a module may register another.
    for (int i = 0; i < s_RecordCount; ++i)
    {
        if (s_Records[i].registerModule)
            s_Records[i].registerModule();
    }
}

int GetModuleRegistrationCount() { return s_RecordCount; }
