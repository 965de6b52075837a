/*
 * Builds a result screen and its unlock notice from bare GUI objects and drives both by hand with
 * touches, keys and elapsed time. The battle controller, player, side panel and prompt are doubles
 * that write their calls as text into one shared list, which a test empties and compares. SetUp
 * prepares tags, a player and global game settings before anything is built, and TearDown puts the
 * settings back. A test calls StartScreen first, since the touch and key helpers use the screen
 * and notice it leaves behind.
 */
#include "Game/Battle/Dialogs/Tests/ResultScreenFixture.h"

#include "Game/Data/GameData.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace ResultTest
{
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;

namespace
{
// SetUp registers this number as "Player" and MakePlayer puts the same number on its object, so
// the two uses must agree.
constexpr int32_t kPlayerTagNumber = 20;

template<class T>
void MakeKnownByName()
{
    // The object is switched off before the component is added, so T does not wake, and it is
    // destroyed at once so that no instance is left for Banners() to count.
    Ref<GameObject> known = New<GameObject>("Known"_s);
    known->SetActive(false);
    known->AddComponent<T>();
    KeltoEngine::Object::DestroyImmediate(known);
}
} // namespace

std::vector<std::string>& Calls()
{
    // The list outlives a single test, which is why SetUp clears it.
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

std::vector<std::string> TakeCalls()
{
    // Swapping with an empty vector hands over the log and empties the shared list in one step, so
    // the next call returns only what was logged since.
    std::vector<std::string> calls;
    calls.swap(Calls());
    return calls;
}

// Booleans go through std::to_string and so appear as digits: ShowPanel(true) logs "side panel 1".
void ResultBattleController::RestoreTimeScale() { Calls().push_back("restore time scale"); }
void ResultPlayer::AddWeaponSound(int32_t index) { Calls().push_back("sound " + std::to_string(index)); }
void ResultSidePanel::ShowPanel(bool visible) { Calls().push_back("side panel " + std::to_string(visible)); }
void ResultPromptPanel::Open(Ref<GameObject> ownerObject, int32_t mode)
{
    // Logged before the owner is hidden, so calls made by ShowScreen follow this entry in the
    // list.
    Calls().push_back("prompt open " + std::to_string(mode));
    // As the prompt does: the owner's screen hides, its banner kept.
    ownerObject->GetComponent<Game::ResultScreen>()->ShowScreen(false, true);
}
void ResultPromptPanel::Show(bool visible) { Calls().push_back("prompt show " + std::to_string(visible)); }

void ResultScreenTest::SetUp()
{
    SelectScreenTest::SetUp();
    Calls().clear();
    // A lookup of -1 is taken to mean that no tag registries exist yet. The fixture then creates
    // them and remembers it, so that TearDown destroys only registries made here.
    m_OwnTags = StringToTag("Untagged") == -1;
    if (m_OwnTags)
    {
        CreateTagAndLayerRegistries();
        RegisterTag(0, "Untagged");
    }
    RegisterTag(kPlayerTagNumber, "Player");
    MakeKnownByName<Game::BannerAdController>();
    // The three static values are saved before the scale is overwritten or a test changes the ad
    // switches.
    m_Ads = GameState::Statics().adsEnabled;
    m_BannerAds = Game::BannerAdController::Statics().adsEnabled;
    m_Scale = Game::ScreenScale::Statics().scaleX;
    Game::ScreenScale::Statics().scaleX = 1;
    SetLoadedLevel("Chapter1");
    MakePlayer();
}

void ResultScreenTest::TearDown()
{
    Game::GameData::StaticFields& data = Game::GameData::Statics();
    // Restores newest first, because one mode may have been replaced twice. With A replaced by B
    // and then by C, the saved arrays are A, B; going backwards writes B and then A, ending on the
    // original. The index is tested before it is decremented, so an empty list is skipped and the
    // unsigned value is never used after wrapping.
    for (size_t i = m_Thresholds.size(); i-- > 0;)
        data.stageRatingThresholds[m_ThresholdModes[i]][0][0] = m_Thresholds[i].Get();
    GameState::Statics().adsEnabled = m_Ads;
    Game::BannerAdController::Statics().adsEnabled = m_BannerAds;
    Game::ScreenScale::Statics().scaleX = m_Scale;
    KeltoEngine::Time::set_timeScale(1);
    screen = nullptr;
    notice = nullptr;
    SelectScreenTest::TearDown();
    if (m_OwnTags)
        DestroyTagAndLayerRegistries();
}

Ref<Game::PlayerController> ResultScreenTest::MakePlayer()
{
    Ref<GameObject> player = New<GameObject>("Player"_s);
    // The tag is set by number on the native object behind the script wrapper, so the number must
    // already be registered.
    static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(player.Get()))->SetTag(kPlayerTagNumber);
    return player->AddComponent<ResultPlayer>();
}

Ref<Game::MenuPanelA> ResultScreenTest::MakeNotice()
{
    auto ChildText = [](const Ref<GameObject>& parent, const char* name, float x, float y) {
        Ref<GUIText> text = MakeText(name);
        text->get_transform()->set_parent(parent->get_transform());
        text->set_pixelOffset(KeltoEngine::Vector2(x, y));
        text->set_text(System::String::New(name));
        return text;
    };
    Ref<GameObject> panelRoot = New<GameObject>("Unlock Notice"_s);
    // Stays off while the fields are filled; StartScreen later switches it on for a frame.
    panelRoot->SetActive(false);
    notice = panelRoot->AddComponent<Game::MenuPanelA>();
    notice->cardImage = ChildTexture(panelRoot, "Card", Rect(400, 300, 300, 200));
    notice->modeTitleText = ChildText(panelRoot, "ModeTitle", 400, 560);
    notice->chapterText = ChildText(panelRoot, "ChapterName", 400, 520);
    notice->modeTitleImage = ChildTexture(panelRoot, "ModeTitleImage", Rect(400, 560, 200, 30));
    notice->chapterImage = ChildTexture(panelRoot, "ChapterImage", Rect(400, 520, 200, 30));
    // The rectangle is centred on the close point, half of 150 by 60 to each side, so TapClose
    // lands in its middle.
    notice->closeTexture = ChildTexture(panelRoot, "Close", Rect(kCloseX - 75, kCloseY - 30, 150, 60));
    // Every picture the notice can show.
    const Game::GameData::StaticFields& data = Game::GameData::Statics();
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        Picture(data.modeTitleImages[mode]->ToUtf8());
        // The title list sets the chapter count for the card list too, so each mode needs at least
        // as many cards as titles.
        for (int32_t chapter = 0; chapter < data.chapterTitleImages[mode]->Length(); ++chapter)
        {
            Picture(data.chapterTitleImages[mode][chapter]->ToUtf8());
            Picture(Game::MenuPanelA::kCardPathPrefix +
                    Game::ItemScrollMenu::Statics().unlockedCardImages[mode][chapter]->ToUtf8());
        }
    }
    return notice;
}

