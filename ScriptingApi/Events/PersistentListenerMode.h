#pragma once
// KeltoEngine.PersistentListenerMode: which method a listener stored with
// the scene calls, and with what. 0 takes the event's own arguments, 1 none,
// 2 the stored object argument, 3-6 the stored int, float, string or bool;
// any other value makes no call.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
KELTO_ENUM(PersistentListenerMode, int32_t, EventDefined = 0, Void = 1, Object = 2, Int = 3, Float = 4, String = 5,
           Bool = 6)
} // namespace KeltoEngine
KELTO_VALUE_TYPE(KeltoEngine::PersistentListenerMode)
