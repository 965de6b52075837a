#pragma once
// Test-kit script of the record system through the player, in the record
// edition against the fake record service. It survives level loads, makes
// the edition the record one when it wakes, loads the title and drives the
// screens as a player would (a first leaderboard tap on the title wakes its
// hidden record panel, which registers the player), one line each:
//   "RecordsProbe: restored <id> bonus <d> waiting <n>"    a home that is
//                                                          registered: it quits
//   "RecordsProbe: registered <id> waiting <n> badge <b>"
//   "RecordsProbe: in RecordBoard, ranking <id>:<stat5> ..."
//   "RecordsProbe: in Inbox, rewards <n>: <kind>/<amount> ..."
//   "RecordsProbe: bonus <code>: message <m>, balance <n>, claimed <d>"
//   "RecordsProbe: closed"
// It quits after the inbox panel closed, or after 1,200 frames in a phase.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
class RecordScreen;
class TitleMenu;
} // namespace Game

namespace Game::Tests
{
using namespace Aotrun;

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
};
} // namespace Game::Tests