Ref<Game::ResultScreen> ResultScreenTest::MakeScreen()
{
    // One screen at a time: the screen finds its root by name.
    if (screen)
    {
        KeltoEngine::Object::DestroyImmediate(screen->get_gameObject());
        KeltoEngine::Object::DestroyImmediate(notice->get_gameObject());
        // Find returns one object at a time, so the search repeats until no root is left.
        // Immediate destruction is needed: a deferred one could leave the same object to be found
        // again without end.
        for (Ref<GameObject> old = GameObject::Find(System::String::New(Game::ResultScreen::kScreenRootName)); old;
             old = GameObject::Find(System::String::New(Game::ResultScreen::kScreenRootName)))
            KeltoEngine::Object::DestroyImmediate(old);
    }
    auto ChildText = [](const Ref<GameObject>& parent, const char* name, float x, float y) {
        Ref<GUIText> text = MakeText(name);
        text->get_transform()->set_parent(parent->get_transform());
        text->set_pixelOffset(KeltoEngine::Vector2(x, y));
        text->set_text(System::String::New(name));
        return text;
    };
    Ref<GameObject> root = New<GameObject>(System::String::New(Game::ResultScreen::kScreenRootName));
    Ref<GameObject> holder = New<GameObject>("Result Screen"_s);
    // The component sits on its own inactive holder, apart from the root that carries the
    // pictures, and wakes only once all the references below are set.
    holder->SetActive(false);
    Ref<Game::ResultScreen> made = holder->AddComponent<Game::ResultScreen>();
    for (int i = 0; i < 5; ++i)
        made->buttonTextures[i] = ChildTexture(root, ("Button" + std::to_string(i)).c_str(),
                                               Rect(kButtonSpots[i].x, kButtonSpots[i].y, 150, 60));
    made->nextStageLabel = ChildText(root, "NextStage", 700, 200);
    made->stageTitle = ChildText(root, "Title", 300, 600);
    made->resultBanner = ChildTexture(root, "Banner", Rect(400, 500, 300, 80));
    // Rows step down by 40 from 450, so the five captions lie at 450, 410, 370, 330 and 290, level
    // with the values and scores of the same index.
    for (int i = 0; i < 5; ++i)
        made->captionTexts[i] = ChildText(root, ("Caption" + std::to_string(i)).c_str(), 600, 450 - 40.0f * i);
    for (int i = 0; i < 4; ++i)
        made->valueTexts[i] = ChildText(root, ("Value" + std::to_string(i)).c_str(), 0, 450 - 40.0f * i);
    for (int i = 0; i < 7; ++i)
        made->scoreTexts[i] = ChildText(root, ("Score" + std::to_string(i)).c_str(), 800, 450 - 40.0f * i);
    for (int i = 0; i < 4; ++i)
        made->starImages[i] = ChildTexture(root, ("Star" + std::to_string(i)).c_str(), Rect(900 + 40.0f * i, 560, 32, 32));
    made->resultBannerTextures[0] = Picture("failed banner");
    made->resultBannerTextures[1] = Picture("cleared banner");
    // Each caption image has its own width, from 90 for the first to 160 for the eighth.
    for (int i = 0; i < 8; ++i)
        made->captionImages[i] = ChildTexture(root, ("CaptionImage" + std::to_string(i)).c_str(),
                                              Rect(600, 450 - 40.0f * i, 90 + 10.0f * i, 30));
    for (int i = 0; i < 2; ++i)
        made->badgeImages[i] = ChildTexture(root, ("Badge" + std::to_string(i)).c_str(), Rect(250, 100 + 200.0f * i, 20, 20));

    made->battleObject = New<GameObject>("Battle"_s);
    made->battleObject->AddComponent<ResultBattleController>();
    made->sidePanelObject = New<GameObject>("Side Panel"_s);
    made->sidePanelObject->AddComponent<ResultSidePanel>();
    made->promptPanelObject = New<GameObject>("Prompt"_s);
    made->promptPanelObject->AddComponent<ResultPromptPanel>();

    // MakeNotice also sets the notice member, which StartScreen and the touch helpers rely on.
    made->unlockPanelObject = MakeNotice()->get_gameObject();
    holder->SetActive(true);
    screen = made;
    return made;
}

