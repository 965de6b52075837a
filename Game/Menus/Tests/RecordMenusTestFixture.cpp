#include "Game/Menus/Tests/RecordMenusTestFixture.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/IMGUI/Tests/FakeScreenKeyboard.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/Managers/InputEvent.h"

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace RecordMenusTesting
{
std::vector<std::string> s_Calls;

void RecordingCard::SetRecord(Ref<Game::RecordEntry> record)
{
    // playerId is read without a test, so the record needs one even when a test looks only at the
    // indices.
    s_Calls.push_back("card record " + record->playerId->ToUtf8());
    firstIndex = savedFirstIndex = record->iconIndex;
    secondIndex = savedSecondIndex = record->badgeIndex;
}

void RecordingScreen::ClaimBonus(Ref<System::Object> code)
{
    // The cast result is used at once, so the bonus code has to be a boxed string.
    s_Calls.push_back("claim " + Aotrun::As<System::String>(code)->ToUtf8());
}

void RecordingScreen::SubmitProfile(Ref<System::String> badge, Ref<System::String> icon)
{
    s_Calls.push_back("submit " + badge->ToUtf8() + " " + icon->ToUtf8());
}

void RecordMenusTest::SetUp()
{
    DeveloperMenusTest::SetUp();
    static std::atomic<int> s_Count{0};
    // Process id plus counter keep parallel runs and successive tests in one process apart.
    m_Home = ::testing::TempDir() + "kelto-record-menus-" + std::to_string(getpid()) + "-" + std::to_string(s_Count++);
    std::filesystem::remove_all(m_Home);
    std::filesystem::create_directories(m_Home);
    SetPersistentDataPath(m_Home);
    SetScreen(kScreenWidth, kScreenHeight);
    // The static initialisers run after the data path is set, so the store starts out with this
    // test's directory.
    Game::SaveStore::cctor();
    Game::GameState::cctor();
    Game::GameState::TransferSection(11, false, true); // the record values too
    Game::GameState::Statics().languageIndex = 4;
    FakeScreenKeyboard::Install();
    s_Calls.clear();
    // Loads asked for during set-up count as seen, so the first TakeLoads leaves them out.
    m_LoadsSeen = LoadsAsked().size();
}

void RecordMenusTest::TearDown()
{
    // The handles are dropped before the base fixture takes the engine down.
    m_Updated.clear();
    FakeScreenKeyboard::Remove();
    Game::GameState::cctor();
    Game::GameState::TransferSection(11, false, true);
    Game::SaveStore::cctor();
    DeveloperMenusTest::TearDown();
    // With an error code, a directory that can't be removed doesn't throw out of the tear-down.
    std::error_code ignored;
    std::filesystem::remove_all(m_Home, ignored);
}

void RecordMenusTest::Step()
{
    Ref<KeltoEngine::GameObject> u[3];
    for (size_t i = 0; i < 3 && i < m_Updated.size(); ++i)
        u[i] = m_Updated[i].Get();
    switch (m_Updated.size())
    {
    case 0: Frame(kFrame, {}); break;
    case 1: Frame(kFrame, {u[0]}); break;
    case 2: Frame(kFrame, {u[0], u[1]}); break;
    default: Frame(kFrame, {u[0], u[1], u[2]}); break;
    }
}

void RecordMenusTest::AddUpdated(const Ref<KeltoEngine::GameObject>& object, bool first)
{
    // An object put in front of three others pushes the last of them out of Step's reach.
    m_Updated.emplace(first ? m_Updated.begin() : m_Updated.end(), object);
}

void RecordMenusTest::Tap(KeltoEngine::Rect rect) { TapCentre(rect, [this] { Step(); }); }

void RecordMenusTest::KeyDown(char16_t character, int32_t keyCode)
{
    InputEvent event;
    event.type = 4;
    event.character = character;
    event.keyCode = uint16_t(keyCode);
    GetIMGUIManager()->DispatchEvent(event, true);
}

void RecordMenusTest::Restart()
{
    Game::SaveStore::cctor();
    Game::GameState::Statics() = Game::GameState::StaticFields{};
    Game::GameState::cctor();
    // A failed assertion returns from Restart alone; the calling test goes on with the section not
    // synchronised.
    ASSERT_TRUE(Game::SaveStore::Load()) << "no save file";
    Game::GameState::SyncSection(11, false);
}

std::vector<std::string> RecordMenusTest::TakeLoads()
{
    // Counts on the list only growing: with 2 seen and 5 asked for, entries 2 to 4 are returned.
    std::vector<std::string> loads(LoadsAsked().begin() + long(m_LoadsSeen), LoadsAsked().end());
    m_LoadsSeen = LoadsAsked().size();
    return loads;
}

std::vector<std::string> RecordMenusTest::TakeCalls()
{
    std::vector<std::string> calls;
    calls.swap(s_Calls);
    return calls;
}
} // namespace RecordMenusTesting

KELTO_REGISTER_CLASS(RecordMenusTesting::RecordingCard, "Assembly-CSharp", "RecordMenusTesting", "RecordingCard") {}
KELTO_REGISTER_CLASS(RecordMenusTesting::RecordingScreen, "Assembly-CSharp", "RecordMenusTesting", "RecordingScreen") {}
KELTO_REGISTER_CLASS(RecordMenusTesting::RecordingEditor, "Assembly-CSharp", "RecordMenusTesting", "RecordingEditor") {}
KELTO_REGISTER_CLASS(RecordMenusTesting::RecordingInbox, "Assembly-CSharp", "RecordMenusTesting", "RecordingInbox") {}
