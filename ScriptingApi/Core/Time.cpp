// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
namespace
{
using FloatGetter = float (*)();
using FloatSetter = void (*)(float);
} // namespace

// The string is the full managed signature by which the call is looked up, and FloatGetter is the
// C++ type it is then called through. The compiler cannot compare the two, so a change to one
// needs the matching change to the other.
float Time::get_time() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Time::get_time()")(); }

float Time::get_deltaTime() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Time::get_deltaTime()")(); }

float Time::get_timeSinceLevelLoad()
{
    return KELTO_ICALL(FloatGetter, "KeltoEngine.Time::get_timeSinceLevelLoad()")();
}

float Time::get_unscaledTime() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Time::get_unscaledTime()")(); }

float Time::get_unscaledDeltaTime()
{
    return KELTO_ICALL(FloatGetter, "KeltoEngine.Time::get_unscaledDeltaTime()")();
}

float Time::get_fixedDeltaTime() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Time::get_fixedDeltaTime()")(); }

// The signature spells the parameter as System.Single, the runtime's name for a C# float. The
// value is passed on unchanged, so the clamping happens behind the call.
void Time::set_fixedDeltaTime(float value)
{
    KELTO_ICALL(FloatSetter, "KeltoEngine.Time::set_fixedDeltaTime(System.Single)")(value);
}

float Time::get_timeScale() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Time::get_timeScale()")(); }

void Time::set_timeScale(float value)
{
    KELTO_ICALL(FloatSetter, "KeltoEngine.Time::set_timeScale(System.Single)")(value);
}

// The pointer type is written out because the result is an integer; called through FloatGetter, it
// would be taken as a float.
int32_t Time::get_frameCount() { return KELTO_ICALL(int32_t (*)(), "KeltoEngine.Time::get_frameCount()")(); }

float Time::get_realtimeSinceStartup()
{
    return KELTO_ICALL(FloatGetter, "KeltoEngine.Time::get_realtimeSinceStartup()")();
}
} // namespace KeltoEngine

// A C# static class: abstract and sealed.
KELTO_REGISTER_CLASS(KeltoEngine::Time, "KeltoEngine", "KeltoEngine", "Time")
{
    c.Abstract().Sealed();
}