Ref<Game::ResultScreen> ResultScreenTest::StartScreen()
{
    MakeScreen();
    Frame();
    // The notice wakes once and ends hidden, as its scene leaves it.
    notice->get_gameObject()->SetActive(true);
    Frame();
    notice->get_gameObject()->SetActive(false);
    screen->Show(true);
    screen->Show(false);
    // Drops whatever start-up and the show and hide above have logged, so a test begins with an
    // empty list.
    TakeCalls();
    return screen;
}

void ResultScreenTest::Touch(const std::vector<::ToolkitTest::FingerEvent>& events)
{
    TouchFrame(events);
    screen->Update();
}

void ResultScreenTest::Tap(int button)
{
    Touch({{0, kBegan, ButtonX(button), ButtonY(button)}});
    Touch({{0, kEnded, ButtonX(button), ButtonY(button)}});
    // Clears the lifted finger without another screen update, so one tap costs the screen exactly
    // two updates.
    TouchFrame({});
}

void ResultScreenTest::Release(const char* key)
{
    // Key releases count on this platform. The value set at the end is fixed at 8, whatever
    // platform the test had chosen before.
    SetPlatform(0);
    Key(key, true);
    SceneBehavioursTest::Frame(kFrame, {screen->get_gameObject()});
    Key(key, false);
    SceneBehavioursTest::Frame(kFrame, {screen->get_gameObject()});
    SetPlatform(8);
}

void ResultScreenTest::Wait(float seconds)
{
    // Time passes in whole steps of 0.05, rounded up: 0.12 seconds takes three steps. The small
    // tolerance keeps float rounding from adding a step, so 0.1 seconds takes two.
    for (float waited = 0; waited < seconds - 0.001f; waited += 0.05f)
    {
        SceneBehavioursTest::Frame(0.05f, {});
        if (screen)
            screen->Update();
        // Checked after the screen's update, so a notice opened by the screen is updated within
        // the same step.
        if (notice && notice->get_gameObject()->get_activeSelf())
            notice->Update();
    }
}

void ResultScreenTest::TouchNotice(const std::vector<::ToolkitTest::FingerEvent>& events)
{
    TouchFrame(events);
    notice->Update();
}

void ResultScreenTest::TapClose()
{
    TouchNotice({{0, kBegan, kCloseX, kCloseY}});
    TouchNotice({{0, kEnded, kCloseX, kCloseY}});
    TouchFrame({}); // the lifted finger is gone in the next frame
}

void ResultScreenTest::SetThresholds(int32_t mode, std::initializer_list<int32_t> values)
{
    Game::GameData::StaticFields& data = Game::GameData::Statics();
    // The old array is saved before the slot is overwritten, and its mode is stored at the same
    // index for TearDown. Only the first entry of the first group is replaced.
    m_Thresholds.emplace_back(data.stageRatingThresholds[mode][0][0].Get());
    m_ThresholdModes.push_back(mode);
    data.stageRatingThresholds[mode][0][0] = Array<int32_t>::New(values);
}

int32_t ResultScreenTest::Banners()
{
    return KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<Game::BannerAdController>())->Length();
}

std::string ResultScreenTest::TextOf(const Ref<GUIText>& text)
{
    Ref<System::String> shown = text->get_text();
    // A null text gets its own marker, so a test can tell it from an empty one.
    return shown ? shown->ToUtf8() : "(null)";
}
} // namespace ResultTest

KELTO_REGISTER_CLASS(ResultTest::ResultBattleController, "Assembly-CSharp", "Game.Tests", "ResultBattleController") {}
KELTO_REGISTER_CLASS(ResultTest::ResultPlayer, "Assembly-CSharp", "Game.Tests", "ResultPlayer") {}
KELTO_REGISTER_CLASS(ResultTest::ResultSidePanel, "Assembly-CSharp", "Game.Tests", "ResultSidePanel") {}
KELTO_REGISTER_CLASS(ResultTest::ResultPromptPanel, "Assembly-CSharp", "Game.Tests", "ResultPromptPanel") {}
