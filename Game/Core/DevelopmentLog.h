#pragma once
// The game's debug lines: written through Debug.Log in development builds
// only (Debug.isDebugBuild), dropped in release builds.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
inline void LogInDevelopment(Aotrun::Ref<System::String> text)
{
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log(text);
}

// The same as an error line.
inline void LogErrorInDevelopment(Aotrun::Ref<System::String> text)
{
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::LogError(text);
}
} // namespace Game
