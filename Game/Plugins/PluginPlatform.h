#pragma once
// What every service binding of the plugin kit shares: the SDK calls act
// only on the device platform (8, the iOS player, which the player reports);
// elsewhere (the editor, tests that switch the platform) they do nothing and
// answer false, 0 or empty.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Application.h"

#include "Platform/Aotrun/Managed.h"

#include <string>

namespace Game
{
constexpr int32_t kPluginDevicePlatform = 8;

inline bool IsPluginPlatform() { return KeltoEngine::Application::get_platform() == kPluginDevicePlatform; }

// text as UTF-8; null reads as empty.
inline std::string PluginText(const Aotrun::Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}
} // namespace Game
