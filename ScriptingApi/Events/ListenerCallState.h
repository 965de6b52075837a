#pragma once
// KeltoEngine.ListenerCallState: 0 switches a stored listener off; any other
// value is on (a new listener holds 2, and 1 behaves as 2).

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
KELTO_ENUM(ListenerCallState, int32_t, Off = 0, EditorAndRuntime = 1, RuntimeOnly = 2)
} // namespace KeltoEngine
KELTO_VALUE_TYPE(KeltoEngine::ListenerCallState)
