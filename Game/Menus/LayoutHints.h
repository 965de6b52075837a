#pragma once
// The layout options array of a laid-out GUI call, from a list of hints
// (C#'s params GUILayoutOption[]).

#include "ScriptingApi/IMGUI/GUILayoutItem.h"

#include "Platform/Aotrun/Managed.h"

#include <initializer_list>

namespace Game
{
Aotrun::Ref<KeltoEngine::GUILayoutHints> LayoutHints(std::initializer_list<Aotrun::Ref<KeltoEngine::GUILayoutHint>> items);
} // namespace Game
