/*
 * Drives the player's HUD through a fixed sequence and logs what it shows, so that a run can be
 * judged from its log. Awake fills the shared game state and only then activates the player.
 * Update counts frames and acts when the count reaches a set value, reading the player's own
 * fields and GUI objects. The aim stored at the switch is the base for the later movement report,
 * so moveReportFrame has to come after switchFrame.
 */
#include "Game/Tests/PlayerHudProbe.h"

#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiElementLayout.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
using KeltoEngine::Debug;

void PlayerHudProbe::Awake()
{
    GameState::StaticFields& state = GameState::Statics();
    state.languageIndex = 0;
    state.currentMode = 0;
    state.settings = Array<int32_t>::New({0, 50, 100, 1, 0, 100, 50, 0});
    Ref<PlayerProfile> profile = New<PlayerProfile>();
    profile->equippedItems = Array<int32_t>::New({5, 0, 1, -1});
    profile->loadedRounds = Array<int32_t>::New({10, 15, 8});
    profile->reserveRounds = Array<int32_t>::New({40, 45, 0});
    state.profile = profile;
    // Comes last so that the player's start-up code finds the profile and settings already in
    // place.
    player->get_gameObject()->SetActive(true);
}

void PlayerHudProbe::Report(const char* moment)
{
    Debug::Log("PlayerHudProbe: "_s + System::String::New(moment) + ": weapon "_s + player->selectedWeaponButton +
               ", scope "_s + player->scopeMode + ", ammo "_s + player->ammoTexts[player->GetWeaponSlot()]->get_text());
}

KeltoEngine::Vector2 PlayerHudProbe::AimPoint()
{
    // The image's inset moves with the aim, so adding the pivot gives the aimed point: inset x 100
    // and pivot 30 give 130.
    const KeltoEngine::Rect inset = player->currentWeaponImage->get_pixelInset();
    return KeltoEngine::Vector2(inset.get_x() + player->weaponImageComponent->pivotX,
                                inset.get_y() + player->weaponImageComponent->pivotY);
}

void PlayerHudProbe::Update()
{
    // Counted before the checks, so the first update is frame 1 and a switchFrame or
    // moveReportFrame of 0 never matches.
    ++frame;
    if (frame == 1)
    {
        player->AimAt(KeltoEngine::Vector2(static_cast<float>(KeltoEngine::Screen::get_width()) / 2,
                                           static_cast<float>(KeltoEngine::Screen::get_height()) / 2));
        Report("started");
        const KeltoEngine::Rect fire = player->hudButtons[PlayerController::Statics().FIRE_BUTTON]->get_pixelInset();
        Debug::Log("PlayerHudProbe: fire button at "_s + KeltoEngine::Mathf::RoundToInt(fire.get_x() + fire.get_width() / 2) +
                   ", "_s + KeltoEngine::Mathf::RoundToInt(fire.get_y() + fire.get_height() / 2));
    }
    if (frame == switchFrame)
    {
        // Saved before the selection is overwritten, or the outgoing weapon's button would be
        // lost.
        player->previousWeaponButton = player->selectedWeaponButton;
        player->selectedWeaponButton = PlayerController::Statics().WEAPON_B_BUTTON;
        player->ApplySelectedWeapon();
        Report("switched");
        aimAtSwitch = AimPoint();
    }
    if (reportAmmo && frame > switchFrame)
    {
        Ref<System::String> ammo = player->ammoTexts[player->GetWeaponSlot()]->get_text();
        // The label is compared with the previous frame's, so an unchanged count logs nothing.
        if (!(ammo == lastAmmo))
            Debug::Log("PlayerHudProbe: ammo "_s + ammo);
        lastAmmo = ammo;
        const bool reloading = player->reloadIndicator && player->reloadIndicator->get_activeSelf();
        if (reloading && !wasReloading)
            Debug::Log("PlayerHudProbe: reloading"_s);
        // Remembered so that a reload lasting many frames logs one line, at its first frame.
        wasReloading = reloading;
    }
    if (frame == moveReportFrame)
    {
        const KeltoEngine::Vector2 moved = AimPoint() - aimAtSwitch;
        Debug::Log("PlayerHudProbe: aim moved "_s + KeltoEngine::Mathf::RoundToInt(moved.x) + ", "_s +
                   KeltoEngine::Mathf::RoundToInt(moved.y));
    }
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::PlayerHudProbe, "Assembly-CSharp", "Game.Tests", "PlayerHudProbe") {}
