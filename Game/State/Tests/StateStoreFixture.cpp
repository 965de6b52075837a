/*
 * Gives each test a known game state by binding engine calls (device generation, random range,
 * resource load, real time) and the local clock to functions that use file-level variables. The
 * setters write those variables, so a new value is seen at the next call. SetUp binds the calls
 * before the base fixture starts the store and clears the load records last. TearDown undoes
 * replaced members in reverse before it resets the state. The query methods read the store, the
 * log and the save file.
 */
#include "Game/State/Tests/StateStoreFixture.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/ScreenScale.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/Type.h"

#include <algorithm>
#include <random>

namespace StateTest
{
using namespace Aotrun;

namespace
{
int32_t s_Generation = 0;
System::DateTime s_Now;
std::mt19937 s_Random;
std::vector<std::string> s_LoadedPaths;
std::vector<std::string> s_LoadedTypes;

int32_t Generation() { return s_Generation; }
System::DateTime Now() { return s_Now; }
// Uniform in [min, max), as the engine's integer range.
int32_t RandomRangeInt(int32_t min, int32_t max)
{
    // An empty or reversed range gives min, because the distribution needs its lower bound not
    // above its upper one. RandomRangeInt(3, 3) returns 3, and (0, 4) draws from 0 to 3.
    if (max <= min)
        return min;
    return std::uniform_int_distribution<int32_t>(min, max - 1)(s_Random);
}
float RealTime() { return 0.0f; }
System::Object* LoadResource(System::String* path, System::Object* type)
{
    // Both lists grow by one entry per call, "(null)" included, so the same index in each belongs
    // to the same request.
    s_LoadedPaths.push_back(path ? path->ToUtf8() : std::string("(null)"));
    Ref<System::String> typeName = type ? static_cast<System::Type*>(type)->get_FullName() : nullptr;
    s_LoadedTypes.push_back(typeName ? typeName->ToUtf8() : std::string("(null)"));
    return nullptr;
}

} // namespace

void StateStoreTest::SetUp()
{
    // Registered before the store's start-up reads its settings: a call site
    // keeps what it resolved first.
    Aotrun::AddInternalCall("KeltoEngine.iPhone::get_generation()", &Generation);
    Aotrun::AddInternalCall("KeltoEngine.Random::RandomRangeInt(System.Int32,System.Int32)", &RandomRangeInt);
    Aotrun::AddInternalCall("KeltoEngine.Resources::Load(System.String,System.Type)", &LoadResource);
    Aotrun::AddInternalCall("KeltoEngine.Time::get_realtimeSinceStartup()", &RealTime);
    SaveStoreTest::SetUp();
    // Seeded after the base set-up, so draws made during it do not shift the sequence a test sees.
    s_Random.seed(125);
    SetGeneration(0);
    SetTabletLayout(false);
    SetNow(System::DateTime::Make(2015, 6, 1, 12, 0, 0));
    System::DateTime::SetLocalClock(&Now);
    ResetState();
    s_LoadedPaths.clear();
    s_LoadedTypes.clear();
}

void StateStoreTest::TearDown()
{
    System::DateTime::SetLocalClock(nullptr);
    // The newest replacement is undone first. A member changed from A to B and then to C goes back
    // to B, then to A.
    for (auto restore = m_Restores.rbegin(); restore != m_Restores.rend(); ++restore)
        (*restore)();
    m_Restores.clear();
    ResetState();
    Game::ScreenScale::cctor();
    SaveStoreTest::TearDown();
}

void StateStoreTest::ResetState()
{
    // Fields whose default is zero get no value from the initialiser: clear
    // everything, then run it again.
    Game::GameState::Statics() = State{};
    Game::GameState::cctor();
    Game::GameState::Statics().profile = New<Game::PlayerProfile>();
}

void StateStoreTest::SetGeneration(int32_t generation) { s_Generation = generation; }

void StateStoreTest::SetTabletLayout(bool tablet)
{
    Game::ScreenScale::Statics().layoutDetected = true;
    Game::ScreenScale::Statics().isTablet = tablet;
}

void StateStoreTest::SetNow(System::DateTime now) { s_Now = now; }

std::vector<std::string>& StateStoreTest::LoadedPaths() { return s_LoadedPaths; }

std::vector<std::string>& StateStoreTest::LoadedTypes() { return s_LoadedTypes; }

std::string StateStoreTest::Stored(const char* key)
{
    Ref<System::String> name = System::String::New(key);
    // HasKey is asked first so that an absent key can be told from a stored empty text.
    return Game::SaveStore::HasKey(name) ? DataIOTest::Text(Game::SaveStore::GetString(name)) : "(none)";
}

bool StateStoreTest::InStore(const char* key) { return Game::SaveStore::HasKey(System::String::New(key)); }

size_t StateStoreTest::CountLoggedWith(const std::string& text)
{
    const std::vector<std::string>& lines = DataIOTest::LoggedLines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

bool StateStoreTest::FileExists() const { return Exists(InHome(CurrentFile(true))); }

std::string StateStoreTest::FileValue(const char* key) const
{
    // Lines are "key U+001F TAB value U+001F TAB tag", joined by U+001E LF.
    const DataIOTest::ByteList bytes = ReadFile(InHome(CurrentFile(true)));
    const std::string text(bytes.begin(), bytes.end());
    // The leading line feed ties the key to the start of a line, so "rate" does not match inside
    // "highrate".
    const std::string head = std::string("\n") + key + "\x1f\t";
    size_t at = text.find(head);
    if (at == std::string::npos)
    {
        // The first line follows the length prefix.
        const size_t first = text.find(std::string(key) + "\x1f\t");
        // A match further in than offset 5 is the tail of a longer key, not the first line's key.
        if (first == std::string::npos || first > 5)
            return "(none)";
        // Stands for the place a line feed would have, since head counts one. Key "abc" at offset
        // 2 gives at 1, head is 6 long, and the value starts at 7.
        at = first - 1;
    }
    const size_t start = at + head.size();
    return text.substr(start, text.find('\x1f', start) - start);
}

std::vector<int32_t> Values(const Ref<Array<int32_t>>& array) { return {array->begin(), array->end()}; }
} // namespace StateTest
