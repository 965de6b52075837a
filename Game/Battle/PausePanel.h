#pragma once
// Game.PausePanel: the panel over a paused battle of the main mode, with
// three commands on touch buttons and on rows 0-2 of the key-navigation
// grid: resume, open the options panel (owner mode 1, which shows this
// panel again when it closes) and give up. While shown it holds an
// advertising banner. The main battle controller shows and hides it through
// its pause operation. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GameObject;
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class BattleController;
class GridNavigator;
class KeyInputController;
class OptionsPanel;
class PlayerController;
class TouchButton;

class PausePanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PausePanel, KeltoEngine::ScriptBehaviour)

public:
    // Grid rows 0, 1 and 2.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, resumeButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, optionsButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, giveUpButtonTexture);
    // Made by Awake over the textures.
    KELTO_FIELD(public, Ref<TouchButton>, resumeButton);
    KELTO_FIELD(public, Ref<TouchButton>, optionsButton);
    KELTO_FIELD(public, Ref<TouchButton>, giveUpButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, battleObject);
    KELTO_FIELD(public, Ref<BattleController>, battleController);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, optionsPanelObject);
    KELTO_FIELD(public, Ref<OptionsPanel>, optionsPanel);
    // Null while key input or the navigator is switched off.
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // The banner asked for; a destroyed one compares equal to null.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, banner);
    // Plays the panel's sounds; null when the scene has no player.
    KELTO_FIELD(public, Ref<PlayerController>, playerController);

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    // 0 resume, options and grid moves; 1 give up.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t soundIndex));
    // The panel's object tree on or off, the banner with it; showing
    // rebuilds the grid with resume highlighted.
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
    // Without a live banner one is asked for, whatever visible says;
    // hiding destroys a live one.
    KELTO_METHOD(public_virtual, void, SetBannerVisible, (bool visible));
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, GiveUp, ());
    KELTO_METHOD(public_virtual, void, OpenOptions, ());
    KELTO_METHOD(public_virtual, void, Resume, ());
};
} // namespace Game
