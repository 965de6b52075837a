#pragma once
// Game.TitleMenu: the title scene's menu (start, options, second scene,
// leaderboards, link menu and prompt) and owner of the panels opened over
// it. Declared here with its fields and the operations its panels call
// ahead of its own work; each operation not built yet raises
// NotImplementedException naming it (see Game/Core/NotBuilt.h). Main thread
// only.
//
// References to classes that have not landed yet are typed as the engine
// class they derive from (noted beside them).

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class AudioSource;
class Behaviour;
class Component;
class GameObject;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class GameCenterManager;
class GridNavigator;
class KeyInputController;
class LinkButtons;
class OptionsPanel;
class SoundPlayer;

class TitleMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TitleMenu, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, hudPanelObject);
    KELTO_FIELD(public, Ref<OptionsPanel>, hudPanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, linkMenuObject);
    // The LevelMenuG.
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, linkMenu);
    KELTO_FIELD(public, bool, panelOpen);
    KELTO_FIELD(public, bool, started);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, leaderboardPanelObject);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, behaviourOffAtStartA);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, behaviourOffAtStartB);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, behaviourOffAtAwake);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, inboxBadge);
    // The record screen.
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, alternativePanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, extraPanelObject);
    KELTO_FIELD(public, bool, promptChecked);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, linkButtonsObject);
    KELTO_FIELD(public, Ref<LinkButtons>, linkButtons);
    // The TouchButtonPanelC.
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, leaderboardPanel);
    KELTO_FIELD(public, Ref<GameCenterManager>, leaderboardService);
    KELTO_FIELD(public, bool, bannerShown);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    KELTO_FIELD(public, int32_t, layout);
    // {column, row} per layout and button: [layout][button][0 column, 1 row].
    KELTO_FIELD(public, Ref<Array<Array<Array<int32_t>>>>, navigatorCells);
    KELTO_FIELD(public, int32_t, rememberedColumn);
    KELTO_FIELD(public, int32_t, rememberedRow);
    KELTO_FIELD(public, Ref<SoundPlayer>, soundPlayer);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, hiddenAtStart);

    // 0 move and select, 1 quit and close; nothing without a sound player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    // A panel over the menu closes with false: the menu takes input again.
    KELTO_METHOD(public_virtual, void, SetPanelOpen, (bool open));
    // A panel's answer, handed to the menu's support component.
    KELTO_METHOD(public_virtual, void, NotifyPanelResult, (int32_t value));
    // The leaderboard panel's calls: the service's authentication of the
    // local player, its leaderboard and achievements views.
    KELTO_METHOD(public_virtual, void, AuthenticatePlayer, ());
    KELTO_METHOD(public_virtual, void, ShowLeaderboard, ());
    KELTO_METHOD(public_virtual, void, ShowAchievements, ());
};
} // namespace Game
