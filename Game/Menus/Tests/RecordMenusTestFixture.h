#pragma once
// The record edition's profile editor, name entry and inbox list
// in-process: the developer screens' engine (level loads, GUI style draws
// recorded) in the record edition, with a save home of its own, the
// on-screen keyboard recorded, and recording stand-ins for the record card
// and the record screen. Screens play their sounds into the call list.

#include "Game/Effects/Records/RecordScreen.h"
#include "Game/Menus/LevelMenuA.h"
#include "Game/Menus/LevelMenuD.h"
#include "Game/Menus/LevelMenuE.h"
#include "Game/Menus/Tests/DeveloperMenusTestFixture.h"

#include "ScriptingApi/Math/Rect.h"

#include "Platform/Aotrun/Handle.h"

#include <string>
#include <vector>

namespace RecordMenusTesting
{
using namespace Aotrun;

extern std::vector<std::string> s_Calls;

// A card without pictures or arrows that remembers what SetRecord gave it,
// as the real card does.
class RecordingCard : public Game::LevelMenuD
{
    KELTO_MANAGED_CLASS(RecordingCard, Game::LevelMenuD)

public:
    void Start() override {}
    void Update() override {}
    bool IsChanged() override { return firstIndex != savedFirstIndex || secondIndex != savedSecondIndex; }
    void SetRecord(Ref<Game::RecordEntry> record) override;
};

class RecordingScreen : public Game::RecordScreen
{
    KELTO_MANAGED_CLASS(RecordingScreen, Game::RecordScreen)

public:
    void ClaimBonus(Ref<System::Object> code) override;
    void ConfirmRewards() override { s_Calls.push_back("confirm rewards"); }
    void SubmitProfile(Ref<System::String> badge, Ref<System::String> icon) override;
};

class RecordingEditor : public Game::LevelMenuE
{
    KELTO_MANAGED_CLASS(RecordingEditor, Game::LevelMenuE)

public:
    void PlaySound(int32_t clip) override { s_Calls.push_back("sound " + std::to_string(clip)); }
};

class RecordingInbox : public Game::LevelMenuA
{
    KELTO_MANAGED_CLASS(RecordingInbox, Game::LevelMenuA)

public:
    void PlaySound(int32_t clip) override { s_Calls.push_back("sound " + std::to_string(clip)); }
};

class RecordMenusTest : public DeveloperMenusTest::DeveloperMenusTest
{
protected:
    static constexpr int32_t kScreenWidth = 1136;
    static constexpr int32_t kScreenHeight = 640;

    void SetUp() override;
    void TearDown() override;

    // One frame; the first three of m_Updated get its update.
    void Step();
    // Touch 0 begins and ends on the centre of rect (screen pixels), over
    // three frames.
    void Tap(KeltoEngine::Rect rect);
    // One key-down GUI event.
    static void KeyDown(char16_t character, int32_t keyCode = 0);
    // Save store and game state dropped and read back from the save file,
    // as at a start of the player.
    static void Restart();
    // Loads asked for since the last call, by name.
    std::vector<std::string> TakeLoads();
    static std::vector<std::string> TakeCalls();

    // The objects whose scripts get the frame's update (three at most).
    void AddUpdated(const Ref<KeltoEngine::GameObject>& object, bool first = false);
    void ClearUpdated() { m_Updated.clear(); }

private:
    std::vector<Handle<KeltoEngine::GameObject>> m_Updated;
    std::string m_Home;
    size_t m_LoadsSeen = 0;
};
} // namespace RecordMenusTesting
