#pragma once
// Game.UVScroller: moves the main texture offsets of two renderers with
// scaled time: one pulses diagonally up to 0.05 and back every 10 s, the
// other scrolls (0.2, 1.3) a second, wrapped to [0, 1). Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Renderer.h"

namespace Game
{
using namespace Aotrun;

class UVScroller : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(UVScroller, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Renderer>, pulseRenderer);
    KELTO_FIELD(public, Ref<KeltoEngine::Renderer>, scrollRenderer);

private:
    void Update();
};
} // namespace Game
