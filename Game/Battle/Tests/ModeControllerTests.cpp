// The battle controllers of modes B and C as a scene holds them, over
// recording stand-ins for the player, the pause panels, the result screens
// and the spawners: the wave plan frame by frame, the kill quota's end and
// the result screen in real time, pausing, the quality caps, the shot
// texts, mode C's gravity, wave sizes, readiness and repeated last wave.
#include "Game/Battle/Dialogs/Tests/DialogsTestFixture.h"

#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/Dialogs/StageSelectScreenB.h"
#include "Game/Battle/Dialogs/StageSelectScreenC.h"
#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/MarkGroupCapList.h"
#include "Game/Effects/Audio/SoundManager.h"
#include "Game/Effects/Targets/SpawnerBase.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Rendering/TextMesh.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Objects/TagsAndLayers.h"

#include <string>
#include <vector>

namespace DialogsTest
{
namespace
{
using Game::BattleControllerModeB;
using Game::BattleControllerModeC;
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::Rect;
using KeltoEngine::Time;
using KeltoEngine::Vector3;

// The text must be assigned and hold a string: both are dereferenced without a check, so an
// unwired field stops the test here.
std::string Text(const Ref<GUIText>& text) { return text->get_text()->ToUtf8(); }
} // namespace

// Records what the controllers ask of the player: "player pause 1",
// "player ended 1", "player quality", "player input off"/"on", "sound 0".
class WavePlayer : public Game::PlayerController
{
    // Stands beside the controller on the player-tagged object, so the controller's calls land in
    // the shared call list in the order they were made, mixed with those of the panels and
    // spawners.
    KELTO_MANAGED_CLASS(WavePlayer, Game::PlayerController)

public:
    // The empty lifecycle methods keep the real player's set-up and input from running, since the
    // test object has none of the weapons or views a scene would supply.
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void AddWeaponSound(int32_t index) override { Calls().push_back("sound " + std::to_string(index)); }
    bool SetPaused(Ref<System::Object> value) override
    {
        // The argument comes boxed, so it must hold a bool. The value goes into the inherited
        // paused field as well as the record, and the stored state is the answer.
        paused = Unbox<bool>(value);
        // A bool promotes to int here, so the line ends in 1 or 0, which is what the expectations
        // spell out.
        Calls().push_back("player pause " + std::to_string(paused));
        return paused;
    }
    bool SetBattleEnded(Ref<System::Object> value) override
    {
        Calls().push_back("player ended " + std::to_string(Unbox<bool>(value)));
        return true;
    }
    void ApplyQuality() override { Calls().push_back("player quality"); }
    void HideWeaponView() override { Calls().push_back("player input off"); }
    void ShowWeaponView() override { Calls().push_back("player input on"); }
};

// "result show 1", "result list 0" (failed), "result notices".
#define WAVE_SCREEN(Name, Screen)                                                                                     \
    class Name : public Screen                                                                                         \
    {                                                                                                                  \
        KELTO_MANAGED_CLASS(Name, Screen)                                                                              \
                                                                                                                       \
    public:                                                                                                            \
        void Awake() override {}                                                                                       \
        void Update() override {}                                                                                      \
        void Show(bool visible) override { Calls().push_back("result show " + std::to_string(visible)); }             \
        void BuildList(Ref<Array<int32_t>>, bool failed) override                                                      \
        {                                                                                                              \
            Calls().push_back("result list " + std::to_string(failed));                                               \
        }                                                                                                              \
        void StartNotices() override { Calls().push_back("result notices"); }                                         \
    };
// One macro stamps out both screens because each needs its own base: Wire adds the one that
// belongs to the controller's mode. Show records the request without changing the object, so the
// tests look for the "result show" line and not for an active panel.
WAVE_SCREEN(WaveScreenB, Game::StageSelectScreenB)
WAVE_SCREEN(WaveScreenC, Game::StageSelectScreenC)
#undef WAVE_SCREEN

// Its waves' sizes in sizes; ready answers IsFinished. Records
// "<name> halt", "<name> wave 1", "<name> begin".
class StubSpawner : public Game::SpawnerBase
{
    // Does no spawning of its own. A test plays the spawner's part by calling OnSpawned,
    // OnEnemyKilled and OnTargetDestroyed on the controller.
    KELTO_MANAGED_CLASS(StubSpawner, Game::SpawnerBase)

public:
    // Element k is the number of objects in wave k, counted from zero. It has no default here and
    // must be assigned before a controller asks for the wave count.
    KELTO_FIELD(public, Ref<Array<int32_t>>, sizes);
    KELTO_FIELD(public, bool, ready);

