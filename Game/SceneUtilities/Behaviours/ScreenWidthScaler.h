#pragma once
// Game.ScreenWidthScaler: at start, sets up the game's screen scale fitted
// to the height and multiplies the object's local x scale by it (y and z
// stay). Two of them on one object scale twice.
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class ScreenWidthScaler : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ScreenWidthScaler, KeltoEngine::ScriptBehaviour)

private:
    void Start();
};
} // namespace Game
