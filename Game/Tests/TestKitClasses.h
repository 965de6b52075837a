#pragma once
// Script classes of the game's test kit (managed namespace "Game.Tests", in
// the game's image of the test programs): probes a test scene carries to
// show in the player's log what scripts see.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

namespace Game::Tests
{
using namespace Aotrun;

// Logs each pause change the player sends: "PauseProbe: paused <True|False>
// at <seconds since start-up, tenths>".
class PauseProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PauseProbe, KeltoEngine::ScriptBehaviour)
    void OnApplicationPause(bool paused);
};

// Logs each touch of every frame: "TouchProbe: <phase> finger <id> at <x>, <y>".
class TouchProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TouchProbe, KeltoEngine::ScriptBehaviour)
    void Update();
};

// Survives level loads and loads every level of the build in turn, one a
// frame, logging "SceneTour: <index> <name>" for each; quits after the last.
class SceneTour : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SceneTour, KeltoEngine::ScriptBehaviour)
    // The level asked for last (0: none yet).
    KELTO_FIELD(private, int32_t, asked);
    void Awake();
    void Update();
};

// Loads the scene it names at its first update (a test's way to start a
// data folder at another scene than its first). With pickSuggestions it
// first draws the item suggestions, as the screen leading to the
// suggestion scene does, and loads only when there is one.
class SceneLoader : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SceneLoader, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, scene);
    KELTO_FIELD(public, bool, pickSuggestions);
    KELTO_FIELD(private, bool, loaded);
    void Update();
};

// A toolkit button on its GUI texture, run with the screens' per-frame
// pattern (held with tint0 / tint3, then tapped with tint3 / tint1); logs
// "ButtonProbe: <touch 0's phase or none> tint <red of the element's colour>
// held <b> tapped <b>" each frame, the colour read back from the element.
class ButtonProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ButtonProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, Ref<Game::TouchButton>, button);
    void Start();
    void Update();
};

// An OnGUI of labels, a box, buttons and textures in the built-in skin;
// logs "GUIShowcase: clicked <n>" for each click of its first button.
class GUIShowcase : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GUIShowcase, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<KeltoEngine::Texture2D>, picture);
    KELTO_FIELD(private, int32_t, clicks);
    void OnGUI();
};

// One text field in the built-in skin, edited through the on-screen
// keyboard; logs "TextFieldProbe: shows <text>" when the field's text
// changes and "TextFieldProbe: changed <text>" when GUI.changed is set.
class TextFieldProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TextFieldProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, text);
    void OnGUI();
};

// A menu screen driven by keys: a grid navigator over the six buttons
// "Nav0".."Nav5" (column n / 3, row n % 3; "Nav4" disabled), moved by the
// key input controller's arrow bits as they go down (input mode 1, as a
// device with keys would set it) and confirmed by its "x" bit. Logs
// "NavigatorProbe: <column>,<row> tints <red of each button x 100>" each
// frame and "NavigatorProbe: confirmed <button>".
class NavigatorProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(NavigatorProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, Ref<Game::KeyInputController>, controller);
    KELTO_FIELD(private, Ref<Game::GridNavigator>, navigator);
    KELTO_FIELD(private, Ref<Array<KeltoEngine::GameObject>>, buttons);
    KELTO_FIELD(private, int32_t, lastMask);
    void Start();
    void Update();
};

// A laid-out OnGUI (a row of a box, a flexible space and a column of a box
// and wrapped text, then a wide box) through the layout utility; logs the
// rectangles of its first layout pass and of its first repaint as
// "GUILayoutProbe: <event> x y w h, ...", then loads level 1 on its third
// frame, remembering its instance ID.
class GUILayoutProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GUILayoutProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, int32_t, frames);
    KELTO_FIELD(private, bool, loggedLayout);
    KELTO_FIELD(private, bool, loggedRepaint);

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, lastOwner);
    };
    KELTO_STATICS(StaticFields)

private:
    void Update();
    void OnGUI();
};

// In the level after GUILayoutProbe's: logs once whether the probe's layout
// state outlived it: "GUILayoutCheck: probe state kept <bool>, own state
// <bool>".
class GUILayoutCheck : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GUILayoutCheck, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, int32_t, frames);
    void Update();
    void OnGUI();
};

// A laid-out window of a label, a toolbar, a selection grid, a toggle and a
// scroll view of twenty rows, draggable from anywhere not taken by its
// controls. Keeps the rectangle the window call returns and logs each move:
// "GUIWindowShowcase: window at <x>, <y>".
class GUIWindowShowcase : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GUIWindowShowcase, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, KeltoEngine::Rect, windowRect);
    KELTO_FIELD(private, int32_t, tab);
    KELTO_FIELD(private, int32_t, cell);
    KELTO_FIELD(private, bool, toggled);
    KELTO_FIELD(private, KeltoEngine::Vector2, scroll);
    void Awake();
    void OnGUI();
    void DrawWindow(int32_t id);
};

// Files a user-authorization request of mode 3 at its start (through the
// test player's own internal call: the scripting API files none) and logs
// "AuthorizationRequester: mode <n>" whenever the pending mode changes.
class AuthorizationRequester : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AuthorizationRequester, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, int32_t, lastMode);
    void Start();
    void Update();
    static void Internal_Request(int32_t mode);
};

// The game's classes and the kit's in the game's image, beside the engine's:
// the start-up list entry of the test programs (SetGameImageRegistration).
void RegisterGameImageWithTestKit();
} // namespace Game::Tests
