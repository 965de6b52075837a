#pragma once
// Test-kit script of the title menu's run through the player. It lives
// across level loads, turns the key navigator on before the title wakes (so
// the grid and its restored highlight are visible), and logs, each with the
// real time it happened:
//   "TitleRunProbe: scene <level> at <seconds>"
//   "TitleRunProbe: prompt shown|gone at <seconds>"
//   "TitleRunProbe: panel open|closed, highlight <column>,<row> at <seconds>"
//   "TitleRunProbe: loading at <seconds>" when a faded change begins.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

class TitleRunProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TitleRunProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, Ref<System::String>, lastScene);
    KELTO_FIELD(private, bool, promptShown);
    KELTO_FIELD(private, bool, panelOpen);
    KELTO_FIELD(private, bool, loading);

private:
    void Awake();
    void Update();
    void Say(Ref<System::String> what);
};
} // namespace Game::Tests
