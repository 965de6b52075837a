/*
 * Drives one tint between two greys, in a mode that interval selects anew each frame. Both modes
 * share color and towardsDark, so a switch of mode carries on from the current direction. Awake
 * finds the texture, and Start sets the clock reading from which the smooth mode measures its
 * first step.
 */
#include "Game/Effects/GuiTexturePulse.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/EffectTexts.h"

#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Time;

void GuiTexturePulse::ctor()
{
    color = Color(0.5f, 0.5f, 0.5f, 1);
    darkColor = Color(0.1f, 0.1f, 0.1f, 1);
    lightColor = Color(0.9f, 0.9f, 0.9f, 1);
    darkThreshold = 0.25f;
    lightThreshold = 0.75f;
    pulseSpeed = 2.5f;
    towardsDark = true;
}

void GuiTexturePulse::Awake()
{
    guiTexture = As<KeltoEngine::GUITexture>(GetComponent("GUITexture"_s));
    LogInDevelopment(System::String::New(EffectTexts::kPulseTexture) + guiTexture);
}

void GuiTexturePulse::Start() { lastRealtime = Time::get_realtimeSinceStartup(); }

void GuiTexturePulse::Update()
{
    if (interval == 0)
    {
        // A 0.02 s frame at speed 2.5 gives f = 0.05, which takes red from 0.5 to 0.48 on the way
        // to 0.1.
        const float f = (Time::get_realtimeSinceStartup() - lastRealtime) * pulseSpeed;
        if (towardsDark)
        {
            color = Color::Lerp(color, darkColor, f);
            // Blending slows as it nears its end colour, so the turn comes earlier, at the
            // threshold; darkThreshold must stay above darkColor's red for this to happen
            // reliably.
            if (color.r < darkThreshold)
                towardsDark = false;
        }
        else
        {
            color = Color::Lerp(color, lightColor, f);
            if (color.r > lightThreshold)
                towardsDark = true;
        }
        guiTexture->set_color(color);
        lastRealtime = Time::get_realtimeSinceStartup();
        return;
    }
    intervalTimer = intervalTimer + Time::get_deltaTime();
    if (!(intervalTimer > interval))
        return;
    // Time beyond the interval is dropped, so swaps fall on frames and come slightly later than
    // the exact interval.
    intervalTimer = 0;
    color = towardsDark ? darkColor : lightColor;
    towardsDark = !towardsDark;
    guiTexture->set_color(color);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GuiTexturePulse, "Assembly-CSharp", "Game", "GuiTexturePulse") {}
