#pragma once
// Game.DeveloperScreen: the plugin kit's developer screen: a left column
// (the screen's left half) and then a right column (its right half) of
// laid-out buttons and labels. A subclass fills the columns; the GUI pass
// runs them once per event, left first.
//
// Thread: main thread only, inside GUI passes.

#include "Game/Plugins/KitGuiBehaviour.h"

namespace Game
{
class DeveloperScreen : public KitGuiBehaviour
{
    KELTO_MANAGED_CLASS(DeveloperScreen, KitGuiBehaviour)

    KELTO_METHOD(public_override, void, DrawGui, ());
    KELTO_METHOD(public_virtual, void, DrawLeftColumn, ());
    KELTO_METHOD(public_virtual, void, DrawRightColumn, ());
    // One laid-out button: true when it was clicked in this event.
    KELTO_METHOD(public_virtual, bool, Button, (Ref<System::String> text));
    KELTO_METHOD(public_virtual, void, Label, (Ref<System::String> text));
};
} // namespace Game
