#pragma once
// Probe of the content's offer scene on the test player's frames. It
// survives level loads and watches the scene's "Offer Screen": on its first
// frame there "balance <text> <colour>, <label>", then "video button shown",
// "video playing", "reward panel shown: <text>" and, when the video's result
// has come, "video over: balance <text> <colour>, videos left <n>, saved
// currency <n>, video button <b>" (the currency read back from the save
// file); each line ends " in frame <n>". Colours: white, red or other.
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

class OfferRunProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(OfferRunProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, bool, arrived);
    KELTO_FIELD(private, bool, buttonSeen);
    KELTO_FIELD(private, bool, playing);
    KELTO_FIELD(private, bool, panelSeen);

private:
    void Awake();
    void Update();
};
} // namespace Game::Tests
