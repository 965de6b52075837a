#pragma once
// The play log: lines a scripted play-through checks (the scenes loaded,
// what the record service answered...), written through Debug.Log as
// "Play: <text>" only when the settings turn it on ({"log": {"play": true}}
// in the home's settings.json). The shipped game's log stays as it is.
//
// Thread: main thread only.

#include "Game/Core/GameSettings.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
inline bool IsPlayLogOn()
{
    using Aotrun::operator""_s;
    return GameSettings::GetBool("log"_s, "play"_s, false);
}

inline void WritePlayLog(Aotrun::Ref<System::String> text)
{
    using Aotrun::operator""_s;
    if (IsPlayLogOn())
        KeltoEngine::Debug::Log("Play: "_s + text);
}
} // namespace Game
