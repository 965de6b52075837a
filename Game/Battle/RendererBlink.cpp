/*
 * Drives a hit flash with a camera-style shake, and a separate overlay that is simply on or off.
 * Awake publishes the object's transform, its resting position and the prepared quad renderers to
 * the statics, which the static calls then work on. StartFlash sets up the timers and the
 * displaced start point, and Update moves the object and hides the quad as those timers run out. A
 * scene without either quad is allowed: the shake still works.
 */
#include "Game/Battle/RendererBlink.h"

#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Renderer;
using KeltoEngine::Screen;
using KeltoEngine::Transform;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;

void RendererBlink::ctor() { scaleFromY = true; }

void RendererBlink::cctor()
{
    Statics().shakeTime = 0.1f;
    // Starting values only: each StartFlash replaces both times, while the magnitude is not
    // changed by it.
    Statics().flashTime = 0.5f;
    Statics().shakeMagnitude = 0.1f;
}

Ref<Renderer> RendererBlink::FitToScreen(const Ref<Transform>& quad)
{
    Vector3 scale = quad->get_localScale();
    const float height = scaleFromY ? scale.y : scale.z;
    // On a 1136 x 640 screen a height of 2 gives a width of 3.55. The casts matter, as
    // whole-number division would make the ratio 1.
    scale.x = height * static_cast<float>(Screen::get_width()) / static_cast<float>(Screen::get_height());
    quad->set_localScale(scale);
    Ref<Renderer> renderer = quad->GetComponent<Renderer>();
    renderer->set_enabled(false);
    return renderer;
}

void RendererBlink::Awake()
{
    StaticFields& s = Statics();
    s.shakeTransform = get_transform();
    // Taken once. Every flash ends by putting the object back here, so a move made elsewhere after
    // Awake is undone by the next flash.
    s.homePosition = s.shakeTransform->get_position();
    if (flashQuad)
        s.flashRenderer = FitToScreen(flashQuad);
    if (overlayQuad)
        s.overlayRenderer = FitToScreen(overlayQuad);
}

void RendererBlink::SetBlinking(bool on) { SetOverlay(on, kKeepAlpha); }

void RendererBlink::SetOverlay(bool on, float alpha)
{
    Ref<Renderer> overlay = Statics().overlayRenderer;
    if (!overlay)
        return;
    overlay->set_enabled(on);
    // An exact float comparison works here because callers pass the constant itself, not a
    // computed value.
    if (alpha == kKeepAlpha)
        return;
    Ref<KeltoEngine::Material> material = overlay->get_material();
    KeltoEngine::Color colour = material->get_color();
    colour.a = alpha;
    material->set_color(colour);
}

// Repeats the latest times: after StartFlash(0.3, 1), Flash also shakes for 0.3 s and flashes for
// 1 s.
void RendererBlink::Flash() { StartFlash(Statics().shakeTime, Statics().flashTime); }

void RendererBlink::StartFlash(float shake, float flash)
{
    StaticFields& s = Statics();
    s.shakeTime = shake;
    s.flashTime = flash;
    s.flashElapsed = 0.0f;
    if (s.flashRenderer)
        s.flashRenderer->set_enabled(true);
    // From the home position, so a second hit does not drift from a shaken one.
    const Vector2 offset = KeltoEngine::Random::get_insideUnitCircle() * s.shakeMagnitude;
    s.shakeStart = s.homePosition + Vector3(offset.x, offset.y, 0.0f);
    s.flashing = true;
}

void RendererBlink::Update()
{
    StaticFields& s = Statics();
    if (!s.flashing)
        return;
    s.flashElapsed += KeltoEngine::Time::get_deltaTime();
    // Both parts must be over, whichever is longer. With the starting values the shake ends at 0.1
    // s but the state lasts until 0.5 s.
    if (s.flashElapsed >= s.shakeTime && s.flashElapsed >= s.flashTime)
    {
        s.flashing = false;
        if (s.flashRenderer)
            s.flashRenderer->set_enabled(false);
        s.shakeTransform->set_position(s.homePosition);
        return;
    }
    // The test keeps the fraction below 1 and also means that a shake time of 0 never reaches the
    // division.
    if (s.flashElapsed < s.shakeTime)
        s.shakeTransform->set_position(Vector3::Lerp(s.shakeStart, s.homePosition, s.flashElapsed / s.shakeTime));
    // Hides the quad early when the shake outlasts the flash.
    if (s.flashElapsed > s.flashTime && s.flashRenderer)
        s.flashRenderer->set_enabled(false);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RendererBlink, "Assembly-CSharp", "Game", "RendererBlink") {}
