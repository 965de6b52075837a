#pragma once
// Game.BlinkFadeSequence: on an object with a GUI texture. First its own
// texture blinks (fades out, in, out... one fade per fadeDuration) for
// blinkTimeLimit seconds or until Skip; then it is hidden, revealTextures
// are enabled and faded in from transparent over fadeDuration, and the
// object is destroyed. Counts scaled time. Skip is reached by name only (a
// message or an invocation); it is the one path that records
// GameState's blinkSequenceSkipped.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class BlinkFadeSequence : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(BlinkFadeSequence, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, revealTextures);
    KELTO_FIELD(public, float, fadeDuration);
    KELTO_FIELD(public, float, fadeTimer);
    KELTO_FIELD(public, float, blinkTimeLimit);
    KELTO_FIELD(public, float, blinkTotalTime);
    KELTO_FIELD(public, bool, isRevealing);
    // In the blink phase: the current fade goes from opaque to transparent.
    KELTO_FIELD(public, bool, isFadingOut);

    void ctor();
    // Starts (or restarts) the reveal and records the skip.
    KELTO_METHOD(public_virtual, void, Skip, ());
    // Enables or disables the reveal textures (on also disables the own
    // texture); restarts the fade timer either way.
    KELTO_METHOD(public_virtual, void, SetRevealEnabled, (bool on));
    KELTO_METHOD(public_virtual, void, SetRevealAlpha, (int32_t alpha));
    KELTO_METHOD(public_virtual, void, FadeInReveal, ());
    KELTO_METHOD(public_virtual, void, BeginReveal, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
