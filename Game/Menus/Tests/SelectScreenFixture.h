#pragma once
// The chapter select screen in-process on the game state's scene-side
// fixture, over a save store of its own (a fresh home per test) with every
// GameState field at its default (language 0), a new profile and the run's
// rating pass done. The menu's scene is built in code: eight cards authored
// at the carousel's centre (reference x 480, on a 1136 x 640 phone: 88
// pixels of margin), the texts, tabs and side buttons, the two views, and
// the stage button prefab as a resource. Pictures are resources named by
// their paths. Random draws are uniform and seeded; fade-panel scene
// changes, the screen's sounds, locked entries and input blocks are
// recorded.

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Menus/EquipmentPanel.h"
#include "Game/Menus/ItemScrollMenu.h"
#include "Game/State/GameState.h"
#include "Game/State/Tests/StateSceneTestFixture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace SelectScreen
{
using namespace Aotrun;

// Records the scene changes asked for instead of fading.
class RecordingFadePanel : public Game::FadePanel
{
    KELTO_MANAGED_CLASS(RecordingFadePanel, Game::FadePanel)

public:
    void LoadSceneDelayed(Ref<System::String> sceneName, float delay) override;
};

// Records the sounds asked for, then plays them, and the locked entries.
class RecordingMenu : public Game::ItemScrollMenu
{
    KELTO_MANAGED_CLASS(RecordingMenu, Game::ItemScrollMenu)

public:
    void PlaySound(int32_t index) override;
    void OnLockedEntry(bool chapter) override;
    void SetInputBlocked(bool blocked) override;
};

class SelectScreenTest : public StateSceneTest::StateSceneTest
{
protected:
    static constexpr float kScreenCentre = 568.0f;
    // The carousel's pitch at layout scale 1.
    static constexpr float kPitch = 284.0f;
    // The platform's touch phases.
    static constexpr int32_t kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3;

    void SetUp() override;
    void TearDown() override;

    static Game::GameState::StaticFields& S() { return Game::GameState::Statics(); }
    static Ref<Array<int32_t>> Row(std::initializer_list<int32_t> values) { return Array<int32_t>::New(values); }
    static std::vector<int32_t> Values(const Ref<Array<int32_t>>& row) { return {row->begin(), row->end()}; }

    // The menu built and awake (its Start runs in the next Frame).
    Ref<RecordingMenu> MakeMenu();
    // MakeMenu and one frame: the menu started.
    Ref<RecordingMenu> StartMenu();
    void Frame() { SceneBehavioursTest::Frame(kFrame, {}); }
    // A draw panel on an active object of its own (its Start runs in the
    // next frame): close and draw buttons in the draw group, the prize
    // picture in the result group, eight prize pictures "prize <n>".
    Ref<Game::EquipmentPanel> MakeDrawPanel(const Ref<Game::ItemScrollMenu>& owner);
    // A new run: the store initialised again from the file, every field at
    // its default.
    void Restart();
    static void ResetState();
    // A 2 x 2 texture named path that Resources.Load answers for path.
    static Ref<KeltoEngine::Texture2D> Picture(const std::string& path);
    // The name of a texture, or "(none)".
    static std::string NameOf(const Ref<KeltoEngine::Texture>& texture);
    // Card part by name, and its screen centre x.
    static Ref<KeltoEngine::GUITexture> Part(const Ref<Game::ItemScrollMenu>& menu, int32_t card, const char* name);
    static float CentreX(const Ref<KeltoEngine::GUITexture>& texture);
    // Stage slot part by name.
    static Ref<KeltoEngine::Component> SlotPart(const Ref<Game::ItemScrollMenu>& menu, int32_t slot, const char* name);
    // A GUI texture on a child object of parent.
    static Ref<KeltoEngine::GUITexture> ChildTexture(const Ref<KeltoEngine::GameObject>& parent, const char* name,
                                                     KeltoEngine::Rect inset);
    // The key navigator switched on (GameState::GetNavigator answers it).
    static Ref<Game::GridNavigator> EnableNavigator();

    // What the recorders saw since the test began: "scene@delay", sound
    // indices, locked entries ("chapter"/"stage"), input blocks.
    static std::vector<std::string>& Scenes();
    static std::vector<int32_t>& Sounds();
    static std::vector<std::string>& Locked();
    static std::vector<bool>& Blocks();
    static void ForgetRecords();

    std::string Home() const { return m_Home; }

private:
    std::string m_Home;
};
} // namespace SelectScreen