    void Start() override {}
    // The object's name leads each line, so calls to several spawners under one root can be told
    // apart.
    void Stop() override { Calls().push_back(get_name()->ToUtf8() + " halt"); }
    void Play() override { Calls().push_back(get_name()->ToUtf8() + " begin"); }
    void SelectWave(int32_t wave) override { Calls().push_back(get_name()->ToUtf8() + " wave " + std::to_string(wave)); }
    bool IsFinished() override { return ready; }
    int32_t GetWaveCount() override { return sizes->get_Length(); }
    int32_t GetObjectCount(int32_t wave) override { return sizes[wave]; }
};

namespace
{
// The pause button's texture; taps land in its middle.
constexpr float kPauseButtonX = 60, kPauseButtonY = 60;

class ModeControllerTest : public DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        // Time scale and gravity are global and the controllers change both, so each test starts
        // from normal speed and remembers the gravity it found.
        Time::set_timeScale(1.0f);
        gravity = KeltoEngine::Physics::get_gravity();
        ::RegisterTag(kPlayerTag + 1, "Enemy");
        // The profile sits in the game's static state. The one found there is set aside and a
        // fresh one takes its place, so what a battle writes stays out of the other tests.
        m_Profile = Handle<Game::PlayerProfile>(GameState::Statics().profile.Get());
        GameState::Statics().profile = New<Game::PlayerProfile>();
    }
    void TearDown() override
    {
        // The globals go back before the base fixture is torn down, and this also covers a test
        // that ends paused or with a mode C controller still alive.
        GameState::Statics().profile = m_Profile.Get();
        KeltoEngine::Physics::set_gravity(gravity);
        Time::set_timeScale(1.0f);
        DialogsFixture::TearDown();
    }

