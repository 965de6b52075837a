/*
 * Builds the chapter and stage select screen and its draw panel from plain engine objects, without
 * a scene file. SetUp gives every test its own save directory, a random source with a fixed seed
 * and fresh static state; a test then calls StartMenu, or MakeMenu to act before the first frame.
 * The recording classes write scene changes, sounds, locked entries and input blocks to lists kept
 * in this file, which tests read through the accessors. Pictures are named after their resource
 * path, so a test can tell by name which one is shown.
 */
#include "Game/Menus/Tests/SelectScreenFixture.h"

#include "Game/Core/GameSettings.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <atomic>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace SelectScreen
{
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;

namespace
{
// These lists outlive the single test, so SetUp has to empty them through ForgetRecords.
std::vector<std::string> s_Scenes;
std::vector<int32_t> s_Sounds;
std::vector<std::string> s_Locked;
std::vector<bool> s_Blocks;
std::mt19937 s_Random;

// The upper bound is left out: 0 and 8 give 0 to 7. An empty or reversed range returns min without
// using up a random number; the distribution itself requires its lower bound not to exceed its
// upper one.
int32_t RandomRangeInt(int32_t min, int32_t max)
{
    if (max <= min)
        return min;
    return std::uniform_int_distribution<int32_t>(min, max - 1)(s_Random);
}

} // namespace

void RecordingFadePanel::LoadSceneDelayed(Ref<System::String> sceneName, float delay)
{
    s_Scenes.push_back(sceneName->ToUtf8() + "@" + std::to_string(delay).substr(0, 3));
}

void RecordingMenu::PlaySound(int32_t index)
{
    // Recorded before the real method runs, so the entry is there whatever that method does next.
    s_Sounds.push_back(index);
    ItemScrollMenu::PlaySound(index);
}

// Replaces the reaction to a locked entry altogether, whereas sounds and input blocks are recorded
// and then passed on.
void RecordingMenu::OnLockedEntry(bool chapter) { s_Locked.push_back(chapter ? "chapter" : "stage"); }

void RecordingMenu::SetInputBlocked(bool blocked)
{
    // Both blocking and releasing are noted in order, so a test can check that the two are paired.
    s_Blocks.push_back(blocked);
    ItemScrollMenu::SetInputBlocked(blocked);
}

void SelectScreenTest::SetUp()
{
    // Random draws go to the local generator from here on, ahead of the base set-up and of any
    // menu that draws.
    Aotrun::AddInternalCall("KeltoEngine.Random::RandomRangeInt(System.Int32,System.Int32)", &RandomRangeInt);
    StateSceneTest::SetUp();
    static std::atomic<int> s_Count{0};
    m_Home = ::testing::TempDir() + "kelto-select-" + std::to_string(getpid()) + "-" + std::to_string(s_Count++);
    std::filesystem::remove_all(m_Home);
    std::filesystem::create_directories(m_Home);
    SetPersistentDataPath(m_Home);
    // The same seed for every test gives the same draws, whichever tests ran before.
    s_Random.seed(151);
    SetDebugBuild(true);
    // Comes after the data path is set, so the store is initialised with this test's directory in
    // place.
    Restart();
    // Last, so that whatever the set-up itself recorded doesn't show in the test.
    ForgetRecords();
}

void SelectScreenTest::TearDown()
{
    // Creates engine objects, so it has to run while the base fixture is still up.
    ResetState();
    Game::EquipmentPanel::cctor();
    StateSceneTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(m_Home, ignored);
}

// Runs the static initialisers again, as a new start of the player would. Nothing here deletes the
// files in the save directory, and nothing loads them either: a test that wants saved values back
// has to ask for them.
void SelectScreenTest::Restart()
{
    Game::GameSettings::cctor();
    Game::SaveStore::cctor();
    ResetState();
}

void SelectScreenTest::ResetState()
{
    // Fields whose default is zero get no value from the initialiser.
    GameState::Statics() = GameState::StaticFields{};
    GameState::cctor();
    GameState::StaticFields& s = GameState::Statics();
    // These values follow the static initialiser, so it can't overwrite them.
    s.profile = New<Game::PlayerProfile>();
    s.profile->equippedItems = Array<int32_t>::New({0, -1, 0, 0});
    // The run's rating pass is over unless a test asks for it.
    s.ratingUnlockPassDone = true;
    s.languageIndex = 0;
    Ref<GameObject> holder = New<GameObject>("Game State"_s);
    holder->SetActive(false); // no start-up: the test's state is the state
    s.instance = holder->AddComponent<GameState>();
    // Scene changes that go through the state's fade panel end up in the scene list.
    s.instance->fadePanel = holder->AddComponent<RecordingFadePanel>();
}

Ref<GUITexture> SelectScreenTest::ChildTexture(const Ref<GameObject>& parent, const char* name, Rect inset)
{
    Ref<GUITexture> texture = MakeTexture(name, inset);
    texture->get_transform()->set_parent(parent->get_transform());
    return texture;
}

Ref<RecordingMenu> SelectScreenTest::MakeMenu()
{
    Ref<GUITexture> own = MakeTexture("Menu", Rect(0, 100, 1136, 440));
    Ref<GameObject> root = own->get_gameObject();
    // Inactive while it is being wired, so the menu can't start with half its fields empty; it is
    // switched on as the last step.
    root->SetActive(false);
    Ref<RecordingMenu> menu = root->AddComponent<RecordingMenu>();
    menu->chapterCards = Array<GameObject>::New(8); // one per chapter of the largest mode
    for (int32_t card = 0; card < menu->chapterCards->Length(); ++card)
    {
        Ref<GameObject> object = New<GameObject>(System::String::New("Card " + std::to_string(card)));
        menu->chapterCards[card] = object;
        // All four parts share the centre x 480: 344 + 272 / 2 for the frame, 450 + 60 / 2 for the
        // lock badge. Part finds them again by these names.
        const struct
        {
            const char* name;
            Rect inset;
        } parts[] = {{"Frame", Rect(344, 150, 272, 340)},
                     {Game::ItemScrollMenu::kCardPictureName, Rect(354, 160, 252, 320)},
                     {Game::ItemScrollMenu::kCardLockBadgeName, Rect(450, 400, 60, 60)},
                     {Game::ItemScrollMenu::kCardUnlockHintName, Rect(380, 180, 200, 40)}};
        for (const auto& part : parts)
            ChildTexture(object, part.name, part.inset)->get_gameObject()->AddComponent<Game::GuiElementLayout>();
    }
    menu->titleText = MakeText("Title");
    menu->titleShadowText = MakeText("Title Shadow");
    menu->titleImage = MakeTexture("Title Image", Rect(400, 560, 336, 48));
    menu->infoText = MakeText("Info");
    menu->infoShadowText = MakeText("Info Shadow");
    menu->infoImage = MakeTexture("Info Image", Rect(400, 40, 336, 48));
    menu->backTexture = MakeTexture("Back", Rect(10, 570, 60, 60));
    menu->starTotalText = MakeText("Stars");
    menu->extraTexture = MakeTexture("Extra", Rect(1060, 570, 60, 60));
    menu->extraTextureAlt = MakeTexture("Extra Alt", Rect(1060, 500, 60, 60));
    for (int32_t tab = 0; tab < 3; ++tab)
    {
        // The tabs start at x 300, 500 and 700 and are 180 wide, so 20 pixels lie between them.
        menu->modeTabTextures[tab] =
            MakeTexture(("Tab " + std::to_string(tab)).c_str(), Rect(300 + 200 * float(tab), 500, 180, 50));
        // On and off pictures alternate: tab 1 uses entries 2 and 3.
        menu->modeTabImages[2 * tab] = Picture("tab " + std::to_string(tab) + " on");
        menu->modeTabImages[2 * tab + 1] = Picture("tab " + std::to_string(tab) + " off");
    }
    menu->chapterView = New<GameObject>("Chapter View"_s);
    menu->stageView = New<GameObject>("Stage View"_s);
    // A second pass, because the view is created only after the cards.
    for (int32_t card = 0; card < menu->chapterCards->Length(); ++card)
        menu->chapterCards[card]->get_transform()->set_parent(menu->chapterView->get_transform());

    // The stage button prefab: its parts authored for slot 0.
    Ref<GameObject> prefab = New<GameObject>("Stage Button Prefab"_s);
    // Touch area, lock, middle star and number are all centred on x 180, with the outer stars 50
    // pixels to either side.
    ChildTexture(prefab, Game::ItemScrollMenu::kStageTouchName, Rect(100, 300, 160, 160));
    ChildTexture(prefab, Game::ItemScrollMenu::kStageLockName, Rect(150, 350, 60, 60));
    ChildTexture(prefab, Game::ItemScrollMenu::kStageStar1Name, Rect(110, 300, 40, 40));
    ChildTexture(prefab, Game::ItemScrollMenu::kStageStar2Name, Rect(160, 300, 40, 40));
    ChildTexture(prefab, Game::ItemScrollMenu::kStageStar3Name, Rect(210, 300, 40, 40));
    Ref<GUIText> number = MakeText(Game::ItemScrollMenu::kStageNumberName);
    number->set_pixelOffset(KeltoEngine::Vector2(180, 380));
    number->get_transform()->set_parent(prefab->get_transform());
    // The prefab lives in the same scene as the menu, so it and its parts are switched off to keep
    // them from acting as a button of their own.
    prefab->SetActiveRecursively(false);
    SetResource(Game::ItemScrollMenu::kStageButtonPrefab, prefab);

    // The card parts lay themselves out before the screen starts.
    Frame();
    // The menu is only switched on here. StartMenu adds the frame in which it starts; a caller of
    // MakeMenu can still change state before that.
    root->SetActive(true);
    return menu;
}

// Wired while inactive, as in MakeMenu, and switched on at the end. No frame is run, so the caller
// steps one before using the panel.
Ref<Game::EquipmentPanel> SelectScreenTest::MakeDrawPanel(const Ref<Game::ItemScrollMenu>& owner)
{
    Ref<GameObject> root = New<GameObject>("Draw Panel"_s);
    root->SetActive(false);
    Ref<Game::EquipmentPanel> panel = root->AddComponent<Game::EquipmentPanel>();
    panel->owner = owner;
    panel->drawGroup = New<GameObject>("Draw Group"_s);
    panel->drawGroup->get_transform()->set_parent(root->get_transform());
    panel->resultGroup = New<GameObject>("Result Group"_s);
    panel->resultGroup->get_transform()->set_parent(root->get_transform());
    panel->closeTexture = ChildTexture(root, "Close", Rect(900, 500, 60, 60));
    // The three draw pictures start at x 200, 460 and 720; their names count from 1, the array
    // from 0.
    for (int32_t k = 0; k < 3; ++k)
        panel->drawTextures[k] = ChildTexture(panel->drawGroup, ("Draw " + std::to_string(k + 1)).c_str(),
                                              Rect(200 + 260 * float(k), 200, 200, 200));
    panel->prizeImage = ChildTexture(panel->resultGroup, "Prize", Rect(468, 220, 200, 200));
    panel->prizeTextures = Array<KeltoEngine::Texture>::New(8);
    for (int32_t prize = 0; prize < 8; ++prize)
        panel->prizeTextures[prize] = Picture("prize " + std::to_string(prize));
    root->SetActive(true);
    return panel;
}

Ref<RecordingMenu> SelectScreenTest::StartMenu()
{
    Ref<RecordingMenu> menu = MakeMenu();
    Frame();
    return menu;
}

// Name and resource path are the same text, so NameOf on whatever texture an element shows gives
// back the path it was registered under.
Ref<KeltoEngine::Texture2D> SelectScreenTest::Picture(const std::string& path)
{
    Ref<KeltoEngine::Texture2D> texture = New<KeltoEngine::Texture2D>(2, 2);
    texture->set_name(System::String::New(path));
    SetResource(path, texture);
    return texture;
}

std::string SelectScreenTest::NameOf(const Ref<KeltoEngine::Texture>& texture)
{
    return texture ? texture->get_name()->ToUtf8() : "(none)";
}

// Looks at the card's direct children and takes the first with that name. The result is null when
// no child matches, and also when the match has no GUI texture.
Ref<GUITexture> SelectScreenTest::Part(const Ref<Game::ItemScrollMenu>& menu, int32_t card, const char* name)
{
    Ref<KeltoEngine::Transform> parts = menu->chapterCards[card]->get_transform();
    for (int32_t i = 0; i < parts->get_childCount(); ++i)
        if (parts->GetChild(i)->get_name()->ToUtf8() == name)
            return parts->GetChild(i)->get_gameObject()->GetComponent<GUITexture>();
    return nullptr;
}

// For the card frame as built, 344 + 272 / 2 = 480. Comparing centres lets parts of different
// widths be checked against one value.
float SelectScreenTest::CentreX(const Ref<GUITexture>& texture)
{
    const Rect r = texture->get_pixelInset();
    return r.get_x() + r.get_width() / 2;
}

// Finds a part of a stage button by name, as Part does for cards. The number is a text and the
// other parts are textures, so the result is the common base type and the caller casts it.
Ref<KeltoEngine::Component> SelectScreenTest::SlotPart(const Ref<Game::ItemScrollMenu>& menu, int32_t slot,
                                                       const char* name)
{
    Ref<KeltoEngine::Transform> parts = menu->stageButtonObjects[slot]->get_transform();
    for (int32_t i = 0; i < parts->get_childCount(); ++i)
    {
        Ref<KeltoEngine::Transform> part = parts->GetChild(i);
        if (part->get_name()->ToUtf8() != name)
            continue;
        Ref<KeltoEngine::Component> texture = part->get_gameObject()->GetComponent<GUITexture>();
        // The texture has precedence; the text is tried only when there is none, and null comes
        // back when the part has neither.
        return texture ? texture : Ref<KeltoEngine::Component>(part->get_gameObject()->GetComponent<GUIText>());
    }
    return nullptr;
}

// Call it after set-up or Restart: both replace the whole static state, and this navigator with
// it.
Ref<Game::GridNavigator> SelectScreenTest::EnableNavigator()
{
    GameState::StaticFields& s = GameState::Statics();
    s.navigatorEnabled = true;
    s.navigator = New<Game::GridNavigator>();
    return s.navigator;
}

// The accessors return the lists themselves, so a test can also clear a single one between two
// steps.
std::vector<std::string>& SelectScreenTest::Scenes() { return s_Scenes; }
std::vector<int32_t>& SelectScreenTest::Sounds() { return s_Sounds; }
std::vector<std::string>& SelectScreenTest::Locked() { return s_Locked; }
std::vector<bool>& SelectScreenTest::Blocks() { return s_Blocks; }

void SelectScreenTest::ForgetRecords()
{
    s_Scenes.clear();
    s_Sounds.clear();
    s_Locked.clear();
    s_Blocks.clear();
}
} // namespace SelectScreen

KELTO_REGISTER_CLASS(SelectScreen::RecordingFadePanel, "Assembly-CSharp", "Game.Tests", "RecordingFadePanel") {}
KELTO_REGISTER_CLASS(SelectScreen::RecordingMenu, "Assembly-CSharp", "Game.Tests", "RecordingMenu") {}
