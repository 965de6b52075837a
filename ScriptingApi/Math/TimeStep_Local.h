#pragma once
// The frame step the short smoothing forms use: KeltoEngine.Time::get_deltaTime.

#include "Platform/Aotrun/InternalCall.h"

namespace KeltoEngine
{
inline float ScriptDeltaTime()
{
    return KELTO_ICALL(float (*)(), "KeltoEngine.Time::get_deltaTime()")();
}
} // namespace KeltoEngine
