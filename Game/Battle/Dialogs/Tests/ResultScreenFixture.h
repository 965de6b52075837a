#pragma once
// The result screen and the chapter-unlock notice in-process on the select
// screen's fixture (a save store of its own per test, every GameState field
// at its default, scene changes and level loads recorded), laid out on the
// 1136 x 640 phone as the battle scene holds them: the screen's visuals
// under the root object the screen finds by name, its buttons, captions,
// values, stars, badges and banners; the battle controller, the player, the
// side panel and the prompt panel recording stand-ins; the notice panel
// real, with its card, title and chapter pictures as resources. What the
// stand-ins were asked lands in Calls().

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/LinkPrompt.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Menus/MenuPanelA.h"
#include "Game/Menus/Tests/SelectScreenFixture.h"
#include "Game/State/GameGlobals.h"

#include "Platform/Aotrun/Handle.h"

#include <string>
#include <vector>

namespace ResultTest
{
using namespace Aotrun;

// "sound 1", "restore time scale", "side panel 1", "prompt open 1",
// "prompt show 1", in order.
std::vector<std::string>& Calls();
std::vector<std::string> TakeCalls();

class ResultBattleController : public Game::BattleController
{
    KELTO_MANAGED_CLASS(ResultBattleController, Game::BattleController)

public:
    void Awake() override {}
    void Start() override {}
    void ClearRegistries() override {}
    void RestoreTimeScale() override;
};

class ResultPlayer : public Game::PlayerController
{
    KELTO_MANAGED_CLASS(ResultPlayer, Game::PlayerController)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void AddWeaponSound(int32_t soundIndex) override;
};

class ResultSidePanel : public Game::GameGlobals
{
    KELTO_MANAGED_CLASS(ResultSidePanel, Game::GameGlobals)

public:
    // The panel's own set-up and input stay out of the way.
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void ShowPanel(bool visible) override;
};

class ResultPromptPanel : public Game::LinkPrompt
{
    KELTO_MANAGED_CLASS(ResultPromptPanel, Game::LinkPrompt)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    // Records, then hides the owner's screen as the prompt does.
    void Open(Ref<KeltoEngine::GameObject> ownerObject, int32_t mode) override;
    void Show(bool visible) override;
};

// Where the buttons sit (lower-left corner; 150 x 60 each).
struct ButtonSpot
{
    float x, y;
};
constexpr ButtonSpot kButtonSpots[5] = {{100, 100}, {100, 200}, {100, 300}, {400, 100}, {400, 200}};
// A point inside button i.
constexpr float ButtonX(int i) { return kButtonSpots[i].x + 75; }
constexpr float ButtonY(int i) { return kButtonSpots[i].y + 30; }
// Nowhere near a button.
constexpr float kEmptyX = 900, kEmptyY = 500;
// The notice panel's close button.
constexpr float kCloseX = 600, kCloseY = 120;

class ResultScreenTest : public SelectScreen::SelectScreenTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen as the scene holds it, woken (Awake ran) in the current
    // language and layout scale; Start runs in the next frame. The notice
    // panel's object is inactive until opened.
    Ref<Game::ResultScreen> MakeScreen();
    // MakeScreen, a frame (the screen and the panel start), then the
    // controller's start-up pair Show(true), Show(false); records cleared.
    Ref<Game::ResultScreen> StartScreen();
    // One frame of the screen with these touches (touch 0 first).
    void Touch(const std::vector<::ToolkitTest::FingerEvent>& events);
    void Tap(int button);
    // A key released on an editor platform in the screen's frame.
    void Release(const char* key);
    // Real seconds pass in frames of 0.05 s, the screen and the shown
    // notice updated after each.
    void Wait(float seconds);
    // One frame of the notice with these touches; a tap on its close button.
    void TouchNotice(const std::vector<::ToolkitTest::FingerEvent>& events);
    void TapClose();
    // The player with its tag, which the screen and the notice find.
    Ref<Game::PlayerController> MakePlayer();

    // The stage's thresholds {one, two, three stars, coins per star} for
    // stage 0 of chapter 0 of a mode, until the test ends.
    void SetThresholds(int32_t mode, std::initializer_list<int32_t> values);
    // Live BannerAdController objects.
    static int32_t Banners();
    static std::string TextOf(const Ref<KeltoEngine::GUIText>& text);

    Ref<Game::ResultScreen> screen;
    Ref<Game::MenuPanelA> notice;

private:
    bool m_OwnTags = false;
    bool m_Ads = false, m_BannerAds = false;
    float m_Scale = 1;
    std::vector<Handle<Array<int32_t>>> m_Thresholds;
    std::vector<int32_t> m_ThresholdModes;
};
} // namespace ResultTest
