#pragma once
// Game.OptionsPanel: the settings overlay shared by the title menu (owner
// mode 0) and the pause panels of the three battle modes (owner modes 1 to
// 3). It edits a working copy of GameState's settings array on two pages:
// page 0 the option set (0 or 1) with its slider and four-way choice, page 1
// the effects and music volumes and the quality level. Volume edits reach
// the sound system at once; only Confirm stores the copy and writes the save
// file, Cancel puts the opening volumes back. Both close the panel and show
// the owner again.
//
// Settings entries: [0] active option set, [1] slider of set 1, [2] effects
// volume %, [3] quality 0-2, [4] four-way choice of set 1, [5] music volume
// %, [6] slider of set 0, [7] four-way choice of set 0.
//
// The scene supplies every element reference and arrays of the sizes the
// constructor allocates; a missing reference or an index outside an array
// raises the runtime's exception where it is used. Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Behaviour;
class Component;
class GameObject;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class GridNavigator;
class KeyInputController;
class PlayerController;

class OptionsPanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(OptionsPanel, KeltoEngine::ScriptBehaviour)

public:
    // [0] tab of page 0, [1] tab of page 1, [2] cancel, [3] OK.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, menuButtonTextures);
    // [0], [1] choose option set 0 and 1; [2]-[5] the four-way choice.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, optionButtonTextures);
    // [0] quality level 1, [1] quality level 2.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, qualityButtonTextures);
    // Enabled while its option set is active.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, optionSet0Element);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, optionSet1Element);
    // Track (touch area) and knob of the page-0 slider.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, controlSliderBars);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, controlSliderKnobs);
    // Tracks and knobs of the effects ([0]) and music ([1]) volumes.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, volumeSliderBars);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, volumeSliderKnobs);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, page0Root);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, page1Root);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, pageTitleTexture);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, pageTitleImages);
    // Made by Awake, one per texture of the matching array.
    KELTO_FIELD(public, Ref<Array<TouchButton>>, menuButtons);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, optionButtons);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, qualityButtons);
    // How far the hidden page's tab sits below the raised one: reference
    // pixels until Awake, screen pixels after.
    KELTO_FIELD(public, float, tabDropOffset);
    // Pixel-inset y of the raised tab, taken by Awake.
    KELTO_FIELD(public, float, tabBaseY);
    // The component that opened the panel, of the owner mode's type.
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, owner);
    // Follow GameState's debug flags B and A when the panel wakes.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, debugObjectB);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, debugObjectA);
    // Enabled on showing only while showDebugGui is set.
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, debugGuiBehaviour);
    KELTO_FIELD(public, Ref<KeltoEngine::Font>, debugFont);
    // Knob x at 0 and 100 percent: reference pixels until Awake, screen
    // pixels after.
    KELTO_FIELD(public, float, sliderMinX);
    KELTO_FIELD(public, float, sliderMaxX);
    KELTO_FIELD(public, bool, isDragging);
    // -1 without a drag.
    KELTO_FIELD(public, int32_t, dragFingerId);
    // Within the current page.
    KELTO_FIELD(public, int32_t, dragSliderIndex);
    KELTO_FIELD(public, bool, showDebugGui);
    // Looked up when a battle owner opens the panel; null in the title scene.
    KELTO_FIELD(public, Ref<PlayerController>, playerController);
    // The volumes when the panel was opened, for Cancel.
    KELTO_FIELD(public, int32_t, savedEffectsVolume);
    KELTO_FIELD(public, int32_t, savedMusicVolume);
    // 0 or 1.
    KELTO_FIELD(public, int32_t, currentPage);
    // 0 title menu, 1-3 the battle modes' pause panels.
    KELTO_FIELD(public, int32_t, ownerMode);
    // The tint last given to each button; the held tests start from it.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Color>>, menuButtonColors);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Color>>, optionButtonColors);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Color>>, qualityButtonColors);
    // The working copy, from Open to Confirm or Cancel.
    KELTO_FIELD(public, Ref<Array<int32_t>>, editedSettings);
    // Null while key input or the navigator is switched off.
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // Navigator cell {row, column} of each button, by button index.
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, menuButtonCells);
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, optionButtonCells);
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, qualityButtonCells);

    void ctor();

    KELTO_METHOD(public_virtual, void, Awake, ());
    // 0 confirming actions, 1 cancel: through the title menu in mode 0, the
    // player in modes 1-3 (nothing without one), nothing in other modes.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t soundIndex));
    // Binds the owner component of mode's type on ownerObject (and in modes
    // 1-3 the player), then fills every control from a fresh copy of the
    // settings, brought into range first (the stored array is untouched).
    // A mode outside 0-3 keeps owner and player. Without an object of the
    // player tag, modes 1-3 raise NullReferenceException after setting owner.
    KELTO_METHOD(public_virtual, void, Open, (Ref<KeltoEngine::GameObject> ownerObject, int32_t mode));
    // Knob left edge at percent of the track, clamped to 0..100.
    KELTO_METHOD(public_virtual, void, SetControlSliderValue, (int32_t index, int32_t percent));
    KELTO_METHOD(public_virtual, void, SetVolumeSliderValue, (int32_t index, int32_t percent));
    // Record the tint and apply it to the button's texture.
    KELTO_METHOD(public_virtual, void, SetMenuButtonColor, (int32_t index, KeltoEngine::Color color));
    KELTO_METHOD(public_virtual, void, SetOptionButtonColor, (int32_t index, KeltoEngine::Color color));
    KELTO_METHOD(public_virtual, void, SetQualityButtonColor, (int32_t index, KeltoEngine::Color color));
    // The panel's object tree on or off; showing enables debugGuiBehaviour
    // exactly when showDebugGui is set. The first show wakes the panel.
    KELTO_METHOD(public_virtual, void, SetVisible, (bool show));
    // Clears the drag and untints the current page's track at
    // dragSliderIndex (an index the page lacks is only logged).
    KELTO_METHOD(public_virtual, void, EndSliderDrag, ());
    // Raises the page's tab, lowers the other by tabDropOffset.
    KELTO_METHOD(public_virtual, void, PlaceTabs, (int32_t page));
    // Shows the page's root and title; leaves currentPage to the caller.
    KELTO_METHOD(public_virtual, void, ShowPage, (int32_t page));

    // ---- the frame's input (OptionsPanel_Input.cpp) ----
    // Keys through the navigator, then (unless the debug GUI is on) the
    // debug gesture on two or more touches, the slider drag of touch 0 and
    // the buttons: the first held button ends the frame.
    KELTO_METHOD(public_virtual, void, Update, ());

    // ---- commands and tint refresh (OptionsPanel_Commands.cpp) ----
    // Hides the panel, then shows the owner again by ownerMode; a missing
    // owner raises NullReferenceException after the panel is hidden.
    KELTO_METHOD(public_virtual, void, Close, ());
    KELTO_METHOD(public_virtual, void, ChooseQualityLevel1, ());
    KELTO_METHOD(public_virtual, void, ChooseQualityLevel2, ());
    // choice 0-3 becomes the active set's four-way entry.
    KELTO_METHOD(public_virtual, void, ChooseFourWay, (int32_t choice));
    KELTO_METHOD(public_virtual, void, ChooseOptionSet0, ());
    KELTO_METHOD(public_virtual, void, ChooseOptionSet1, ());
    KELTO_METHOD(public_virtual, void, SelectPage0, ());
    KELTO_METHOD(public_virtual, void, SelectPage1, ());
    // Closes and gives the sound system back the opening volumes; the copy
    // is dropped.
    KELTO_METHOD(public_virtual, void, Cancel, ());
    // Stores the copy as the game's settings (section 3 and the file), then
    // closes.
    KELTO_METHOD(public_virtual, void, Confirm, ());
    KELTO_METHOD(public_virtual, void, RefreshFourWayColors, ());
    // Without a navigator these two change nothing.
    KELTO_METHOD(public_virtual, void, RefreshColumnColors, ());
    KELTO_METHOD(public_virtual, void, SelectNavigatorColumn, (int32_t column));
    KELTO_METHOD(public_virtual, void, RefreshAllColors, ());

    // ---- the debug menu (OptionsPanel_DebugGui.cpp) ----
    // Draws the menu while showDebugGui is set (nothing otherwise); a click
    // runs its button's action in the same pass.
    KELTO_METHOD(public_virtual, void, OnGUI, ());
    // The menu's controls: a laid-out button 48 pixels high (true when
    // clicked) and a label.
    KELTO_METHOD(public_virtual, bool, DebugButton, (Ref<System::String> text));
    KELTO_METHOD(public_virtual, void, DebugLabel, (Ref<System::String> text));

private:
    // Left (false) or right on the navigator's column.
    void StepColumn(bool right);
    // The held and tapped tests of one button group (0 menu, 1 option, 2
    // quality); true when a button was held.
    bool ScanButtons(Ref<Array<TouchButton>> buttons, Ref<Array<KeltoEngine::GUITexture>> textures,
                     Ref<Array<KeltoEngine::Color>> colors, Ref<Array<Array<int32_t>>> cells, int32_t group);
    void RunButton(int32_t group, int32_t index);
    // The active set's four-way entry: 4 for set 1, else 7.
    int32_t FourWayEntry();
    // The settings entries brought into range, in place.
    void ClampSettings();
};
} // namespace Game
