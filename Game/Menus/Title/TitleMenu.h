#pragma once
// Game.TitleMenu: the title scene's menu and owner of the panels opened
// over it. Ten touch buttons (index: 0 start, 1 options panel, 2 second
// scene, 3 alternative, 4 leaderboard, 5 quit, 6 link menu, 7 reserve, 8 link
// prompt, 9 blank), a two-column, six-row key-navigation grid whose cells
// depend on the layout (1 in language 4), a once-per-visit link prompt
// countdown and a once-per-run leaderboard report.
//
// Panel protocol: an action opening a panel calls SetPanelOpen(true) first,
// then the panel's owner and show calls with this object; while a panel is
// open Update does nothing; the panel closes with SetPanelOpen(false), which
// shows the banner again and rebuilds the grid at the remembered cell (the
// start button's when none was remembered). Panels play their sounds through
// PlaySound (0 move, open and select; 1 quit and close).
//
// Optional scene references (the behaviours switched off, the inbox badge,
// the record screen, hiddenAtStart, the result sink) and empty button slots
// are skipped when absent; without a sound player every sound is silent; without a
// leaderboard service the authentication, views and report are skipped;
// without key input every navigator step is skipped. Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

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
class LevelMenuG;
class LinkButtons;
class OptionsPanel;
class SoundPlayer;
class TouchButtonPanelC;

class TitleMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TitleMenu, KeltoEngine::ScriptBehaviour)

public:
    static constexpr int32_t kStartButton = 0, kHudButton = 1, kSecondSceneButton = 2, kAlternativeButton = 3,
                             kLeaderboardButton = 4, kQuitButton = 5, kLinkMenuButton = 6, kReserveButton = 7,
                             kLinkPromptButton = 8, kBlankButton = 9, kButtonCount = 10;
    static constexpr int32_t kColumns = 2, kRows = 6;

    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, hudPanelObject);
    KELTO_FIELD(public, Ref<OptionsPanel>, hudPanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, linkMenuObject);
    KELTO_FIELD(public, Ref<LevelMenuG>, linkMenu);
    KELTO_FIELD(public, bool, panelOpen);
    KELTO_FIELD(public, bool, started);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, leaderboardPanelObject);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, behaviourOffAtStartA);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, behaviourOffAtStartB);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, behaviourOffAtAwake);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, inboxBadge);
    // The record screen: OpenRanking (leaderboard button) and FetchRewards
    // (alternative button) are called on it by name in language 4.
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, alternativePanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, extraPanelObject);
    KELTO_FIELD(public, bool, promptChecked);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, linkButtonsObject);
    KELTO_FIELD(public, Ref<LinkButtons>, linkButtons);
    KELTO_FIELD(public, Ref<TouchButtonPanelC>, leaderboardPanel);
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
    // ---- the record screen's wait (language 4) ----
    KELTO_FIELD(public, bool, waitingForRecords);
    // false while the record screen works: the own buttons and keys idle.
    KELTO_FIELD(public, bool, buttonsOn);
    // Optional: gets a panel's answer as the message "OnPanelResult".
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, resultSink);

    void ctor();

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    // The first sound picks the audio source, later ones replay on it.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    KELTO_METHOD(public_virtual, void, StartLeaderboardService, ());
    KELTO_METHOD(public_virtual, void, AuthenticatePlayer, ());
    KELTO_METHOD(public_virtual, void, ShowLeaderboard, ());
    KELTO_METHOD(public_virtual, void, ShowAchievements, ());
    KELTO_METHOD(public_virtual, bool, IsPanelOpen, ());
    // ApplyPanelState(open, !open).
    KELTO_METHOD(public_virtual, void, SetPanelOpen, (bool open));
    KELTO_METHOD(public_virtual, void, ApplyPanelState, (bool open, bool showBanner));
    // Nothing before Start.
    KELTO_METHOD(public_virtual, void, SetBannerVisible, (bool show));
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, SetInboxBadgeVisible, (bool visible));
    // panelOpen = false alone, without the banner and the grid.
    KELTO_METHOD(public_virtual, void, ClearPanelOpen, ());
    // The grid of the current layout, with (column, row) selected.
    KELTO_METHOD(public_virtual, void, BuildNavigator, (int32_t column, int32_t row));
    KELTO_METHOD(public_virtual, void, RememberNavigatorCell, (int32_t button));
    KELTO_METHOD(public_virtual, void, OnLinkPromptButton, ());
    KELTO_METHOD(public_virtual, void, OnReserveButton, ());
    KELTO_METHOD(public_virtual, void, OpenLinkMenu, ());
    KELTO_METHOD(public_virtual, void, Quit, ());
    // The record board scene, at once.
    KELTO_METHOD(public_virtual, void, LoadSceneA, ());
    KELTO_METHOD(public_virtual, void, OpenLeaderboardPanel, ());
    KELTO_METHOD(public_virtual, void, OpenHudPanel, ());
    KELTO_METHOD(public_virtual, void, StartGame, ());
    // The inbox scene, at once.
    KELTO_METHOD(public_virtual, void, LoadSceneB, ());
    KELTO_METHOD(public_virtual, void, OnAlternativeButton, ());
    KELTO_METHOD(public_virtual, void, LoadSecondScene, ());
    // The link prompt, made from its prefab when there is no live one.
    KELTO_METHOD(public_virtual, void, OpenLinkButtons, ());
    // ---- the record screen's wait and the panels' answers ----
    KELTO_METHOD(public_virtual, bool, IsWaitingForRecords, ());
    // EndRecordWait(waiting, !waiting).
    KELTO_METHOD(public_virtual, void, BeginRecordWait, (bool waiting));
    // Stores both; when waiting ends the grid is rebuilt at the remembered
    // cell.
    KELTO_METHOD(public_virtual, void, EndRecordWait, (bool waiting, bool buttonsEnabled));
    // Nothing without a result sink.
    KELTO_METHOD(public_virtual, void, NotifyPanelResult, (int32_t value));

    // The button's cell in the current layout: {column, row}.
    int32_t CellColumn(int32_t button);
    int32_t CellRow(int32_t button);

private:
    // The button's object; null for an empty slot (the scene left it out).
    Ref<KeltoEngine::GameObject> ButtonObject(int32_t button);
    void SetButtonActive(int32_t button, bool active);
    // The button at (column, row) of the current layout, or -1.
    int32_t ButtonAt(int32_t column, int32_t row);
    void RunAction(int32_t button);
    // The grid at the remembered cell, the start button's when none is.
    void RestoreNavigator();
    void LoadAtOnce(Ref<System::String> scene);
    // One of the record screen's operations without arguments, by name.
    void CallRecordScreen(Ref<System::String> operation);
    Ref<Array<System::String>> BuildLinkUrls();
};
} // namespace Game