    // Sets the fields every mode shares on an inactive controller object.
    template <class C, class Twin, class Screen>
    void Wire(const Ref<C>& c, const std::vector<std::vector<int32_t>>& spawnerWaves)
    {
        // Every text gets its own object named after its role, so a controller writing to the
        // wrong field shows up as a wrong text.
        auto text = [](const char* name) { return MakeText(name); };
        c->waveRemainingText = text("WaveRemaining");
        c->shotsText = text("Shots");
        c->hitsText = text("Hits");
        c->killsText = text("Kills");
        c->accuracyText = text("Accuracy");
        c->aliveText = text("Alive");
        c->waveNumberText = text("WaveNumber");
        c->destroyedText = text("Destroyed");
        c->quotaText = text("Quota");
        c->pausePanelObject = New<GameObject>("Pause"_s);
        // The template keyword is needed because the type of c depends on C; without it the
        // compiler would read the angle bracket as a comparison.
        c->pausePanelObject->template AddComponent<Twin>();
        c->resultPanelObject = New<GameObject>("Result"_s);
        c->resultPanelObject->template AddComponent<Screen>();
        c->buttonTextures = Array<KeltoEngine::GUITexture>::New(1);
        // The rectangle starts at 30 and is 60 wide and high, so its middle is 30 + 60 / 2 = 60 on
        // both axes, the point TapPauseButton touches. Move one and the other must follow.
        c->buttonTextures[0] = MakeTexture("PauseButton", Rect(30, 30, 60, 60));
        c->spawnRoot = New<GameObject>("Spawners"_s);
        // The outer list is one entry per spawner, the inner one that spawner's wave sizes: {{4,
        // 4}, {1, 2, 3}} makes Spawner0 with two waves and Spawner1 with three. The lists may
        // differ in length.
        for (size_t s = 0; s < spawnerWaves.size(); ++s)
        {
            Ref<GameObject> child = New<GameObject>(System::String::New(("Spawner" + std::to_string(s)).c_str()));
            // The controller is handed just the root, so a spawner has to hang below it to take
            // part.
            child->get_transform()->set_parent(c->spawnRoot->get_transform());
            Ref<StubSpawner> spawner = child->AddComponent<StubSpawner>();
            spawner->sizes = Array<int32_t>::New(static_cast<int32_t>(spawnerWaves[s].size()));
            for (size_t k = 0; k < spawnerWaves[s].size(); ++k)
                spawner->sizes[static_cast<int32_t>(k)] = spawnerWaves[s][k];
            // Ready by default, so that a test which doesn't care about readiness isn't held
            // before its first wave.
            spawner->ready = true;
            // Kept so a test can change readiness later. The index equals the spawner's number for
            // the first controller a test makes.
            spawners.push_back(Handle<StubSpawner>(spawner.Get()));
        }
        c->bannerAnchor = New<GameObject>("PanelSpot"_s)->get_transform();
        // Two prefabs make 0 and 1 the valid panel indexes: Panel0 for the opening information,
        // Panel1 for the end of the battle. ShotTexts relies on 2 being the first index out of
        // range.
        c->bannerPrefabs = Array<GameObject>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            // The number in the name lets a test see which prefab the shown banner was made from.
            c->bannerPrefabs[i] = New<GameObject>(System::String::New(("Panel" + std::to_string(i)).c_str()));
            // Hidden like a template, so a banner found active shows that the controller switched
            // its copy on.
            c->bannerPrefabs[i]->SetActive(false);
        }
    }

    // The player-tagged object with the controller, woken and started.
    Ref<BattleControllerModeB> MakeModeB(std::vector<int32_t> waves)
    {
        Ref<GameObject> object = PlayerObject();
        Ref<BattleControllerModeB> c = object->AddComponent<BattleControllerModeB>();
        // The spawner's own size of 1 doesn't set the wave here. Mode B goes by waveSizes: with
        // {2, 3} the first wave has 2 to send although the spawner says 1.
        Wire<BattleControllerModeB, RecordingTwinA, WaveScreenB>(c, {{1}});
        c->waveSizes = Array<int32_t>::New(static_cast<int32_t>(waves.size()));
        for (size_t i = 0; i < waves.size(); ++i)
            c->waveSizes[static_cast<int32_t>(i)] = waves[i];
        // Waking comes last, after every field is set, because the controller's start-up already
        // uses the panels, texts and wave sizes.
        object->SetActive(true);
        // The start-up runs in this frame, so the controller comes back with the first information
        // panel up and no wave begun. Tests that want a running wave call ClosePanel next.
        Frame(kFrame, {object});
        return c;
    }

    Ref<BattleControllerModeC> MakeModeC(const std::vector<std::vector<int32_t>>& spawnerWaves)
    {
        Ref<GameObject> object = PlayerObject();
        Ref<BattleControllerModeC> c = object->AddComponent<BattleControllerModeC>();
        // No waveSizes are set for mode C: the controller works them out from the spawners, so
        // their sizes must be in place before it wakes.
        Wire<BattleControllerModeC, RecordingTwinB, WaveScreenC>(c, spawnerWaves);
        Ref<GameObject> popup = New<GameObject>("ScorePopup"_s);
        // Added before the text mesh, which draws through it.
        popup->AddComponent("MeshRenderer"_s);
        // The template is left active on purpose, so that finding it hidden later shows the
        // controller did it.
        c->scorePopupTemplate = popup->AddComponent<KeltoEngine::TextMesh>();
        object->SetActive(true);
        Frame(kFrame, {object});
        return c;
    }

    Ref<GameObject> PlayerObject()
    {
        Ref<GameObject> object = New<GameObject>("Player"_s);
        SetTag(object, kPlayerTag);
        // Switched off before any component is added, so nothing wakes on a half-wired object. The
        // Make functions switch it on once Wire is done.
        object->SetActive(false);
        // The player goes on before the controller, so it is already on the object when the
        // controller starts.
        object->AddComponent<WavePlayer>();
        return object;
    }

    // One frame with the controller's update.
    void Step(const Ref<Game::BattleControllerBase>& c) { Frame(kFrame, {c->get_gameObject()}); }

    // The player closes the information panel shown now (gone at that
    // frame's end); then the controller's next frame.
    template <class C> void ClosePanel(const Ref<C>& c)
    {
        // The banner must be set. After MakeModeB or MakeModeC it is the opening panel.
        KeltoEngine::Object::Destroy(c->banner);
        Frame(kFrame, {});
        // In this frame the controller finds the banner gone and, if its spawners are ready,
        // starts the first wave. A test that counts calls from that wave must not take them
        // before.
        Step(c);
    }

    template <class C> void TapPauseButton(const Ref<C>& c)
    {
        // A tap takes a press and a release of the same finger, each in a frame of its own with an
        // update in between. The release is what may open the panel, so the recorded calls are
        // complete when this returns.
        TouchFrame({{0, kBegan, kPauseButtonX, kPauseButtonY}});
        c->Update();
        TouchFrame({{0, kEnded, kPauseButtonX, kPauseButtonY}});
        c->Update();
    }

    // Controller frames until the condition holds; false after limit frames.
    template <class Condition>
    bool FramesUntil(const Ref<Game::BattleControllerBase>& c, Condition condition, int limit = 2000)
    {
        // The condition is asked before each step, so one that already holds costs no frame. A
        // condition that counts its own calls therefore ends one above the number of steps taken.
        for (int i = 0; i < limit; ++i)
        {
            if (condition())
                return true;
            Step(c);
        }
        // Asked once more, so a condition met by the very last step still counts.
        return condition();
    }

    static int Count(const std::vector<std::string>& calls, const std::string& line)
    {
        // Lines are compared whole: "Spawner0 wave 0" doesn't match "Spawner0 wave 01", and a line
        // that was not recorded gives 0.
        int n = 0;
        for (const std::string& call : calls)
            n += call == line;
        return n;
    }

    // Filled by Wire and not emptied between controllers, so a test that makes several gets them
    // one after another.
    std::vector<Handle<StubSpawner>> spawners;
    Vector3 gravity;
    Handle<Game::PlayerProfile> m_Profile;
};

