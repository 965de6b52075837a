#pragma once
// The touch handling every title-scene pop-up panel shares, one step a
// frame: while no outside touch is followed the buttons are tested in order
// and the first held one ends the step (acting only when released on it);
// a touch 0 beginning outside the panel rectangle is then followed, and its
// release closes the panel; a frame without touches forgets it. A panel may
// skip buttons (entries switched off) and follow a held button (its key
// highlight). Main thread.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Math/Rect.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>
#include <functional>

namespace Game
{
namespace PopupPanel
{
// What a step found: no action, a button's index, or the outside release.
constexpr int32_t kNoAction = -1;
constexpr int32_t kOutsideRelease = -2;

int32_t Step(Aotrun::Ref<Aotrun::Array<TouchButton>> buttons, KeltoEngine::Rect panelRect, bool& outsideTouch,
             int32_t& outsideFingerId, const std::function<bool(int32_t)>& skip = {},
             const std::function<void(int32_t)>& held = {});
} // namespace PopupPanel
} // namespace Game
