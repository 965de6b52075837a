#pragma once
// Game.TintColorReset: at start gives its material's main colour half grey
// with half alpha when the material uses the content's particle shader
// (another shader is named in a development-build error), then removes
// itself. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class TintColorReset : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TintColorReset, KeltoEngine::ScriptBehaviour)

private:
    void Start();
};
} // namespace Game
