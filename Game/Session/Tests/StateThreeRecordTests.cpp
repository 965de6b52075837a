// The state-three record's first-run defaults: every group written key by
// key in its order on the first entry, a group written again only when its
// status key is gone, and refused stores.
#include "Game/Session/StateThreeKeys.h"
#include "Game/Session/StateThreeRecord.h"
#include "Game/Session/Tests/SessionPrefsFixture.h"

using namespace Game;
using Aotrun::Ref;
using DataIOTest::RaisedName;
using PrefsTest::Value;
namespace Keys = Game::StateThreeKeys;

namespace
{
using Writes = std::vector<std::pair<std::string, Value>>;

// Counting(4) gives "1;2;3;4" and Counting(4, "Room", "|") gives "Room1|Room2|Room3|Room4". The
// separator goes before each item but the first, so none trails, and n = 0 gives an empty text.
std::string Counting(int32_t n, const std::string& prefix = "", const char* separator = ";")
{
    std::string text;
    for (int32_t i = 1; i <= n; ++i)
        text += (i > 1 ? separator : "") + prefix + std::to_string(i);
    return text;
}

// The order of the pairs matters as much as the values, because the tests compare it with the
// order of the store's writes. The status comes first: a run that stops inside a group has already
// marked it as present.
Writes ListGroupDefaults(const Keys::ListGroup& g, const std::string& prefix)
{
    Writes w = {{g.status, -1}, {g.flags[0], 1}, {g.flags[1], 1}, {g.flags[2], 1}, {g.flags[3], 1},
                {g.values[0], 0}, {g.values[1], 0}, {g.values[2], 10}};
    // A group with a fourth value has it between the third value and the count, so it cannot
    // simply be appended at the end.
    if (g.valueCount == 4)
        w.push_back({g.values[3], 10});
    w.push_back({g.count, 4});
    w.push_back({g.names, Counting(4, prefix, "|")});
    for (int32_t k = 0; k < g.listCount; ++k)
        w.push_back({g.lists[k], Counting(4)});
    return w;
}

// Every group's keys in the order they are first written, with the values.
Writes FirstRunWrites()
{
    Writes w;
    auto add = [&w](const Writes& more) { w.insert(w.end(), more.begin(), more.end()); };
    add(ListGroupDefaults(Keys::kGroup203, "Room"));
    add(ListGroupDefaults(Keys::kGroup204, "Server"));
    add(ListGroupDefaults(Keys::kGroup205, "Server"));
    const Keys::TextGroup& g207 = Keys::kGroup207;
    // The sixth value follows the text instead of standing with the other five.
    add({{g207.status, -1}, {g207.flags[0], 1}, {g207.flags[1], 1}, {g207.flags[2], 1}, {g207.flags[3], 1},
         {g207.values[0], 0}, {g207.values[1], 0}, {g207.values[2], 0}, {g207.values[3], 0}, {g207.values[4], 10},
         {g207.text, std::string("Player")}, {g207.values[5], 1}});
    add({{Keys::kGroup209.status, -1}, {Keys::kGroup209.values[0], 0}, {Keys::kGroup209.values[1], 0}});
    const Keys::PagedGroup& g201 = Keys::kGroup201;
    add({{g201.status, -1}, {g201.values[0], 0}, {g201.values[1], 0}, {g201.values[2], 0}, {g201.total, 4}});
    // One status, three values, the total and eleven lists make 16 keys, the number the
    // later-entry case slices out.
    for (const char* list : g201.lists)
        add({{list, Counting(4)}});
    add({{Keys::kGroup202.status, -1}});
    for (const char* value : Keys::kGroup202.values)
        add({{value, 0}});
    add({{Keys::kGroup20A.status, -1}});
    return w;
}

// The store records the keys of its writes without values, so the order is compared through this
// and the values are looked up separately.
std::vector<std::string> KeysOf(const Writes& writes)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : writes)
        keys.push_back(key);
    return keys;
}

// A group's keys are adjacent, so its status key and a count select the whole group. The count
// must not run past the end of the list; an unknown first key gives an empty result.
Writes Slice(const Writes& all, const char* firstKey, size_t count)
{
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].first == firstKey)
            return Writes(all.begin() + i, all.begin() + i + count);
    return {};
}

class StateThreeDefaultsTest : public SessionPrefsTest
{
protected:
    // Created with the fixture object, which is before SetUp empties the store, and new for each
    // test.
    Ref<StateThreeRecord> record = Aotrun::New<StateThreeRecord>();
};
} // namespace

