#pragma once
// Game.RendererBlink: the battle's two screen overlays. The blink overlay
// shows exactly while SetBlinking(true) holds; a hit flash shows the flash
// quad for flashTime while the component's own object jumps to a random
// point within shakeMagnitude of its place and glides back within
// shakeTime, in scaled time (a paused battle holds both). Both quads are
// widened to the screen's aspect ratio at set-up (in Awake, before any
// battle call). The static operations work on what the last set-up
// component published. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Renderer;
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class RendererBlink : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RendererBlink, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, flashQuad);
    // The quads' height is their local scale's y when set, else its z.
    KELTO_FIELD(public, bool, scaleFromY);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, overlayQuad);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<KeltoEngine::Renderer>, flashRenderer);
        KELTO_FIELD(public, float, shakeTime);
        KELTO_FIELD(public, float, flashTime);
        KELTO_FIELD(public, float, shakeMagnitude);
        KELTO_FIELD(public, Ref<KeltoEngine::Transform>, shakeTransform);
        KELTO_FIELD(public, bool, flashing);
        KELTO_FIELD(public, float, flashElapsed);
        KELTO_FIELD(public, KeltoEngine::Vector3, homePosition);
        KELTO_FIELD(public, KeltoEngine::Vector3, shakeStart);
        KELTO_FIELD(public, Ref<KeltoEngine::Renderer>, overlayRenderer);
    };
    KELTO_STATICS(StaticFields)

    // Leaves the overlay colour alone.
    static constexpr float kKeepAlpha = -1.0f;

    void ctor();
    static void cctor();
    KELTO_METHOD(public_static, void, SetBlinking, (bool on));
    // Shows or hides the overlay; an alpha other than -1 replaces the alpha
    // of its material's main colour.
    KELTO_METHOD(public_static, void, SetOverlay, (bool on, float alpha));
    KELTO_METHOD(public_static, void, Flash, ());
    // Starts (or restarts) a flash; the times stay for later flashes.
    KELTO_METHOD(public_static, void, StartFlash, (float shake, float flash));

private:
    void Awake();
    void Update();
    // Widens quad to the screen's aspect and answers its renderer, hidden.
    Ref<KeltoEngine::Renderer> FitToScreen(const Ref<KeltoEngine::Transform>& quad);
};
} // namespace Game
