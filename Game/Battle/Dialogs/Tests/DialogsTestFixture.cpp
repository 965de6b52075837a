/*
 * Sets up and takes down the world in which the battle dialogs are tested, and builds the panels
 * and player they need. The Recording classes override methods of the game's classes to write a
 * line of text instead of acting, so a test drives a dialog and then compares the lines. SetUp
 * replaces shared statics, the save file path and the audio output, and TearDown puts them back,
 * so the two must be changed together. Sound is mixed into memory, where a test can measure it
 * with Mix and Rms.
 */
#include "Game/Battle/Dialogs/Tests/DialogsTestFixture.h"

#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Battle/PausePanel.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/Effects/Audio/SoundManager.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Audio/AudioListener.h"
#include "ScriptingApi/Audio/Testing/AudioScriptTesting.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include "Runtime/Audio/AudioClassList.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/AudioBindings/AudioBindings.h"
#include "Runtime/Scripting/AudioBindings/AudioModule.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace
{
// Takes the place of the engine's call, so a link pressed in a test is noted and not opened; a
// null address is noted as "<null>".
void OpenURLCall(System::String* url) { DialogsTest::OpenedUrls().push_back(url ? url->ToUtf8() : "<null>"); }
} // namespace

namespace SceneBehavioursTest
{
// Registers the native audio classes, which PlayMusicTone needs to produce a clip by its class id.
void MoreSceneClasses() { RegisterAudioClasses(); }

void MoreSceneSetUp()
{
    RegisterAudioInternalCalls();
    InstallAudioModule();
    // Binds the script method of this signature to the recorder above; the text has to match the
    // managed name and parameter type exactly.
    Aotrun::AddInternalCall("KeltoEngine.Application::OpenURL(System.String)", &OpenURLCall);
}
} // namespace SceneBehavioursTest