TEST_F(StateThreeDefaultsTest, TheFirstEntryWritesEveryGroupInOrder)
{
    EXPECT_EQ(record->status, -1);
    EXPECT_EQ(record->statusDetail, 0);
    EXPECT_EQ(record->phase, 0);
    EXPECT_EQ(record->spare, 0);
    EXPECT_EQ(record->ticks, 0);

    EXPECT_EQ(record->Enter(), 0);
    const Writes expected = FirstRunWrites();
    // Comparing the full sequences also shows that no key is written twice, given that the
    // expected keys are distinct.
    EXPECT_EQ(PrefsTest::TheStore().writes, KeysOf(expected));
    for (const auto& [key, value] : expected)
        EXPECT_EQ(PrefsTest::Find(key), value) << key;
    EXPECT_EQ(PrefsTest::TheStore().values.size(), expected.size()); // every key distinct
    EXPECT_TRUE(DataIOTest::LoggedLines().empty());
}

TEST_F(StateThreeDefaultsTest, LaterEntriesWriteOnlyGroupsWithoutTheirStatus)
{
    const Writes all = FirstRunWrites();
    struct LaterCase
    {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture and work on the shared
        // store and the global keys.
        void (*change)();
        Writes writes; // the second entry's
    };
    // The status key alone decides. Without it G204 is rewritten in full, 14 keys, and even the
    // surviving "9;9" returns to "1;2;3;4". With the status kept, a missing count in G203 is not
    // restored.
    const std::vector<LaterCase> cases = {
        {"nothing changed", [] {}, {}},
        {"G204's status removed: the whole group again, its lists back to four",
         [] {
             PrefsTest::Remove(Keys::kGroup204.status);
             PrefsTest::TheStore().values[Keys::kGroup204.lists[0]] = std::string("9;9");
         },
         Slice(all, Keys::kGroup204.status, 14)},
        {"G203's count removed, its status kept: nothing", [] { PrefsTest::Remove(Keys::kGroup203.count); }, {}},
        {"G201's status removed", [] { PrefsTest::Remove(Keys::kGroup201.status); },
         Slice(all, Keys::kGroup201.status, 16)},
        {"G20A's status removed", [] { PrefsTest::Remove(Keys::kGroup20A.status); },
         Slice(all, Keys::kGroup20A.status, 1)},
    };
    for (const LaterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PrefsTest::Reset();
        record->Enter();
        c.change();
        // Clears the record of writes but keeps the values, so that what follows belongs to the
        // second entry alone.
        PrefsTest::TheStore().writes.clear();
        record->Enter();
        EXPECT_EQ(PrefsTest::TheStore().writes, KeysOf(c.writes));
        for (const auto& [key, value] : c.writes)
            EXPECT_EQ(PrefsTest::Find(key), value) << key;
    }
}

TEST_F(StateThreeDefaultsTest, RefusedListsAreLoggedButARefusedNumberStopsTheRun)
{
    PrefsTest::TheStore().refused = {Keys::kGroup203.names, Keys::kGroup203.lists[1]};
    record->Enter();
    EXPECT_FALSE(PrefsTest::Find(Keys::kGroup203.names));
    EXPECT_FALSE(PrefsTest::Find(Keys::kGroup203.lists[1]));
    EXPECT_EQ(PrefsTest::Text(Keys::kGroup203.lists[2]), "1;2;3;4");
    // This is the last key of a first run, so finding it shows that all the groups were reached.
    EXPECT_EQ(PrefsTest::Find(Keys::kGroup20A.status), Value(-1)); // the run went on
    std::vector<std::string> listLines;
    for (const std::string& line : DataIOTest::LoggedLines())
        if (line.find("not stored") != std::string::npos)
            listLines.push_back(line);
    // The names are written before the lists, hence the order of the two lines.
    EXPECT_EQ(listLines, (std::vector<std::string>{std::string(Keys::kNamesNotStored) + Keys::kGroup203.names,
                                                   std::string(Keys::kListNotStored) + Keys::kGroup203.lists[1]}));

    // A refused number raises at its key: the group stays as far as it got,
    // and its status keeps later entries from completing it.
    PrefsTest::Reset();
    // This is the group's third key, after its status and first flag, so the error falls when the
    // group already looks present.
    PrefsTest::TheStore().refused = {Keys::kGroup204.flags[1]};
    EXPECT_EQ(RaisedName([&] { record->Enter(); }), "KeltoEngine.PlayerPrefsException");
    EXPECT_EQ(PrefsTest::TheStore().writes.back(), Keys::kGroup204.flags[0]);
    EXPECT_FALSE(PrefsTest::Find(Keys::kGroup205.status));
    PrefsTest::TheStore().refused.clear();
    // G204 is skipped because its status was stored before the error. G205 was never reached and
    // has no status, so it is written now.
    record->Enter();
    EXPECT_FALSE(PrefsTest::Find(Keys::kGroup204.flags[1]));
    EXPECT_EQ(PrefsTest::Find(Keys::kGroup205.status), Value(-1));
}
