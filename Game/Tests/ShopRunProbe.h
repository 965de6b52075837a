#pragma once
// Test-kit script of the shop screen's run through the player. It survives
// level loads; in the shop scene's first frame it gives the player a balance
// to buy with, then logs what changes: "ShopRunProbe: balance <n>",
// "ShopRunProbe: category <c>", "ShopRunProbe: row <r>" (of the shown
// category), "ShopRunProbe: item <c> <r> <state> <level>"
// for an item whose state or level changed, and on every new level
// "ShopRunProbe: in <level>, stage <chapter>-<stage>" (zero-based).

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

class ShopRunProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ShopRunProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, shopScene);
    KELTO_FIELD(public, int32_t, startBalance);
    KELTO_FIELD(private, Ref<System::String>, level);
    KELTO_FIELD(private, bool, funded);
    KELTO_FIELD(private, int32_t, balance);
    KELTO_FIELD(private, int32_t, category);
    KELTO_FIELD(private, int32_t, row);
    KELTO_FIELD(private, Ref<Array<Array<int32_t>>>, owned);

private:
    void Awake();
    void Update();
};
} // namespace Game::Tests
