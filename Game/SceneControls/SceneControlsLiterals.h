#pragma once
// Texts the scene-control scripts share with each other and with their
// scenes: one spelling each.

#include "Platform/Aotrun/Managed.h"

namespace Game::SceneLiterals
{
using namespace Aotrun;

// The object whose position a walker takes at start (RandomWalkController,
// TouchWalkController); the walk scene names its spawn object so.
inline Ref<System::String> SpawnPoint() { return "SpawnPoint"_s; }
// The state word both labels show before anything sets one, and what stands
// between the object's name and the state (TargetStateLabel,
// WorldAnchoredLabel).
inline Ref<System::String> InitialState() { return "idle"_s; }
inline Ref<System::String> StateSeparator() { return " : "_s; }
// The virtual button that grabs with the pointer (PointerDragger); the
// projectile launcher fires with the same one.
inline Ref<System::String> FireButton() { return "Fire1"_s; }
// The tag of objects a drag may start on (TouchPanOnPlane) and that can be
// picked up and placed (GridPlacementController); the camera scene tags its
// movable objects so.
inline Ref<System::String> PickTag() { return "Pickable"_s; }
// The layers of the scripts' pointer rays: every layer but 2.
constexpr int32_t kDefaultRayLayers = -5;
} // namespace Game::SceneLiterals