namespace DialogsTest
{
using Game::GameState;
using Game::OptionsPanel;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;

// One list for all recorders, so the order of calls across different objects can be checked. As a
// function's static it is built on first use and outlives a test, which is why SetUp empties it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Swapping empties the shared list while handing over its lines, so the next check sees only what
// was called since.
std::vector<std::string> TakeCalls()
{
    std::vector<std::string> calls;
    calls.swap(Calls());
    return calls;
}

// These overrides do not call their base, so no battle logic runs. A bool is written as a number:
// Continue(true) gives "continue 1".
void RecordingPlayer::AddWeaponSound(int32_t soundIndex) { Calls().push_back("sound " + std::to_string(soundIndex)); }
void RecordingController::ShowPausePanel(bool show) { Calls().push_back("pause panel " + std::to_string(show)); }
void RecordingController::GiveUp() { Calls().push_back("give up"); }
void RecordingController::Continue(bool paid) { Calls().push_back("continue " + std::to_string(paid)); }
void RecordingController::Defeat() { Calls().push_back("defeat"); }
void RecordingController::SetPaused(bool pause) { Calls().push_back("set paused " + std::to_string(pause)); }
// The co_return makes this a coroutine without any wait: it notes its line when its body runs and
// is then finished.
Enumerator RecordingController::FinishBattle(bool failed)
{
    Calls().push_back("finish battle " + std::to_string(failed));
    co_return;
}

// Fixed decimals give stable text to compare: 12.5 of 100 becomes "range 12.50 of 100.00".
void RecordingGauge::SetLevel(float level, float max)
{
    char text[64];
    std::snprintf(text, sizeof(text), "range %.2f of %.2f", level, max);
    Calls().push_back(text);
}

// Three decimals here, so 0.5 becomes "value 0.500".
void RecordingGauge::SetValue(float level)
{
    char text[32];
    std::snprintf(text, sizeof(text), "value %.3f", level);
    Calls().push_back(text);
}

// Kept apart from Calls: this holds what the debug page draws, buttons and labels in drawing
// order.
std::vector<std::string>& Drawn()
{
    static std::vector<std::string> s_Drawn;
    return s_Drawn;
}

// The start of the text of the button to press next; empty means no press.
std::string& Click()
{
    static std::string s_Click;
    return s_Click;
}

// Answers true for the first button whose text starts with Click: with Click "Speed", a button
// "Speed 2" is pressed. The text is noted either way and must not be null.
bool RecordingOptionsPanel::DebugButton(Ref<System::String> text)
{
    const std::string shown = text->ToUtf8();
    Drawn().push_back(shown);
    // The empty check is needed because an empty prefix matches any text, which would press the
    // first button drawn.
    if (Click().empty() || shown.rfind(Click(), 0) != 0)
        return false;
    // Used up by the press, so later buttons and later frames are not pressed too.
    Click().clear();
    return true;
}

// The prefix tells labels from buttons, which share the list.
void RecordingOptionsPanel::DebugLabel(Ref<System::String> text) { Drawn().push_back("label " + text->ToUtf8()); }

std::vector<std::string>& OpenedUrls()
{
    static std::vector<std::string> s_Urls;
    return s_Urls;
}

// Each of the recorders below starts its lines with words of its own, since they write to the same
// list.
void RecordingResultScreen::PlaySound(int32_t index) { Calls().push_back("result sound " + std::to_string(index)); }
void RecordingResultScreen::ShowScreen(bool visible, bool banner)
{
    Calls().push_back("result screen " + std::to_string(visible) + " " + std::to_string(banner));
}
void RecordingLinkMenu::PlaySound(int32_t index) { Calls().push_back("link menu sound " + std::to_string(index)); }
void RecordingLinkMenu::SetVisible(bool visible) { Calls().push_back("link menu show " + std::to_string(visible)); }

void RecordingTitleMenu::PlaySound(int32_t index) { Calls().push_back("title sound " + std::to_string(index)); }
void RecordingTitleMenu::SetPanelOpen(bool open) { Calls().push_back("title panel open " + std::to_string(open)); }
void RecordingTwinA::Show(bool visible) { Calls().push_back("twin A show " + std::to_string(visible)); }
void RecordingTwinB::Show(bool visible) { Calls().push_back("twin B show " + std::to_string(visible)); }

namespace
{
// The engine adds these by class name once it has met them by type.
template<class T>
void MakeKnownByName()
{
    Ref<GameObject> known = New<GameObject>("Known"_s);
    // Inactive before the component is added, so T does not wake and run its start-up work.
    known->SetActive(false);
    known->AddComponent<T>();
    KeltoEngine::Object::DestroyImmediate(known);
}
} // namespace

// Saves each shared value before replacing it. The base goes first, because the steps after it
// create objects and need a running engine.
void DialogsFixture::SetUp()
{
    SceneBehavioursTest::SetUp();
    Calls().clear();
    Drawn().clear();
    Click().clear();
    OpenedUrls().clear();
    SetScreen(960, 640);
    // This engine may run without tag registries: the tags made for the test.
    m_OwnTags = StringToTag("Untagged") == -1;
    // Registries found already in place are left alone; m_OwnTags makes TearDown destroy only
    // those created here.
    if (m_OwnTags)
    {
        CreateTagAndLayerRegistries();
        RegisterTag(0, "Untagged");
        RegisterTag(5, "MainCamera");
    }
    // Outside the branch, since the player tag is needed whoever made the registries.
    RegisterTag(kPlayerTag, "Player");
    MakeKnownByName<Game::SoundManager>();
    MakeKnownByName<Game::BannerAdController>();
    // Comes after MakeKnownByName, so whatever that left in the static is gone before the test
    // begins.
    Game::SoundManager::Statics().instance = nullptr;
    // Memory output needs no sound device and produces samples only when Mix asks for them.
    m_Audio = StartAudioScriptManager(AudioKit::OutputType::Memory);

    GameState::StaticFields& state = GameState::Statics();
    // Handles, not plain pointers, keep the replaced managed objects referenced while no static
    // points to them.
    m_Settings = Handle<Array<int32_t>>(state.settings.Get());
    state.settings = Array<int32_t>::New({0, 50, 100, 1, 1, 80, 50, 1});
    m_Navigator = Handle<Game::GridNavigator>(state.navigator.Get());
    m_KeyInput = Handle<Game::KeyInputController>(state.keyInput.Get());
    m_NavigatorEnabled = state.navigatorEnabled;
    m_KeyInputEnabled = state.keyInputEnabled;
    // Key navigation is off unless a test calls UseNavigator.
    state.navigatorEnabled = false;
    state.keyInputEnabled = false;
    m_Ads = state.adsEnabled;
    state.adsEnabled = false;
    // Pointers let one loop save all four. TearDown must list them in the same order, since
    // m_Toggles goes by position.
    bool* toggles[] = {&state.debugToggleA, &state.debugToggleB, &state.debugToggleC, &state.debugToggleE};
    for (int i = 0; i < 4; ++i)
        m_Toggles[i] = *toggles[i];

    Game::ScreenScale::StaticFields& scale = Game::ScreenScale::Statics();
    m_Scale = scale.scaleX;
    m_OffsetX = scale.offsetX;
    // With scale 1 and offset 0 the rectangles of the built panels hold in screen pixels as
    // written.
    scale.scaleX = 1;
    scale.offsetX = 0;

    // The process id keeps test programs running side by side out of each other's folder; a
    // leftover from an earlier process with the same id is removed first.
    m_Folder = ::testing::TempDir() + "kelto-dialogs-" + std::to_string(getpid());
    std::filesystem::remove_all(m_Folder);
    std::filesystem::create_directories(m_Folder);
    m_FilePath = Handle<System::String>(Game::SaveStore::Statics().filePath.Get());
    // From here on the save store uses the test's folder and leaves the former file alone.
    Game::SaveStore::Statics().filePath = System::String::New(m_Folder + "/gamesave.sav");
}

// Undoes SetUp. The statics go back first, then the save path, then sound, then the scene with its
// objects, and the tags last.
void DialogsFixture::TearDown()
{
    // The engine log is printed only for a failed test, to keep passing runs quiet.
    if (HasFailure())
        std::printf("%s\n", Log().Text().c_str());
    GameState::StaticFields& state = GameState::Statics();
    state.settings = m_Settings.Get();
    state.navigator = m_Navigator.Get();
    state.keyInput = m_KeyInput.Get();
    state.navigatorEnabled = m_NavigatorEnabled;
    state.keyInputEnabled = m_KeyInputEnabled;
    state.adsEnabled = m_Ads;
    // Has no saved value: it is simply switched off for the next test.
    Game::BannerAdController::Statics().adsEnabled = false;
    bool* toggles[] = {&state.debugToggleA, &state.debugToggleB, &state.debugToggleC, &state.debugToggleE};
    for (int i = 0; i < 4; ++i)
        *toggles[i] = m_Toggles[i];
    Game::ScreenScale::Statics().scaleX = m_Scale;
    Game::ScreenScale::Statics().offsetX = m_OffsetX;
    // Must come before the path is restored, so that the removal concerns the test's store and not
    // the former file.
    Game::SaveStore::Remove("settings"_s);
    Game::SaveStore::Statics().filePath = m_FilePath.Get();
    std::filesystem::remove_all(m_Folder);
    // The listener's pause is global and would silence the next test if a dialog left it on.
    KeltoEngine::AudioListener::set_pause(false);
    // The manager first: the test's objects, which the base destroys, include it.
    StopAudioScriptManager(m_Audio);
    m_Audio = nullptr;
    AudioKit::SetDefaultOutput(AudioKit::OutputType::AutoDetect, nullptr);
    SceneBehavioursTest::TearDown();
    // Cleared once more after the base has destroyed the objects, so the next test does not meet
    // this test's manager.
    Game::SoundManager::Statics().instance = nullptr;
    // After the objects that carry these tags are gone.
    if (m_OwnTags)
        DestroyTagAndLayerRegistries();
}

// Returns the panel still inactive, so a test can adjust settings or fields before it activates
// the object and wakes it. With recording set, the debug page's buttons and labels go through the
// recorder.
Ref<OptionsPanel> DialogsFixture::MakeOptionsPanel(bool recording)
{
    using namespace Layout;
    auto Child = [](const Ref<GameObject>& parent, const char* name, Rect inset) {
        Ref<GUITexture> texture = MakeTexture(name, inset);
        texture->get_transform()->set_parent(parent->get_transform());
        return texture;
    };
    Ref<GameObject> root = New<GameObject>("Options"_s);
    root->SetActive(false);
    // The cast gives both branches of the conditional the same type.
    Ref<OptionsPanel> panel = recording ? Ref<OptionsPanel>(root->AddComponent<RecordingOptionsPanel>())
                                        : root->AddComponent<OptionsPanel>();
    Ref<GameObject> page0 = New<GameObject>("Page0"_s), page1 = New<GameObject>("Page1"_s);
    page0->get_transform()->set_parent(root->get_transform());
    page1->get_transform()->set_parent(root->get_transform());
    panel->page0Root = page0;
    panel->page1Root = page1;

    // Slots 0 and 1 are the tabs, 2 and 3 Cancel and OK; the latter sit in another row, at columns
    // 3 and 4.
    panel->menuButtonTextures[0] = Child(root, "Tab0", Rect(ButtonX(0), kTabY, 120, 50));
    panel->menuButtonTextures[1] = Child(root, "Tab1", Rect(ButtonX(1), kTabY, 120, 50));
    panel->menuButtonTextures[2] = Child(root, "Cancel", Rect(ButtonX(3), kMenuY, 120, 50));
    panel->menuButtonTextures[3] = Child(root, "OK", Rect(ButtonX(4), kMenuY, 120, 50));
    panel->optionButtonTextures[0] = Child(page0, "Set0", Rect(ButtonX(0), kOptionSetY, 120, 50));
    panel->optionButtonTextures[1] = Child(page0, "Set1", Rect(ButtonX(1), kOptionSetY, 120, 50));
    // The four fill slots 2 to 5, behind the two set buttons: k = 0 goes to slot 2 and k = 3 to
    // slot 5.
    for (int k = 0; k < 4; ++k)
        panel->optionButtonTextures[k + 2] =
            Child(page0, ("FourWay" + std::to_string(k)).c_str(), Rect(ButtonX(k), kFourWayY, 120, 50));
    // Both pictures have the same rectangle, so a test has to tell them apart by object and not by
    // place.
    panel->optionSet0Element = Child(page0, "Set0Picture", Rect(800, kOptionSetY, 60, 50));
    panel->optionSet1Element = Child(page0, "Set1Picture", Rect(800, kOptionSetY, 60, 50));
    // Track and knob start at the same left edge, 474, so the knob begins at the low end.
    panel->controlSliderBars[0] = Child(page0, "ControlTrack", Rect(474, kControlTrackY, kTrackWidth, 40));
    panel->controlSliderKnobs[0] = Child(page0, "ControlKnob", Rect(474, kControlTrackY, kKnobWidth, 40));
    // Index 0 is effects and 1 is music, for bars and knobs alike.
    panel->volumeSliderBars[0] = Child(page1, "EffectsTrack", Rect(474, kEffectsTrackY, kTrackWidth, 40));
    panel->volumeSliderKnobs[0] = Child(page1, "EffectsKnob", Rect(474, kEffectsTrackY, kKnobWidth, 40));
    panel->volumeSliderBars[1] = Child(page1, "MusicTrack", Rect(474, kMusicTrackY, kTrackWidth, 40));
    panel->volumeSliderKnobs[1] = Child(page1, "MusicKnob", Rect(474, kMusicTrackY, kKnobWidth, 40));
    panel->qualityButtonTextures[0] = Child(page1, "Quality1", Rect(ButtonX(0), kQualityY, 120, 50));
    panel->qualityButtonTextures[1] = Child(page1, "Quality2", Rect(ButtonX(1), kQualityY, 120, 50));
    panel->pageTitleTexture = Child(root, "Title", Rect(400, 600, 160, 30));
    // Two separate textures, so the shown title can be recognised by which object it is.
    panel->pageTitleImages[0] = New<KeltoEngine::Texture2D>(2, 2);
    panel->pageTitleImages[1] = New<KeltoEngine::Texture2D>(2, 2);
    panel->debugGuiBehaviour = Child(root, "DebugGui", Rect(0, 0, 1, 1));
    // Not children of the panel, so switching the panel's object on or off does not reach them.
    panel->debugObjectA = New<GameObject>("DebugA"_s);
    panel->debugObjectB = New<GameObject>("DebugB"_s);
    return panel;
}

// Unlike MakeOptionsPanel, this one returns an active panel. Its battle object carries a
// RecordingController, so what the pause panel asks of the battle shows up in Calls. The options
// panel must not be null.
Ref<Game::PausePanel> DialogsFixture::MakePausePanel(const Ref<OptionsPanel>& options)
{
    using namespace Layout;
    Ref<GameObject> root = New<GameObject>("Pause"_s);
    root->SetActive(false);
    Ref<Game::PausePanel> pause = root->AddComponent<Game::PausePanel>();
    auto Button = [&](const char* name, float y) {
        // On the 960 pixel wide screen, x 380 centres a width of 200: (960 - 200) / 2 = 380.
        Ref<GUITexture> texture = MakeTexture(name, Rect(380, y, 200, 60));
        texture->get_transform()->set_parent(root->get_transform());
        return texture;
    };
    pause->resumeButtonTexture = Button("Resume", kResumeY);
    pause->optionsButtonTexture = Button("Options", kOptionsY);
    pause->giveUpButtonTexture = Button("GiveUp", kGiveUpY);
    pause->battleObject = New<GameObject>("Battle"_s);
    pause->battleObject->AddComponent<RecordingController>();
    pause->optionsPanelObject = options->get_gameObject();
    // Activated last, so the panel wakes with all its references set.
    root->SetActive(true);
    return pause;
}

// Tagged as the player before the component is added, so a search by tag can find it.
Ref<Game::PlayerController> DialogsFixture::MakePlayer()
{
    Ref<GameObject> player = New<GameObject>("Player"_s);
    SetTag(player, kPlayerTag);
    return player->AddComponent<RecordingPlayer>();
}

// Call it before waking a panel that should use the keys. Each call makes a new navigator;
// TearDown restores the former one and the flag.
Ref<Game::GridNavigator> DialogsFixture::UseNavigator()
{
    GameState::StaticFields& state = GameState::Statics();
    state.navigatorEnabled = true;
    state.navigator = New<Game::GridNavigator>();
    return state.navigator;
}

void DialogsFixture::SetTag(const Ref<GameObject>& object, int32_t tag)
{
    // Goes to the native object behind the managed one and sets the tag by number; the object must
    // not be destroyed.
    static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()))->SetTag(tag);
}

