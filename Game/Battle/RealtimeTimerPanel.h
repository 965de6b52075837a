#pragma once
// Game.RealtimeTimerPanel: the continue offer of the main mode when the
// player's health has run out: continue for the price or decline and end
// the battle. Shows the price, the balance and a gauge emptying in real time
// (the battle is paused). The panel's countdown only drives the gauge and
// ends its input; the battle controller keeps its own deadline and ends the
// offer. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GameObject;
class GUIText;
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class BattleController;
class GaugeBar;
class GridNavigator;
class KeyInputController;
class PlayerController;
class TouchButton;

class RealtimeTimerPanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RealtimeTimerPanel, KeltoEngine::ScriptBehaviour)

public:
    // Switched on and off by Show; its descendants keep their own state.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, panelRoot);
    KELTO_FIELD(public, Ref<GaugeBar>, countdownGauge);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, priceText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, balanceText);
    // Real seconds of the offer, when it was shown, and since then.
    KELTO_FIELD(public, float, duration);
    KELTO_FIELD(public, float, startTime);
    KELTO_FIELD(public, float, elapsed);
    // Shown and counting down; Update does nothing while false.
    KELTO_FIELD(public, bool, counting);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, battleObject);
    KELTO_FIELD(public, Ref<BattleController>, battleController);
    // Grid rows 0 and 1.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, acceptButtonTexture);
    KELTO_FIELD(public, Ref<TouchButton>, acceptButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, declineButtonTexture);
    KELTO_FIELD(public, Ref<TouchButton>, declineButton);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    KELTO_FIELD(public, Ref<PlayerController>, playerController);

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t soundIndex));
    // The balance covers the price (equal counts).
    KELTO_METHOD(public_virtual, bool, CanAfford, ());
    // The profile's continue price, worked out at each call.
    KELTO_METHOD(public_virtual, int32_t, GetPrice, ());
    // Shows the offer with a countdown of seconds (the gauge full), or
    // hides it.
    KELTO_METHOD(public_virtual, void, Show, (bool visible, float seconds));
    // Keys, then both buttons, then the countdown: a tap in the frame the
    // countdown ends still counts.
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, Accept, ());
    // Hides the offer, defeats and resumes the battle, and runs its end on
    // this panel.
    KELTO_METHOD(public_virtual, void, Decline, ());
};
} // namespace Game
