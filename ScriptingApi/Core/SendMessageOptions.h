#pragma once
// KeltoEngine.SendMessageOptions: passed to the message operations; the
// engine does not read it (no error when nobody receives a message).

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
KELTO_ENUM(SendMessageOptions, int32_t, RequireReceiver = 0, DontRequireReceiver = 1)
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::SendMessageOptions)