// Advances the output by the given number of frames and returns one channel. A second call
// continues where the first ended.
std::vector<float> DialogsFixture::Mix(unsigned frames)
{
    // The manager's update comes first, so changes made by scripts since the last mix are heard in
    // this one.
    m_Audio->Update();
    // Two interleaved channels: 4410 frames need 8820 floats.
    std::vector<float> buffer(size_t(frames) * 2);
    EXPECT_EQ(m_Audio->GetKitSystem()->mixToMemory(buffer.data(), frames), AudioKit::Result::Ok);
    return AudioKitTest::Side(buffer, 0);
}

// Plays a steady tone as music, so that a test can read volume changes from the mix. At 441 Hz and
// 44100 samples a second one cycle is 100 samples, so a window of whole hundreds holds whole
// cycles.
void DialogsFixture::PlayMusicTone()
{
    auto* clip = static_cast<::AudioClip*>(Object::Produce(::AudioClip::kClassID, 0, kMemBaseObject, kRegisterNow));
    clip->ResetToDefaults();
    clip->SetData(AudioKitTest::MakeWav(AudioKitTest::Sine(441.0, 1.0, 44100, 1, 0.5f), 1, 44100), 20, 2, 0);
    // Without 3D the level does not depend on the distance to a listener.
    clip->Set3D(false);
    // Data and settings have to be in the clip before it is awoken, and it is wrapped for scripts
    // after that.
    clip->AwakeAfterLoad(kAwakePlain);
    Ref<KeltoEngine::AudioClip> managed = Wrap<KeltoEngine::AudioClip>(clip);
    Game::SoundManager::PlayMusic(managed, true, 0, 1.0f);
}

