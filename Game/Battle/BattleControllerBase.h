#pragma once
// Game.BattleControllerBase: what the battle controllers of every game mode
// share (the pause flag, the tutorial step, the two end-of-battle flags) and
// the virtual hooks through which the player controller and the panels
// drive whichever controller the scene holds. The hooks do nothing here;
// each mode replaces those it answers. gaveUp and defeated are never
// cleared: a new battle is a new scene with a new controller.
// Main thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class BattleControllerBase : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(BattleControllerBase, KeltoEngine::ScriptBehaviour)

    // Every mode's Update returns at once while it is set.
    KELTO_FIELD(public, bool, paused);
    // The main mode's scripted tutorial; kNoTutorial when none runs.
    KELTO_FIELD(public, int32_t, tutorialStep);
    KELTO_FIELD(public, bool, gaveUp);
    // Set when the main mode's continue countdown runs out.
    KELTO_FIELD(public, bool, defeated);

    static constexpr int32_t kNoTutorial = 19;

    void ctor();
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, OnShotFired, ());
    KELTO_METHOD(public_virtual, void, OnShotResult, (bool hit));
    KELTO_METHOD(public_virtual, void, ShowFloatingText, (int32_t kind, Ref<KeltoEngine::GameObject> target, int32_t value));
    KELTO_METHOD(public_virtual, void, Notify, (int32_t code, Ref<System::Object> argument));
    KELTO_METHOD(public_virtual, void, ShowPausePanel, (bool show));
    KELTO_METHOD(public_virtual, void, SetPaused, (bool pause));
    // The return, pause, escape or menu key went down during the battle.
    KELTO_METHOD(public_virtual, void, OnMenuKey, (bool down));
    KELTO_METHOD(public_virtual, void, GiveUp, ());
    KELTO_METHOD(public_virtual, bool, HasGivenUp, ());
    KELTO_METHOD(public_virtual, void, MarkDefeated, ());
    KELTO_METHOD(public_virtual, bool, IsDefeated, ());
    KELTO_METHOD(public_virtual, void, ClearRegistries, ());
};
} // namespace Game
