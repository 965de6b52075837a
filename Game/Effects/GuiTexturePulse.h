#pragma once
// Game.GuiTexturePulse: swings its GUI texture's tint between a dark and a
// light grey, reversing when the red channel crosses a threshold: smoothly
// by repeated blending in real time (on through a time scale of 0), or, with
// an interval, swapping between the two every interval seconds of game
// time. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using namespace Aotrun;

class GuiTexturePulse : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GuiTexturePulse, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, KeltoEngine::Color, color);
    KELTO_FIELD(public, KeltoEngine::Color, darkColor);
    KELTO_FIELD(public, KeltoEngine::Color, lightColor);
    KELTO_FIELD(public, float, darkThreshold);
    KELTO_FIELD(public, float, lightThreshold);
    // Blend factor a real second.
    KELTO_FIELD(public, float, pulseSpeed);
    // 0: smooth; above 0: seconds of game time between swaps.
    KELTO_FIELD(public, float, interval);
    KELTO_FIELD(public, float, intervalTimer);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, guiTexture);
    KELTO_FIELD(public, bool, towardsDark);
    KELTO_FIELD(public, float, lastRealtime);

    void ctor();

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
