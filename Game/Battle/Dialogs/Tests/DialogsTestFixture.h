#pragma once
// The battle dialogs in-process: the scene behaviours' engine (touches, GUI
// textures, virtual clock, development-build switch) with the audio module
// added, each test's audio manager mixing into memory on the test's thread.
// The owners and the player the dialogs talk to are recording stand-ins of
// the declared classes; what they were asked lands in Calls(). The game
// state's settings (0, 50, 100, 1, 1, 80, 50, 1), save file, navigator and
// ad switches are the test's own and put back afterwards. The screen is a
// 960 x 640 phone at scale 1.

#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Menus/LevelMenuG.h"
#include "Game/Battle/GaugeBar.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Menus/Battle/PanelTwinA.h"
#include "Game/Menus/Battle/PanelTwinB.h"
#include "Game/Menus/Title/TitleMenu.h"

#include "ScriptingApi/Audio/AudioClip.h"

#include "Platform/Aotrun/Handle.h"

#include <string>
#include <vector>

class AudioManager;

namespace Game
{
class OptionsPanel;
class PausePanel;
} // namespace Game

namespace DialogsTest
{
using namespace Aotrun;

// What the stand-ins were asked, in order: "sound 0", "title sound 1",
// "title panel open 0", "twin A show 1", "pause panel 0", "give up".
std::vector<std::string>& Calls();
std::vector<std::string> TakeCalls();

class RecordingPlayer : public Game::PlayerController
{
    KELTO_MANAGED_CLASS(RecordingPlayer, Game::PlayerController)

public:
    // A bare player object: the rig's start-up and frame input stay out of
    // the way.
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void AddWeaponSound(int32_t soundIndex) override;
};

// Its own start-up and registries stay out of the way.
class RecordingController : public Game::BattleController
{
    KELTO_MANAGED_CLASS(RecordingController, Game::BattleController)

public:
    void Awake() override {}
    void Start() override {}
    void ClearRegistries() override {}
    void ShowPausePanel(bool show) override;
    void GiveUp() override;
    void Continue(bool paid) override;
    void Defeat() override;
    void SetPaused(bool pause) override;
    // Records "finish battle 1" when the coroutine takes its first step.
    Enumerator FinishBattle(bool failed) override;
};

// An options panel whose debug menu records what it draws ("label ..." and
// button texts) and clicks, once, the first button whose text starts with
// Click().
class RecordingOptionsPanel : public Game::OptionsPanel
{
    KELTO_MANAGED_CLASS(RecordingOptionsPanel, Game::OptionsPanel)

public:
    bool DebugButton(Ref<System::String> text) override;
    void DebugLabel(Ref<System::String> text) override;
};
std::vector<std::string>& Drawn();
std::string& Click();

// A profile whose continue price is price.
class PricedProfile : public Game::PlayerProfile
{
    KELTO_MANAGED_CLASS(PricedProfile, Game::PlayerProfile)

public:
    KELTO_FIELD(public, int32_t, price);
    int32_t GetResupplyCost() override { return price; }
};

// A gauge that records every level it is given ("range 2.00 of 2.00",
// "value 1.98").
class RecordingGauge : public Game::GaugeBar
{
    KELTO_MANAGED_CLASS(RecordingGauge, Game::GaugeBar)

public:
    void SetLevel(float level, float max) override;
    void SetValue(float level) override;
};

class RecordingTitleMenu : public Game::TitleMenu
{
    KELTO_MANAGED_CLASS(RecordingTitleMenu, Game::TitleMenu)

public:
    void PlaySound(int32_t index) override;
    void SetPanelOpen(bool open) override;
};

class RecordingTwinA : public Game::PanelTwinA
{
    KELTO_MANAGED_CLASS(RecordingTwinA, Game::PanelTwinA)

public:
    // A bare owner: no controller, options panel or player to find.
    void Awake() override {}
    void Start() override {}
    void Show(bool visible) override;
};

class RecordingTwinB : public Game::PanelTwinB
{
    KELTO_MANAGED_CLASS(RecordingTwinB, Game::PanelTwinB)

public:
    // A bare owner: no controller, options panel or player to find.
    void Awake() override {}
    void Start() override {}
    void Show(bool visible) override;
};

// Touch phases of the platform's events.
constexpr int32_t kBegan = 0, kMoved = 1, kEnded = 3;

// "result sound 0", "result screen 1 1" (visible, banner).
class RecordingResultScreen : public Game::ResultScreen
{
    KELTO_MANAGED_CLASS(RecordingResultScreen, Game::ResultScreen)

public:
    void PlaySound(int32_t soundIndex) override;
    void ShowScreen(bool visible, bool bannerVisible) override;
};

// "link menu sound 0", "link menu show 1".
class RecordingLinkMenu : public Game::LevelMenuG
{
    KELTO_MANAGED_CLASS(RecordingLinkMenu, Game::LevelMenuG)

public:
    void Awake() override {}
    void PlaySound(int32_t index) override;
    void SetVisible(bool visible) override;
};

// The addresses Application.OpenURL was given since the test began.
std::vector<std::string>& OpenedUrls();

// Where the options panel's scene puts its textures (phone pixels).
namespace Layout
{
constexpr float kTabY = 560, kTrackWidth = 308, kKnobWidth = 20;
// Track y of the page-0 slider and of the effects and music volumes.
constexpr float kControlTrackY = 300, kEffectsTrackY = 400, kMusicTrackY = 250;
// Button x of entry i of a row: 100 + 140 i; rows at these y.
constexpr float kMenuY = 20, kOptionSetY = 470, kFourWayY = 150, kQualityY = 150;
constexpr float ButtonX(int i) { return 100.0f + 140.0f * float(i); }
// The pause panel's resume, options and give-up buttons: 200 x 60 at x 380.
constexpr float kResumeY = 400, kOptionsY = 300, kGiveUpY = 200;
} // namespace Layout

class DialogsFixture : public SceneBehavioursTest::SceneBehavioursTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An options panel as a scene holds it: its object inactive (so it
    // wakes on its first SetVisible), every reference set, the textures
    // on the object's descendants.
    // With recording, a RecordingOptionsPanel.
    Ref<Game::OptionsPanel> MakeOptionsPanel(bool recording = false);
    // A woken pause panel over a RecordingController, opening options.
    Ref<Game::PausePanel> MakePausePanel(const Ref<Game::OptionsPanel>& options);
    // An active object with the player tag and a RecordingPlayer.
    Ref<Game::PlayerController> MakePlayer();
    // The game state hands out a navigator (GetNavigator); key input stays off.
    Ref<Game::GridNavigator> UseNavigator();
    static void SetTag(const Ref<KeltoEngine::GameObject>& object, int32_t tag);
    static constexpr int32_t kPlayerTag = 20;

    // The audio manager's update, then frames stereo frames mixed into
    // memory: the left side.
    std::vector<float> Mix(unsigned frames);
    // A looping music tone of amplitude 0.5 through the sound manager.
    void PlayMusicTone();
    // What the save store holds for the settings, and whether the file exists.
    static std::string StoredSettings();
    bool SaveFileWritten() const;

private:
    AudioManager* m_Audio = nullptr;
    std::string m_Folder;
    Handle<System::String> m_FilePath;
    Handle<Array<int32_t>> m_Settings;
    Handle<Game::GridNavigator> m_Navigator;
    Handle<Game::KeyInputController> m_KeyInput;
    bool m_OwnTags = false;
    bool m_NavigatorEnabled = false, m_KeyInputEnabled = false, m_Ads = false;
    bool m_Toggles[4] = {};
    float m_Scale = 1, m_OffsetX = 0;
};

// The root mean square of samples [begin, end).
double Rms(const std::vector<float>& samples, size_t begin, size_t end);
} // namespace DialogsTest
