#pragma once
// Game.TutorialStepPrompt: a hint panel of the battle tutorial (three GUI
// textures, the second a prompt whose object blinks on and off every
// blinkInterval seconds, also after the tap). Armed after the first
// interval, it takes a touch (or the X key in the editor) as the tap; the
// tap fades the panel over fadeTime seconds of scaled time and then tells
// the battle controller to advance the tutorial. A tap is taken once: one
// fade, one call. Main thread only.

#include "Game/Battle/BattleController.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using namespace Aotrun;

class TutorialStepPrompt : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TutorialStepPrompt, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, panelA);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, prompt);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, panelC);
    // Found at start.
    KELTO_FIELD(public, Ref<BattleController>, battle);
    // The blink period and the arming delay.
    KELTO_FIELD(public, float, blinkInterval);
    KELTO_FIELD(public, float, timer);
    KELTO_FIELD(public, bool, armed);
    // The fade's length in seconds and its starting level.
    KELTO_FIELD(public, float, fadeTime);
    KELTO_FIELD(public, bool, dismissed);

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, Enumerator, FadeOutAndAdvance,
                 (Ref<KeltoEngine::GUITexture> a, Ref<KeltoEngine::GUITexture> blinking,
                  Ref<KeltoEngine::GUITexture> c, float fade));
};
} // namespace Game