std::string DialogsFixture::StoredSettings()
{
    Ref<System::String> text = Game::SaveStore::GetString("settings"_s);
    return text ? text->ToUtf8() : "<none>";
}

bool DialogsFixture::SaveFileWritten() const { return std::filesystem::exists(m_Folder + "/gamesave.sav"); }

// Root of the mean square over samples begin up to, but not including, end, which should lie
// within the vector. For 0.5 and -0.5 the squares add up to 0.5, the mean is 0.25 and the result
// 0.5. An empty range gives 0 and avoids a division by zero.
double Rms(const std::vector<float>& samples, size_t begin, size_t end)
{
    double sum = 0;
    for (size_t i = begin; i < end && i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return end > begin ? std::sqrt(sum / double(end - begin)) : 0.0;
}
} // namespace DialogsTest

// The test classes get managed names in the namespace "Tests", apart from the game's own, so they
// can be added to objects as components. The empty bodies list no members for registration.
KELTO_REGISTER_CLASS(DialogsTest::RecordingPlayer, "Assembly-CSharp", "Tests", "RecordingPlayer") {}
KELTO_REGISTER_CLASS(DialogsTest::RecordingController, "Assembly-CSharp", "Tests", "RecordingController") {}
KELTO_REGISTER_CLASS(DialogsTest::RecordingTitleMenu, "Assembly-CSharp", "Tests", "RecordingTitleMenu") {}
KELTO_REGISTER_CLASS(DialogsTest::RecordingTwinA, "Assembly-CSharp", "Tests", "RecordingTwinA") {}
KELTO_REGISTER_CLASS(DialogsTest::RecordingOptionsPanel, "Assembly-CSharp", "Tests", "RecordingOptionsPanel") {}
KELTO_REGISTER_CLASS(DialogsTest::RecordingResultScreen, "Assembly-CSharp", "Tests", "RecordingResultScreen") {}
KELTO_REGISTER_CLASS(DialogsTest::RecordingLinkMenu, "Assembly-CSharp", "Tests", "RecordingLinkMenu") {}
KELTO_REGISTER_CLASS(DialogsTest::PricedProfile, "Assembly-CSharp", "Tests", "PricedProfile") {}
KELTO_REGISTER_CLASS(DialogsTest::RecordingGauge, "Assembly-CSharp", "Tests", "RecordingGauge") {}
KELTO_REGISTER_CLASS(DialogsTest::RecordingTwinB, "Assembly-CSharp", "Tests", "RecordingTwinB") {}
