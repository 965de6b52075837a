#pragma once
// Test-kit scripts of the record board's run through the player.
// RecordBoardProbe lives across level loads; in its first frame it logs the
// own record the start-up read from the save,
//   "RecordBoardProbe: loaded <id> <seven values joined by commas>",
// and, when it has a playerId and the save has none, takes that id as the
// player's (what a registration would leave). Once a record board is in
// the scene without a record screen, it gives the board a
// RecordBoardSendProbe, which logs each profile submission,
//   "RecordBoardProbe: sent <badge> <icon>".

#include "Game/Effects/Records/RecordScreen.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

class RecordBoardSendProbe : public Game::RecordScreen
{
    KELTO_MANAGED_CLASS(RecordBoardSendProbe, Game::RecordScreen)

public:
    void SubmitProfile(Ref<System::String> badgeText, Ref<System::String> iconText) override;
};

class RecordBoardProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RecordBoardProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, playerId);
    KELTO_FIELD(private, bool, logged);
    KELTO_FIELD(private, bool, linked);

private:
    void Awake();
    void Update();
};
} // namespace Game::Tests
