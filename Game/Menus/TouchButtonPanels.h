#pragma once
// The title scene's touch-button pop-up panels, shown over the title menu
// (their owner) through the title-scene panel protocol: SetOwner, then
// SetVisible(true); Hide closes and gives the owner its input back. A touch
// beginning outside the panel body closes the panel when released, and no
// button acts meanwhile.
// - TouchButtonPanelC, the leaderboard panel: showing it asks the owner to
//   authenticate the player; buttons close, leaderboard, achievements (the
//   last two keep the panel open).
// - TouchButtonPanelA: the same panel in every respect.
// - TouchButtonPanelB: one close button, never the leaderboard service.
// Main thread only.

#include "Game/Menus/Title/TitleMenu.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

// What the three panels share: the fields, the owner, the outside touch and
// Hide.
class TouchButtonPanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TouchButtonPanel, KeltoEngine::ScriptBehaviour)

public:
    // Its pixel inset is the inside of the panel.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, panelTexture);
    // A and C: [0] close, [1] leaderboard, [2] achievements; B: [0] close.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<TitleMenu>, owner);
    KELTO_FIELD(public, bool, outsideTouch);
    KELTO_FIELD(public, int32_t, outsideFingerId);
    KELTO_FIELD(public, KeltoEngine::Rect, panelRect);

    KELTO_METHOD(public_virtual, void, SetOwner, (Ref<KeltoEngine::GameObject> ownerObject));
    // The panel's object and its descendants active or not.
    KELTO_METHOD(public_virtual, void, SetVisible, (bool show));
    KELTO_METHOD(public_virtual, void, ResetOutsideTouch, ());
    KELTO_METHOD(public_virtual, void, Hide, ());

protected:
    // buttons over buttonTextures.
    void BuildButtons();
};

class TouchButtonPanelC : public TouchButtonPanel
{
    KELTO_MANAGED_CLASS(TouchButtonPanelC, TouchButtonPanel)

public:
    void ctor();
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    // Showing also asks the owner to authenticate the player.
    KELTO_METHOD(public_override, void, SetVisible, (bool show));
    KELTO_METHOD(public_virtual, void, Update, ());
};

class TouchButtonPanelA : public TouchButtonPanelC
{
    KELTO_MANAGED_CLASS(TouchButtonPanelA, TouchButtonPanelC)
};

class TouchButtonPanelB : public TouchButtonPanel
{
    KELTO_MANAGED_CLASS(TouchButtonPanelB, TouchButtonPanel)

public:
    void ctor();
    KELTO_METHOD(public_virtual, void, Awake, ());
    // Reads panelRect (and logs it in development builds).
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    KELTO_METHOD(public_virtual, void, Update, ());
    // The close sound, then Hide.
    KELTO_METHOD(public_virtual, void, Close, ());
};
} // namespace Game
