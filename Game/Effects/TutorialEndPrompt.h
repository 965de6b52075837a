#pragma once
// Game.TutorialEndPrompt: the battle tutorial's last hint panel (two GUI
// textures). Armed armDelay seconds after start, it takes a touch (or the
// X key in the editor) as the tap; the tap fades the panel over fadeTime
// seconds of scaled time and then tells the battle controller to finish the
// tutorial. A tap is taken once: one fade, one call. Main thread only.

#include "Game/Battle/BattleController.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using namespace Aotrun;

class TutorialEndPrompt : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TutorialEndPrompt, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, panelA);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, panelB);
    // Found at start.
    KELTO_FIELD(public, Ref<BattleController>, battle);
    KELTO_FIELD(public, float, armDelay);
    KELTO_FIELD(public, float, timer);
    KELTO_FIELD(public, bool, armed);
    // The fade's length in seconds and its starting level.
    KELTO_FIELD(public, float, fadeTime);
    KELTO_FIELD(public, bool, dismissed);

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, Enumerator, FadeOutAndFinish,
                 (Ref<KeltoEngine::GUITexture> a, Ref<KeltoEngine::GUITexture> b, float fade));
};
} // namespace Game
