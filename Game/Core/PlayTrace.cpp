/*
 * Reads one environment variable on first use, keeps the answer in a static, and lets that answer
 * decide whether each trace line is logged.
 */
#include "Game/Core/PlayTrace.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/System/Environment.h"

namespace Game
{
using namespace Aotrun;

namespace PlayTraceState
{
// -1 until the environment was read.
int s_Traced = -1;
} // namespace PlayTraceState

bool IsPlayTraced()
{
    if (PlayTraceState::s_Traced < 0)
    {
        Aotrun::Ref<System::String> value = System::Environment::GetEnvironmentVariable("KELTO_PLAY_TRACE"_s);
        // Unset, or other text such as "true", stores 0, which also ends the reading.
        PlayTraceState::s_Traced = value && value == "1"_s ? 1 : 0;
    }
    return PlayTraceState::s_Traced == 1;
}

void TracePlay(Aotrun::Ref<System::String> text)
{
    if (IsPlayTraced())
        KeltoEngine::Debug::Log("Play: "_s + KeltoEngine::Time::get_frameCount() + ": "_s + text);
}
} // namespace Game