TEST_F(ModeControllerTest, ModeBStartsTheFirstWaveOnceThePanelIsClosedAndLaterOnesAfterTheInterval)
{
    Ref<BattleControllerModeB> c = MakeModeB({2, 3});
    // Start: both panels woken and hidden, the first information panel up.
    const std::vector<std::string> start = TakeCalls();
    // Showing the twin with 1 at start-up is the recorded trace of waking it, while the result
    // screen gets 0. Each must come once, or a panel would flash up or be set up twice.
    EXPECT_EQ(Count(start, "twin A show 1"), 1);
    EXPECT_EQ(Count(start, "result show 0"), 1);
    EXPECT_EQ(Count(start, "player input off"), 1);
    ASSERT_TRUE(c->banner);
    EXPECT_TRUE(c->banner->get_activeSelf());
    // This frame would start the wave if the panel did not hold it, because the spawner is ready
    // and no target is alive.
    Step(c);
    EXPECT_EQ(c->waveIndex, 0) << "no wave while the first panel is up";

    ClosePanel(c);
    // waveIndex counts the waves started, while the spawner is told the wave counted from zero.
    // Hence 1 here goes with "Spawner0 wave 0" below.
    EXPECT_EQ(c->waveIndex, 1);
    EXPECT_EQ(c->waveRemaining, 2);
    EXPECT_EQ(Text(c->waveNumberText), "1");
    const std::vector<std::string> first = TakeCalls();
    EXPECT_EQ(Count(first, "Spawner0 wave 0"), 1);
    EXPECT_EQ(Count(first, "Spawner0 begin"), 1);
    EXPECT_EQ(Count(first, "player input on"), 1) << "the battle input given back";
    Step(c);
    EXPECT_EQ(Count(TakeCalls(), "player input on"), 0) << "and only once";

    // The wave sends its two targets; the next waits while one is alive.
    c->OnSpawned(1);
    // Two reports use up the 2 the wave had to send, so from here on the live targets alone hold
    // the next wave back.
    c->OnSpawned(1);
    EXPECT_EQ(Text(c->aliveText), "Targets 2");
    for (int i = 0; i < 300; ++i)
        Step(c);
    EXPECT_EQ(c->waveIndex, 1) << "a target alive holds the next wave";
    // The two live targets leave by different calls, one as a kill and one as destroyed. Together
    // they free the next wave, but the destroyed text counts just the second kind and reads 1.
    c->OnEnemyKilled(c->get_gameObject());
    c->OnTargetDestroyed(c->get_gameObject());
    EXPECT_EQ(Text(c->destroyedText), "1");
    // waveInterval of scaled time: at half speed twice the frames.
    Time::set_timeScale(0.5f);
    int frames = 0;
    // The frame count goes up each time the condition is asked, the first time before any step, so
    // it is one more than the frames that passed. The bounds below leave a frame or two for that.
    ASSERT_TRUE(FramesUntil(c, [&] { return ++frames, c->waveIndex == 2; }));
    // At half speed a frame adds kFrame * 0.5 of scaled time, so this product is the scaled time
    // waited. Were the interval taken in real time, the wave would come in half the frames and
    // fail this lower bound.
    EXPECT_GE(frames * kFrame * 0.5f, c->waveInterval - kFrame);
    EXPECT_LE(frames * kFrame * 0.5f, c->waveInterval + 2 * kFrame);
    EXPECT_EQ(c->waveRemaining, 3);
    EXPECT_EQ(Text(c->waveNumberText), "2");
}

