/*
 * Update drives two phases that share fadeTimer. In the blink phase it changes the object's own
 * texture until blinkTotalTime reaches blinkTimeLimit; BeginReveal then clears the timer and
 * FadeInReveal takes over. Skip enters the same reveal early. The fades rewrite alpha only, so the
 * textures keep their colour.
 */
#include "Game/Menus/BlinkFadeSequence.h"

#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::GUITexture;
using KeltoEngine::Mathf;

namespace
{
void SetTextureAlpha(const Ref<GUITexture>& texture, float alpha)
{
    Color color = texture->get_color();
    color.a = alpha;
    texture->set_color(color);
}
} // namespace

void BlinkFadeSequence::ctor()
{
    fadeDuration = 1;
    blinkTimeLimit = 5;
    isFadingOut = true;
}

void BlinkFadeSequence::Skip()
{
    BeginReveal();
    GameState::Statics().blinkSequenceSkipped = true;
}

void BlinkFadeSequence::SetRevealEnabled(bool on)
{
    for (int32_t i = 0; i < revealTextures->Length(); ++i)
        revealTextures[i]->set_enabled(on);
    if (on)
        GetComponent<GUITexture>()->set_enabled(false);
    fadeTimer = 0;
}

void BlinkFadeSequence::SetRevealAlpha(int32_t alpha)
{
    for (int32_t i = 0; i < revealTextures->Length(); ++i)
        SetTextureAlpha(revealTextures[i], static_cast<float>(alpha));
}

void BlinkFadeSequence::FadeInReveal()
{
    const float alpha = Mathf::Lerp(0, 1, fadeTimer / fadeDuration);
    for (int32_t i = 0; i < revealTextures->Length(); ++i)
        SetTextureAlpha(revealTextures[i], alpha);
}

void BlinkFadeSequence::BeginReveal()
{
    SetRevealEnabled(true);
    // The textures are visible from here on, so without this they would show at their old alpha
    // until the next Update.
    SetRevealAlpha(0);
    isRevealing = true;
    isFadingOut = false;
}

void BlinkFadeSequence::Update()
{
    const float dt = KeltoEngine::Time::get_deltaTime();
    if (isRevealing)
    {
        fadeTimer = fadeTimer + dt;
        FadeInReveal();
        if (fadeTimer > fadeDuration)
            Destroy(get_transform()->get_gameObject());
        // Falling through would start the reveal again on each frame, since blinkTotalTime may
        // already be past its limit.
        return;
    }
    fadeTimer = fadeTimer + dt;
    blinkTotalTime = blinkTotalTime + dt;
    const float t = fadeTimer / fadeDuration;
    SetTextureAlpha(GetComponent<GUITexture>(), isFadingOut ? Mathf::Lerp(1, 0, t) : Mathf::Lerp(0, 1, t));
    if (fadeTimer > fadeDuration)
    {
        // The overshoot is dropped: at 1.02 of a 1 second fade the next one starts from 0, not
        // 0.02. blinkTotalTime keeps the full time.
        fadeTimer = 0;
        isFadingOut = !isFadingOut;
    }
    if (blinkTotalTime >= blinkTimeLimit)
        BeginReveal();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::BlinkFadeSequence, "Assembly-CSharp", "Game", "BlinkFadeSequence") {}
