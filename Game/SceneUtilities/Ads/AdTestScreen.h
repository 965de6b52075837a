#pragma once
// Game.AdTestScreen: a developer screen with one button per ad banner SDK
// operation (a left and a right column, DeveloperScreen). Its start step
// switches ads on and logs the device.
//
// Thread: main thread only.

#include "Game/Plugins/DeveloperScreen.h"

namespace Game
{
class AdTestScreen : public DeveloperScreen
{
    KELTO_MANAGED_CLASS(AdTestScreen, DeveloperScreen)

    KELTO_FIELD(public, Ref<System::String>, titleText);
    KELTO_FIELD(public, Ref<System::String>, noteText);
    // The ad unit the banner buttons create; setting "ads"/"testAdUnitId".
    KELTO_FIELD(public, Ref<System::String>, bannerAdUnitId);

    void ctor();

    KELTO_METHOD(public_override, void, DrawLeftColumn, ());
    KELTO_METHOD(public_override, void, DrawRightColumn, ());

private:
    void Start();
};
} // namespace Game