TEST_F(ModeControllerTest, ModeBEndsOnceAtTheQuotaAndShowsTheResultAfterTheDelayInRealTime)
{
    // One wave of 20 leaves room for the 12 targets below without a second wave starting.
    Ref<BattleControllerModeB> c = MakeModeB({20});
    ClosePanel(c);
    TakeCalls();
    // The loop runs two kills past the quota of 10, to show that late kills don't end the battle
    // again.
    for (int kill = 1; kill <= 12; ++kill)
    {
        c->OnSpawned(1);
        c->OnEnemyKilled(c->get_gameObject());
        if (kill == 9)
        {
            // The ninth kill is one short of the quota, so an end here would mean an off-by-one in
            // the count.
            EXPECT_FALSE(c->ending);
        }
    }
    // The text is the quota less the kills, 10 - 12 = -2. Kills after the end still count and the
    // number isn't held at zero.
    EXPECT_EQ(Text(c->quotaText), "-2 / 10");
    const std::vector<std::string> end = TakeCalls();
    EXPECT_EQ(Count(end, "result list 0"), 1) << "the tenth kill ends the battle once";
    EXPECT_EQ(Count(end, "player ended 1"), 1);
    // A won battle pairs result code 1 with a list built as not failed, the "result list 0" above.
    EXPECT_EQ(c->resultCode, 1);
    ASSERT_TRUE(c->banner) << "the end panel";
    // rfind from position 0 tests for a beginning, since the banner is a copy whose name may go on
    // after the prefab's.
    EXPECT_EQ(c->banner->get_name()->ToUtf8().rfind("Panel1", 0), 0u);

    // Time stands still; the result panel still comes resultDelay real
    // seconds after the end.
    Time::set_timeScale(0.0f);
    // Read before waiting, as the real time the delay is measured from.
    const float ended = c->endStartTime;
    // Looks at Calls() without taking the lines, so "result show 1" and what came with it are
    // still there for TakeCalls below.
    ASSERT_TRUE(FramesUntil(c, [&] { return Count(Calls(), "result show 1") > 0; }));
    EXPECT_GT(Time::get_realtimeSinceStartup(), ended + c->resultDelay);
    // The upper bound allows two frames, because the controller can notice the passed delay no
    // sooner than its next update.
    EXPECT_LE(Time::get_realtimeSinceStartup(), ended + c->resultDelay + 2 * kFrame);
    const std::vector<std::string> shown = TakeCalls();
    EXPECT_EQ(Count(shown, "result notices"), 1);
    EXPECT_EQ(Count(shown, "player pause 1"), 1);
    EXPECT_TRUE(c->paused);
    // With the result screen up the controller counts as paused, and an update in that state has
    // to leave player, screens and spawners alone.
    Step(c);
    EXPECT_TRUE(TakeCalls().empty()) << "paused, the controller rests";
}

