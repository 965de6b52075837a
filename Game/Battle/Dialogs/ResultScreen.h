#pragma once
// Game.ResultScreen: the main mode's end-of-stage result screen: the
// battle's results, the stage settlement and five actions (retry, continue
// through the menu, side panel, quit, next stage), with the unlock notices
// and the prompt panel chained over it. Declared here with its fields and
// the operations its panels call ahead of its own work; each operation not
// built yet raises NotImplementedException naming it (see
// Game/Core/NotBuilt.h). Main thread only.
//
// References to classes that have not landed yet are typed as the engine
// class they derive from (noted beside them).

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
class PausePanel;
class PlayerController;

class ResultScreen : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ResultScreen, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, nextStageLabel);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, stageTitle);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, resultBanner);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, captionTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, valueTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, scoreTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, starImages);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture2D>>, resultBannerTextures);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, captionImages);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, badgeImages);
    KELTO_FIELD(public, float, captionGap);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, battleObject);
    KELTO_FIELD(public, Ref<BattleController>, battleController);
    KELTO_FIELD(public, Ref<PausePanel>, pausePanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, sidePanelObject);
    KELTO_FIELD(public, Ref<GameGlobals>, sidePanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, unlockPanelObject);
    // The MenuPanelA.
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, unlockPanel);
    KELTO_FIELD(public, float, panelDelay);
    KELTO_FIELD(public, float, panelRequestTime);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, promptPanelObject);
    KELTO_FIELD(public, Ref<LinkPrompt>, promptPanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, screenRoot);
    KELTO_FIELD(public, KeltoEngine::Vector2, playedStage);
    KELTO_FIELD(public, bool, nextChapterOpened);
    KELTO_FIELD(public, bool, hasNextStage);
    KELTO_FIELD(public, bool, unlockNoticePending);
    KELTO_FIELD(public, Ref<Array<int32_t>>, openedChapters);
    // The prompt panel waits for panelDelay; it clears this when it closes.
    KELTO_FIELD(public, bool, promptPanelPending);
    KELTO_FIELD(public, bool, requestSubPanel);
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, subPanel);
    KELTO_FIELD(public, Ref<System::Object>, bannerState);
    KELTO_FIELD(public, Ref<KeltoEngine::Object>, banner);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, buttonCells);
    KELTO_FIELD(public, bool, inputBlocked);
    KELTO_FIELD(public, int32_t, trackedFingerId);
    KELTO_FIELD(public, int32_t, trackedButton);
    KELTO_FIELD(public, bool, sideButtonEnabled);
    KELTO_FIELD(public, Ref<Array<int32_t>>, bonusFactors);
    KELTO_FIELD(public, int32_t, bonusBase);
    KELTO_FIELD(public, Ref<PlayerController>, player);

    // Through the player: 0 ordinary actions.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t soundIndex));
    // ShowScreen(visible, visible); a show then updates the badges.
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
    // The screen's visuals on or off (input with them), the banner as asked.
    KELTO_METHOD(public_virtual, void, ShowScreen, (bool visible, bool bannerVisible));
    // The banner advertisement follows state (a boxed bool) when it changes.
    KELTO_METHOD(public_virtual, void, SetBannerVisible, (Ref<System::Object> state));
};
} // namespace Game
