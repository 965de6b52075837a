#pragma once
// Game.TextureFrameSelector: shows one cell of a 5 x 2 texture sheet on its
// renderer's own material by setting the main texture's offset, every frame
// from frameIndex (cell i: (0.2 * (i mod 5), 0.5 * (i div 5))). An index
// outside 0 to 9 changes nothing and is logged once until a valid index is
// shown again. Without a renderer each frame raises NullReferenceException.
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector2.h"

namespace Game
{
using namespace Aotrun;

class TextureFrameSelector : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TextureFrameSelector, KeltoEngine::ScriptBehaviour)

    // Row i: the (u, v) offset of cell i; ten rows.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector2>>, frameOffsets);
    // The cell shown, 0 to 9.
    KELTO_FIELD(public, int32_t, frameIndex);
    // The bad index was logged.
    KELTO_FIELD(private, bool, badIndexLogged);

public:

    static constexpr int32_t kFrameCount = 10;
    static constexpr const char* kBadIndexMessage = "TextureFrameSelector: no frame ";

    void ctor();

    KELTO_METHOD(public, void, SetFrame, (int32_t n));
    // Sets the offset of the main texture of the renderer's material.
    KELTO_METHOD(public, void, ApplyFrame, ());

private:
    void Update();
};
} // namespace Game
