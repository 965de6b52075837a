#pragma once
// Game.TextureFlipBook: shows frames one after the other on its object's
// GUI texture, one per frameInterval seconds of scaled time, while that
// texture is enabled; the first change shows frame 1, frame 0 comes back
// after the last. Without a GUI texture or frames it does nothing. Main
// thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"

namespace Game
{
using namespace Aotrun;

class TextureFlipBook : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TextureFlipBook, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, frames);
    KELTO_FIELD(public, float, frameInterval);
    // Seconds since the last change.
    KELTO_FIELD(public, float, timer);
    KELTO_FIELD(public, int32_t, frameIndex);

    void ctor();

private:
    void Update();
};
} // namespace Game
