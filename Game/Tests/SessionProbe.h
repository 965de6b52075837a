#pragma once
// Test-kit script of the session through the player: it survives level
// loads, hands the login texts to the session host in its first frame and
// logs what changes, one line each:
//   "SessionProbe: request <b>"
//   "SessionProbe: state <s> chain <c> in <level>"      on any change of the three
//   "SessionProbe: values <v1> <v2> <v3> <v4> <v5> identity <n> <text>"
//   "SessionProbe: group <status> <value1> <value2>"  (the 0x209 group)
//   "SessionProbe: second host removed <b>, same session <b>"
//   "SessionProbe: ended, sockets <n>"                 at chain state 8
// In the frame it first sees state 2 it posts the identity (7, "AB"); in
// the state it adds a second session host, as a scene loaded again would.
// It quits once the game state's group is stored or the chain has ended.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
class AppSession;
}

namespace Game::Tests
{
using namespace Aotrun;

class SessionProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SessionProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, loginName);
    KELTO_FIELD(public, Ref<System::String>, loginKey);
    KELTO_FIELD(private, int32_t, frames);
    KELTO_FIELD(private, int32_t, lastState);
    KELTO_FIELD(private, int32_t, lastChain);
    KELTO_FIELD(private, Ref<System::String>, lastValues);
    KELTO_FIELD(private, Ref<System::String>, lastLevel);
    KELTO_FIELD(private, bool, posted);
    KELTO_FIELD(private, int32_t, secondHostFrame);
    KELTO_FIELD(private, Ref<KeltoEngine::GameObject>, secondHost);
    KELTO_FIELD(private, Ref<Game::AppSession>, sessionSeen);
    KELTO_FIELD(private, bool, finished);

private:
    void Awake();
    void Update();
    void CheckSecondHost();
};
} // namespace Game::Tests