TEST_F(ModeControllerTest, APauseButtonTapOpensThePausePanelAndResumingRestartsTime)
{
    Ref<BattleControllerModeC> c = MakeModeC({{1}});
    // The opening panel is closed first, so the tap meets a running wave.
    ClosePanel(c);
    TakeCalls();
    TapPauseButton(c);
    std::vector<std::string> calls = TakeCalls();
    EXPECT_EQ(Count(calls, "sound 0"), 1);
    EXPECT_EQ(Count(calls, "twin B show 1"), 1);
    EXPECT_EQ(Count(calls, "player pause 1"), 1);
    EXPECT_TRUE(c->paused);
    // An exact comparison works because the scale is assigned, not computed.
    EXPECT_EQ(Time::get_timeScale(), 0.0f);

    // Called directly, in place of the resume button on the recorded twin panel. Time scale, the
    // player's pause and the controller's own flag must all come back together, or the battle
    // would stay partly halted.
    c->ShowPausePanel(false);
    calls = TakeCalls();
    EXPECT_EQ(Count(calls, "twin B show 0"), 1);
    EXPECT_EQ(Count(calls, "player pause 0"), 1);
    EXPECT_EQ(Count(calls, "player quality"), 1) << "the caps are looked at again";
    EXPECT_FALSE(c->paused);
    EXPECT_EQ(Time::get_timeScale(), 1.0f);
}

// The player's pause key comes in through the base's key hook: down opens
// the mode's pause panel once; a key up, or the key while halted, does not.
TEST_F(ModeControllerTest, ThePauseKeyOpensEachModesPausePanelOnceWhilePlayRuns)
{
    const struct
    {
        // The mode is the trace label and also picks which controller is made. The other string is
        // the line that mode's own pause panel records.
        const char* mode;
        const char* shown;
    } modes[] = {{"B", "twin A show 1"}, {"C", "twin B show 1"}};
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.mode);
        // Held by the base type, since OnMenuKey and ShowPausePanel are reached through it for
        // both modes.
        Ref<Game::BattleControllerBase> c;
        if (std::string(m.mode) == "B")
            c = MakeModeB({2});
        else
            c = MakeModeC({{1}});
        // The opening panel is left up here: the key must work before the first wave too.
        TakeCalls();
        c->OnMenuKey(false);
        EXPECT_TRUE(TakeCalls().empty()) << "a key up changes nothing";
        c->OnMenuKey(true);
        std::vector<std::string> calls = TakeCalls();
        EXPECT_EQ(Count(calls, m.shown), 1);
        EXPECT_EQ(Count(calls, "player pause 1"), 1);
        EXPECT_TRUE(c->paused);
        c->OnMenuKey(true);
        EXPECT_TRUE(TakeCalls().empty()) << "halted already";
        // Resuming puts the time scale back to 1, so the next mode in the loop doesn't start with
        // time stopped.
        c->ShowPausePanel(false);
        TakeCalls();
        // Destroying waits for the end of a frame, so the empty frame after it is needed. Without
        // it the next round would begin with two player-tagged objects.
        KeltoEngine::Object::Destroy(c->get_gameObject());
        Frame(kFrame, {});
    }
}

