#pragma once
// Game.MaterialAlphaFade: fades the alpha of one colour property of every
// material under its object, in or out on request, in steps of stepTime
// seconds (timed calls by name) covering duration seconds; a fade goes on
// from the alpha reached, clamped to [0, 1]. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Material.h"

namespace Game
{
using namespace Aotrun;

class MaterialAlphaFade : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(MaterialAlphaFade, KeltoEngine::ScriptBehaviour)

    // The own material of each renderer under the object, filled at start.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Material>>, materials);
    KELTO_FIELD(public, float, alpha);
    // +1 fades in, -1 out.
    KELTO_FIELD(public, int32_t, direction);
    KELTO_FIELD(public, float, stepTime);
    KELTO_FIELD(public, float, duration);
    KELTO_FIELD(public, float, elapsed);
    KELTO_FIELD(public, Ref<System::String>, colorProperty);

    void ctor();

    KELTO_METHOD(public, void, FadeIn, ());
    KELTO_METHOD(public, void, FadeOut, ());
    // One step; reached by name from the repeating timed call.
    KELTO_METHOD(public, void, FadeStep, ());

private:
    void Start();
    void Begin(int32_t towards);
};
} // namespace Game
