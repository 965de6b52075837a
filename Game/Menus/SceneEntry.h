#pragma once
// Game.SceneEntry: one scene of a scene list screen, as the scene gives it.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class SceneEntry : public System::Object
{
    KELTO_MANAGED_CLASS(SceneEntry, System::Object)

public:
    // The entry's button text.
    KELTO_FIELD(public, Ref<System::String>, label);
    // The level loaded when it is chosen.
    KELTO_FIELD(public, Ref<System::String>, sceneName);
};
} // namespace Game