TEST_F(ModeControllerTest, QualityCapsFollowTheModeAndLevelAndRepeatOnlyTheRefresh)
{
    struct Case
    {
        // Picks the mode under test. In the table below, -1 for markGroups means that the mode
        // leaves that cap alone.
        bool modeC;
        int32_t level, debris, impacts, markGroups, sounds;
    };
    const Case cases[] = {
        {false, 0, 2, 2, -1, 2}, {false, 1, 3, 3, -1, 4}, {false, 2, 5, 5, -1, 8},
        {true, 0, 2, 2, 5, 2},   {true, 1, 3, 3, 10, 4},  {true, 2, 5, 5, 20, 8},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.modeC ? "mode C" : "mode B") + " level " + std::to_string(test.level));
        // Set before the controller is made, because the start-up reads the level when it sets the
        // caps.
        GameState::Statics().settings[3] = test.level;
        // 99 is a mark no level uses. Mode B must leave it standing, while mode C must replace it
        // with 5, 10 or 20.
        Game::MarkGroupCapList::SetCapacity(99);
        Ref<Game::BattleControllerBase> c;
        if (test.modeC)
            c = MakeModeC({{1}});
        else
            c = MakeModeB({1});
        EXPECT_EQ(Game::DebrisCapList::Statics().instance->capacity, test.debris);
        EXPECT_EQ(Game::ImpactCapList::Statics().instance->capacity, test.impacts);
        // A negative entry turns into the expectation that 99 is still there, so one line checks
        // both modes.
        EXPECT_EQ(Game::MarkGroupCapList::Statics().instance->capacity, test.markGroups < 0 ? 99 : test.markGroups);
        EXPECT_EQ(Game::SoundManager::Statics().instance->maxSources, test.sounds);

        // The same level again: no capacity set, the player refreshed.
        Game::DebrisCapList::SetCapacity(7);
        // The debris cap now holds 7, which no level gives. If the repeated call set the caps
        // again, 7 would turn back into 2, 3 or 5.
        TakeCalls();
        // The cast goes to the mode's own class, whose SetupCaps is the one under test.
        if (test.modeC)
            As<BattleControllerModeC>(c)->SetupCaps();
        else
            As<BattleControllerModeB>(c)->SetupCaps();
        EXPECT_EQ(Game::DebrisCapList::Statics().instance->capacity, 7);
        // The whole list is compared, so one refresh and nothing else may have been recorded.
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{"player quality"});
        KeltoEngine::Object::Destroy(c->get_gameObject());
        Frame(kFrame, {});
    }
}

