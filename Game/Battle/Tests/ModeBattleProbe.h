#pragma once
// Probe of the battle scenes on the test player's frames (modes B and C;
// of the main mode: the pause lines, "battle over, result <r>, gave up <b>"
// and "result screen shown").
// It survives level loads. In the first frame of battleScene it makes mode
// `mode` current (chapter 0, stage 0) and logs
// "ModeBattleProbe: in <level>, gravity <y>"; then, as they happen, "wave
// <n> started", "kills <k>", "paused <b>", "pause panel <b>" (after the start-up), "battle over, kills <k> of <quota>", "result
// screen shown: <kills row>, <total>", "result screen back" (after a
// notice), "notice shown for owner <kind>", "loadout shown"; each line ends
// " in frame <n>". With lethalFrame set, in that frame of the main battle
// it gives the player lethalCurrency and damage emptying the life, logs
// "lethal damage", then "continue offer <b>" as the offer opens and closes. After leaveAfter frames of the result screen on show it
// loads leaveScene and logs "left for <level>, gravity <y>", then "then in
// <level>" for each later level. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoEngine
{
class GameObject;
}

namespace Game
{
class BattleController;
}

namespace Game::Tests
{
using namespace Aotrun;

class ModeBattleProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ModeBattleProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, int32_t, mode);
    KELTO_FIELD(public, Ref<System::String>, battleScene);
    KELTO_FIELD(public, Ref<System::String>, leaveScene);
    KELTO_FIELD(public, int32_t, leaveAfter);
    KELTO_FIELD(private, bool, arrived);
    KELTO_FIELD(private, bool, left);
    KELTO_FIELD(private, Ref<System::String>, lastLevel);
    KELTO_FIELD(private, int32_t, loggedWave);
    KELTO_FIELD(private, int32_t, loggedKills);
    // Targets reported knocked down (the controllers' destroyed count).
    KELTO_FIELD(private, int32_t, loggedDown);
    KELTO_FIELD(private, bool, loggedPause);
    KELTO_FIELD(private, bool, loggedEnd);
    KELTO_FIELD(private, bool, loggedResult);
    // The stage's first star and every mode-2 chapter at any total: the
    // clear announces a chapter.
    KELTO_FIELD(public, bool, openBonusChapter);
    // Key input on, as a device with a keyboard has it.
    KELTO_FIELD(public, bool, keyboard);
    KELTO_FIELD(public, int32_t, lethalFrame);
    KELTO_FIELD(public, int32_t, lethalCurrency);
    KELTO_FIELD(private, bool, continueOfferShown);
    KELTO_FIELD(private, bool, resultShown);
    KELTO_FIELD(private, bool, pausePanelShown);
    KELTO_FIELD(private, bool, noticeShown);
    KELTO_FIELD(private, bool, loggedLoadout);
    KELTO_FIELD(private, int32_t, framesSinceResult);

private:
    void Awake();
    void Update();
    template <class C> void Watch(C& controller);
    void WatchMain(BattleController& controller);
    void WatchPause(bool paused, bool over, const Ref<KeltoEngine::GameObject>& panel);
};
} // namespace Game::Tests
