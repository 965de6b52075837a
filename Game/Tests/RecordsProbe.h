#pragma once
// Test-kit script of the record system through the player, in the record
// edition against the fake record service. It survives level loads, makes
// the edition the record one when it wakes, loads the title and drives the
// screens as a player would (a first leaderboard tap on the title wakes its
// hidden record panel, which registers the player), one line each:
//   "RecordsProbe: registered <id> waiting <n> badge <b>"
//   "RecordsProbe: in RecordBoard, ranking <id>:<stat5> ..."
//   "RecordsProbe: in Inbox, rewards <n>: <kind>/<amount> ..."
//   "RecordsProbe: bonus <code>: message <m>, balance <n>, claimed <d>"
//   "RecordsProbe: inbox cleared"
//   "RecordsProbe: confirmed: balance <n>, item <state>/<value>, waiting <n>"
// and on a registered home "RecordsProbe: restored ..." with the same
// values. The inbox panel's owner is a stand-in of the inbox screen. It
// quits after the confirmation, or after 1,200 frames in a phase.

#include "Game/Menus/LevelMenuA.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
class RecordScreen;
class TitleMenu;
} // namespace Game

namespace Game::Tests
{
using namespace Aotrun;

// The inbox screen as the record panel's owner, without its scene (no
// start or update of its own): it notes the clearing.
class RecordsInboxStandIn : public Game::LevelMenuA
{
    KELTO_MANAGED_CLASS(RecordsInboxStandIn, Game::LevelMenuA)

public:
    void Start() override {}
    void Update() override {}
    void PlaySound(int32_t) override {}
    void SetBusy(bool) override {}
    void ClearRewards() override;
};

class RecordsProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RecordsProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, bonusCode);
    KELTO_FIELD(private, int32_t, phase);
    KELTO_FIELD(private, int32_t, frames);
    KELTO_FIELD(private, int32_t, claims);
    KELTO_FIELD(private, Ref<Game::RecordScreen>, screen);

private:
    void Awake();
    void Update();
    void Next();
    static Ref<Game::TitleMenu> FindTitle();
    // Balance, the granted item's state and value, and the waiting count.
    static Ref<System::String> Holdings();
};
} // namespace Game::Tests