TEST_F(ModeControllerTest, ShotTextsCountHitsAndMissesAndDropTheAccuracyRemainder)
{
    Ref<BattleControllerModeB> c = MakeModeB({1});
    // A miss between two hits keeps the hit total (2) apart from the current streak (1).
    const bool hits[] = {true, false, true};
    for (bool hit : hits)
    {
        // A shot is reported twice, when fired and when its outcome is known. The first moves the
        // shot count, the second the hits and the streak.
        c->OnShotFired();
        c->OnShotResult(hit);
    }
    EXPECT_EQ(Text(c->shotsText), "Shots 3");
    EXPECT_EQ(Text(c->hitsText), "Hits 2");
    // 2 hits of 3 shots are 66.67 percent. The rest is cut off, where rounding would give 67.
    EXPECT_EQ(Text(c->accuracyText), "Accuracy 66%");
    // The streak goes 1, 0, 1 over the three shots.
    EXPECT_EQ(c->stats->hitStreak, 1) << "the miss broke the streak";

    // A panel index past the prefabs changes nothing.
    Ref<GameObject> shown = c->banner;
    TakeCalls();
    // With two prefabs the last valid index is 1. The banner must stay the very same object, not
    // be replaced by an equal copy.
    c->ShowPanel(2);
    EXPECT_TRUE(c->banner == shown);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(ModeControllerTest, ModeCLowersGravityForTheBattleAndRestoresItWhenTheSceneGoes)
{
    // Set before the controller is made, which reads it at start-up. The odd values, with a z
    // part, differ from mode C's own gravity, so a restore to some fixed default would fail.
    KeltoEngine::Physics::set_gravity(Vector3(0, -9.5f, 0.5f));
    Ref<BattleControllerModeC> c = MakeModeC({{1}});
    EXPECT_EQ(KeltoEngine::Physics::get_gravity(), Vector3(0, -3, 0));
    EXPECT_FALSE(c->scorePopupTemplate->get_gameObject()->get_activeSelf());
    // No call asks for the restore: it has to come from the controller's own destruction at the
    // end of the next frame.
    KeltoEngine::Object::Destroy(c->get_gameObject());
    Frame(kFrame, {});
    EXPECT_EQ(KeltoEngine::Physics::get_gravity(), Vector3(0, -9.5f, 0.5f));
}

TEST_F(ModeControllerTest, ModeCSumsItsSpawnersWavesAndWaitsForEveryOneToBeReady)
{
    Ref<BattleControllerModeC> c = MakeModeC({{4, 4}, {1, 2, 3}});
    ASSERT_EQ(c->waveSizes->get_Length(), 3);
    // Wave by wave the sums are 4 + 1 = 5 and 4 + 2 = 6. Spawner0 has no third wave and adds
    // nothing to it, which leaves 3. The longest spawner sets the number of waves.
    EXPECT_EQ(c->waveSizes[0], 5);
    EXPECT_EQ(c->waveSizes[1], 6);
    EXPECT_EQ(c->waveSizes[2], 3);

    // Changed before the panel closes, because ClosePanel already runs a controller frame that
    // could start the wave.
    spawners[1].Get()->ready = false;
    ClosePanel(c);
    Step(c);
    EXPECT_EQ(c->waveIndex, 0) << "a spawner not ready holds the wave, no target alive";
    // Spawner0 is ready itself but must wait for the other, so that a wave starts on all spawners
    // together.
    EXPECT_EQ(Count(TakeCalls(), "Spawner0 begin"), 0);
    spawners[1].Get()->ready = true;
    // One frame is enough once all are ready: the first wave has no interval to wait for.
    Step(c);
    EXPECT_EQ(c->waveIndex, 1);
    EXPECT_EQ(c->waveRemaining, 5);
}

TEST_F(ModeControllerTest, ModeCRepeatsItsLastWaveWithRisingNumbers)
{
    // A plan of a single wave makes the first wave the last one too, so every later round is a
    // repeat.
    Ref<BattleControllerModeC> c = MakeModeC({{1}});
    ClosePanel(c);
    EXPECT_EQ(Text(c->waveNumberText), "1");
    for (int round = 2; round <= 4; ++round)
    {
        SCOPED_TRACE(round);
        // Sending the one target brings waveRemaining from 1 to 0. The wait below takes a value
        // other than 0 as the sign that a new wave was filled.
        c->OnSpawned(1);
        // With the target gone none is alive, and the interval to the next wave can run.
        c->OnTargetDestroyed(c->get_gameObject());
        TakeCalls();
        ASSERT_TRUE(FramesUntil(c, [&] { return c->waveRemaining != 0; }));
        EXPECT_EQ(Text(c->waveNumberText), std::to_string(round));
        // The index stays on the last wave while the shown number goes on to 2, 3 and 4. The two
        // must stay separate, since an index that kept rising would run past the wave sizes.
        EXPECT_EQ(c->waveIndex, 1);
        const std::vector<std::string> calls = TakeCalls();
        EXPECT_EQ(Count(calls, "Spawner0 wave 0"), 1);
        EXPECT_EQ(Count(calls, "Spawner0 begin"), 1);
    }
}

TEST_F(ModeControllerTest, ModeCScorePopupsAddTheirPointsAndFloatAtTheTarget)
{
    Ref<BattleControllerModeC> c = MakeModeC({{1}});
    Ref<GameObject> target = New<GameObject>("Target"_s);
    target->get_transform()->set_position(Vector3(1, 2, 3));
    // Three popups for one target show that the points add up and that a target isn't counted just
    // once.
    for (int i = 0; i < 3; ++i)
        c->ShowScorePopup(target);
    // Three popups of 100 points each.
    EXPECT_EQ(c->score, 300);
    // The copy's name carries "(Clone)", which keeps the lookup from returning the template, named
    // plain "ScorePopup".
    Ref<GameObject> popup = GameObject::Find("ScorePopup(Clone)"_s);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->get_transform()->get_position(), Vector3(1, 2, 3));
    EXPECT_TRUE(popup->get_activeSelf()) << "the template is hidden, its popups are not";
}
} // namespace
} // namespace DialogsTest

KELTO_REGISTER_CLASS(DialogsTest::WavePlayer, "Assembly-CSharp", "Game.Tests", "WavePlayer") {}
KELTO_REGISTER_CLASS(DialogsTest::WaveScreenB, "Assembly-CSharp", "Game.Tests", "WaveScreenB") {}
KELTO_REGISTER_CLASS(DialogsTest::WaveScreenC, "Assembly-CSharp", "Game.Tests", "WaveScreenC") {}
KELTO_REGISTER_CLASS(DialogsTest::StubSpawner, "Assembly-CSharp", "Game.Tests", "StubSpawner") {}
