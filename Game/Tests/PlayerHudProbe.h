#pragma once
// A test-kit probe of the player's HUD: at its awake it arms the profile
// (main weapon 5, a scope weapon, side weapon 0 and explosive 1, all
// loaded), language 0, drag aiming at 50 %, then activates the player
// object. Once the player has started it puts the aim on the screen's
// centre, and later switches to the side weapon; at moveReportFrame (when
// set) it logs how far the aim has moved since the switch; with
// reportAmmo it logs every change of the ammo label after the switch and
// each reload as it starts. It logs "PlayerHudProbe: ..." lines of what the
// player shows, the fire button's centre (screen pixels) among them.

#include "Game/Battle/Player/PlayerController.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

class PlayerHudProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PlayerHudProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<Game::PlayerController>, player);
    // The frame of the switch to the side weapon.
    KELTO_FIELD(public, int32_t, switchFrame);
    KELTO_FIELD(public, int32_t, moveReportFrame);
    KELTO_FIELD(public, bool, reportAmmo);
    KELTO_FIELD(private, int32_t, frame);
    KELTO_FIELD(private, KeltoEngine::Vector2, aimAtSwitch);
    KELTO_FIELD(private, Ref<System::String>, lastAmmo);
    KELTO_FIELD(private, bool, wasReloading);
    void Awake();
    void Update();

private:
    void Report(const char* moment);
    KeltoEngine::Vector2 AimPoint();
};
} // namespace Game::Tests
