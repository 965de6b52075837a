#pragma once
// KeltoEngine.Behaviour: a component that can be switched on and off. While
// it is enabled and its game object is active in the hierarchy it takes part
// in the frame (isActiveAndEnabled).
//
// Thread: main thread only.

#include "ScriptingApi/Core/Component.h"

namespace KeltoEngine
{
class Behaviour : public Component
{
    KELTO_MANAGED_CLASS(Behaviour, Component)

    KELTO_METHOD(public, bool, get_enabled, ());
    // Setting the current value changes nothing; otherwise the behaviour
    // enters or leaves the frame as its game object's state allows.
    KELTO_METHOD(public, void, set_enabled, (bool value));
    KELTO_METHOD(public, bool, get_isActiveAndEnabled, ());
};
} // namespace KeltoEngine
