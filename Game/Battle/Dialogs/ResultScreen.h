#pragma once
// Game.ResultScreen: the main mode's end-of-stage result screen. The battle
// controller builds it once hidden, then at the battle's end fills it with
// BuildList (which also settles the battle in the game state and writes the
// save file), shows it and asks for the unlock notices and the prompt
// panel. Five buttons: retry, continue through the menu scene, the side
// panel, quit to the menu scene, the next stage; key navigation runs over
// them in two navigator columns. The unlock notices (MenuPanelA) and the
// prompt panel hide the screen while they are open, keeping its banner.
// Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GameObject;
class Object;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class BattleController;
class GameGlobals;
class GridNavigator;
class KeyInputController;
class LinkPrompt;
class MenuPanelA;
class PausePanel;
class PlayerController;

class ResultScreen : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ResultScreen, KeltoEngine::ScriptBehaviour)

public:
    // 0 retry, 1 continue through the menu, 2 side panel, 3 quit, 4 next stage.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    // One per button texture, made by Awake.
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, nextStageLabel);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, stageTitle);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, resultBanner);
    // Row captions as text (language 0 only).
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, captionTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, valueTexts);
    // [0]-[2] the bonuses, [3] their total, [4] the best score, [5] the
    // battle's coins, [6] the star coins and the new coin sum.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, scoreTexts);
    // [0]-[2] the stars, [3] the coin icon.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, starImages);
    // [0] failed, [1] cleared.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture2D>>, resultBannerTextures);
    // Other languages: [0]-[3] row captions, [5] best-score caption, [6] the
    // title picture, [7] the wave modes' row-0 caption.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, captionImages);
    // [0] a task group is ready, [1] the main weapon is low and a refill is
    // affordable.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, badgeImages);
    // Screen pixels between a caption and its value (set by Awake).
    KELTO_FIELD(public, float, captionGap);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, battleObject);
    KELTO_FIELD(public, Ref<BattleController>, battleController);
    KELTO_FIELD(public, Ref<PausePanel>, pausePanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, sidePanelObject);
    KELTO_FIELD(public, Ref<GameGlobals>, sidePanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, unlockPanelObject);
    KELTO_FIELD(public, Ref<MenuPanelA>, unlockPanel);
    // Real seconds between a panel request and its opening (0.75).
    KELTO_FIELD(public, float, panelDelay);
    // Time.realtimeSinceStartup of the last panel request.
    KELTO_FIELD(public, float, panelRequestTime);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, promptPanelObject);
    KELTO_FIELD(public, Ref<LinkPrompt>, promptPanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, screenRoot);
    // (chapter, stage) of the stage just played.
    KELTO_FIELD(public, KeltoEngine::Vector2, playedStage);
    KELTO_FIELD(public, bool, nextChapterOpened);
    // Set once the next-stage button was offered; the side panel reads it.
    KELTO_FIELD(public, bool, hasNextStage);
    KELTO_FIELD(public, bool, unlockNoticePending);
    // Per mode 0-2 the chapter the last clear opened, -1 none.
    KELTO_FIELD(public, Ref<Array<int32_t>>, openedChapters);
    // The prompt panel waits for panelDelay; it clears this when it closes.
    KELTO_FIELD(public, bool, promptPanelPending);
    // One-shot: the next Update clears it and runs OpenSubPanel.
    KELTO_FIELD(public, bool, requestSubPanel);
    KELTO_FIELD(public, Ref<GameGlobals>, subPanel);
    // The last boxed bool SetBannerVisible was given; null before the first.
    KELTO_FIELD(public, Ref<System::Object>, bannerState);
    KELTO_FIELD(public, Ref<KeltoEngine::Object>, banner);
    // Null while key navigation is off.
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // Each button's navigator cell as {row, column}.
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, buttonCells);
    // While set Update does nothing; the screen starts blocked.
    KELTO_FIELD(public, bool, inputBlocked);
    // The finger whose touch began on a button, and that button; -1 none.
    KELTO_FIELD(public, int32_t, trackedFingerId);
    KELTO_FIELD(public, int32_t, trackedButton);
    // Button 2 takes touches only while set.
    KELTO_FIELD(public, bool, sideButtonEnabled);
    // [0] points off the mode-0 first bonus per unit of stats[0], [1] points
    // per percent of the hit ratio.
    KELTO_FIELD(public, Ref<Array<int32_t>>, bonusFactors);
    KELTO_FIELD(public, int32_t, bonusBase);
    KELTO_FIELD(public, Ref<PlayerController>, player);

    // The fixed texts of the screen.
    static constexpr const char* kScreenRootName = "Result Screen Root";
    static constexpr const char* kContinueSceneName = "ChapterSelect";
    static constexpr const char* kQuitSceneName = "ChapterSelect";
    static constexpr const char* kStageRowCaption = "Time";
    static constexpr const char* kWaveRowCaption = "Waves";
    static constexpr const char* kPercentSuffix = "%";
    static constexpr const char* kTitleSeparator = " ";
    static constexpr const char* kChapterTitleSuffix = " Clear";
    static constexpr const char* kCoinSuffix = " G";
    static constexpr const char* kCoinSumSeparator = " / ";
    // The unlock panel's owner kind for this screen.
    static constexpr int32_t kOwnerKind = 1;
    static constexpr float kLeaveFadeTime = 0.5f;

    void ctor();

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    // Through the player: 0 ordinary actions, 1 quit; silent without one.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t soundIndex));
    // ShowScreen(visible, visible), then the badges when shown.
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
    // The screen's visuals on or off (input with them), the banner as asked;
    // showing rebuilds the navigator.
    KELTO_METHOD(public_virtual, void, ShowScreen, (bool visible, bool bannerVisible));
    // A boxed bool. A change from the last state: with no live banner one is
    // made (whatever the state); a live one goes on false.
    KELTO_METHOD(public_virtual, void, SetBannerVisible, (Ref<System::Object> state));
    KELTO_METHOD(public_virtual, void, ForgetTouch, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // Fills the screen from the battle's statistics (8 elements, rewritten
    // in place: [0] seconds since the level loaded, [5] cleared 1/0, [6]
    // the coins paid) and settles the battle: rating, best score, progress,
    // currency, records, the prompt countdown, one write of the save file.
    KELTO_METHOD(public_virtual, void, BuildList, (Ref<Array<int32_t>> stats, bool failed));
    // Waits panelDelay for the first mode's pending notice; clears the wait
    // when none is left.
    KELTO_METHOD(public_virtual, void, ShowNextUnlockNotice, ());
    // Waits panelDelay for the prompt panel when it is due.
    KELTO_METHOD(public_virtual, void, RequestPromptPanel, ());
    // Empty; BuildList calls it after laying out its rows.
    KELTO_METHOD(public_virtual, void, OnListBuilt, ());
    // The touch forgotten, the banner gone, the time scale back to 1.
    KELTO_METHOD(public_virtual, void, PrepareLeave, ());
    KELTO_METHOD(public_virtual, void, RetryStage, ());
    KELTO_METHOD(public_virtual, void, GoToNextStage, ());
    KELTO_METHOD(public_virtual, void, QuitToMenu, ());
    KELTO_METHOD(public_virtual, void, OpenSidePanel, (int32_t buttonIndex));
    KELTO_METHOD(public_virtual, void, ContinueViaMenu, ());
    KELTO_METHOD(public_virtual, void, OpenSubPanel, ());
    // The five buttons in two columns; the next-stage button selected when
    // offered, else retry. Nothing without a navigator.
    KELTO_METHOD(public_virtual, void, BuildNavigator, ());
    KELTO_METHOD(public_virtual, void, UpdateBadges, ());
};
} // namespace Game
