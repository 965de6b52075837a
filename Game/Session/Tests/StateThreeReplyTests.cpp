// The state-three replies over the first-run defaults: for each payload,
// built byte by byte, exactly which preferences change and to what, and the
// error that ends a reply early (its lists then keep their stored texts).
#include "Game/Session/StateThreeKeys.h"
#include "Game/Session/StateThreeRecord.h"
#include "Game/Session/Tests/SessionPrefsFixture.h"
#include "Game/Session/Tests/SessionTestSupport.h"

using namespace Game;
using Aotrun::Ref;
using DataIOTest::RaisedName;
using PrefsTest::Value;
namespace Keys = Game::StateThreeKeys;

namespace
{
using Changes = std::map<std::string, Value>;
using Payload = std::vector<uint8_t>;

// Takes 64-bit values so that both -5 and 0xFFFFFFFF can be listed without a narrowing error. The
// cast keeps the low 32 bits, which makes -5 the bytes FB FF FF FF.
Payload Words(std::initializer_list<int64_t> words)
{
    Payload bytes;
    for (int64_t word : words)
    {
        const uint32_t bits = static_cast<uint32_t>(word);
        bytes.insert(bytes.end(), {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)});
    }
    return bytes;
}

// A 32-byte text field.
Payload Text(const std::u16string& text)
{
    // The unused bytes stay zero. At most 16 UTF-16 units fit, and a longer text would be written
    // past the end.
    Payload bytes(32, 0);
    for (size_t i = 0; i < text.size(); ++i)
    {
        bytes[2 * i] = uint8_t(text[i]);
        bytes[2 * i + 1] = uint8_t(text[i] >> 8);
    }
    return bytes;
}

// Takes the left side by value and appends to that copy, so a payload can be written as a sum of
// its fields in wire order.
Payload operator+(Payload a, const Payload& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Entry k of a 0x201 page: 100 k + 1 .. 100 k + 11.
Payload PageEntry(int32_t k)
{
    Payload bytes;
    // Word j of an entry belongs to list j - 1, and the hundreds tell the entry, so a value put in
    // the wrong list or position is recognisable.
    for (int32_t j = 1; j <= 11; ++j)
        bytes = bytes + Words({100 * k + j});
    return bytes;
}

// The eleven G201 lists with entries 2 and 3 from page entries 0 and 1.
Changes PagedLists()
{
    // List 0 becomes "1;2;1;101" and list 10 becomes "1;2;11;111"; the first two elements are the
    // defaults.
    Changes lists;
    for (int32_t j = 0; j < 11; ++j)
        lists[Keys::kGroup201.lists[j]] =
            std::string("1;2;") + std::to_string(j + 1) + ";" + std::to_string(100 + j + 1);
    return lists;
}

// insert keeps the value from the first map when both hold a key, so the two should not overlap.
Changes With(Changes a, const Changes& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// One reply with the full set of differences it must leave against the first-run defaults. A case
// that raises still lists what was stored before the error.
struct ReplyCase
{
    const char* name;
    int32_t id;
    Payload payload;
    // A field that is sent with its default value does not belong here. The head 1, 1, 1, 0, 0,
    // 10, 2 of a 0x203 reply therefore lists just the status and the count. An edit made by the
    // before function does belong here, since the defaults are copied earlier.
    Changes changes;        // every preference the reply changes
    const char* raised = ""; // the error ending it
    void (*before)() = nullptr;
};

// These names stand at namespace scope, so the captureless lambdas in the table can use them too.
const Keys::ListGroup& g203 = Keys::kGroup203;
const Keys::ListGroup& g204 = Keys::kGroup204;
const Keys::ListGroup& g205 = Keys::kGroup205;
const Keys::PagedGroup& g201 = Keys::kGroup201;
const Keys::TextGroup& g207 = Keys::kGroup207;
const Keys::ValueGroup& g209 = Keys::kGroup209;
const Keys::ValueGroup& g202 = Keys::kGroup202;

// The table is built on the first call and shared by both tests, so they must not change it.
const std::vector<ReplyCase>& ReplyCases()
{
    // List replies store their head first, then read the stored texts, replace entries from index
    // 0 and write the texts back at the end. A fifth entry in 0x205 has no place in the
    // four-element lists and raises at index 4, and a payload one entry short raises as well;
    // either way the head stays stored and the lists keep their old texts. A stored "1;;2" fails
    // in the same place even when the reply has no entries.
    static const std::vector<ReplyCase> s_Cases = {
        {"0x203 refused: its status only", 0x203, Words({0, 9, 9, 9, 9, 9, 9}), {{g203.status, 0}}},
        {"0x203 with no entries: head values, lists stored back as they were", 0x203, Words({1, 5, 6, 7, 8, 9, 0}),
         {{g203.status, 1}, {g203.flags[2], 5}, {g203.flags[3], 6}, {g203.values[0], 7}, {g203.values[1], 8},
          {g203.values[2], 9}, {g203.count, 0}}},
        {"0x203 with two entries replaces entries 0 and 1 only", 0x203,
         Words({1, 1, 1, 0, 0, 10, 2}) + Text(u"Alpha") + Words({0xFFFFFFFF, 20, 30, 40}) + Text(u"Beta") +
             Words({11, 21, 31, 41}),
         {{g203.status, 1}, {g203.count, 2}, {g203.names, std::string("Alpha|Beta|Room3|Room4")},
          {g203.lists[0], std::string("-1;11;3;4")}, {g203.lists[1], std::string("20;21;3;4")},
          {g203.lists[2], std::string("30;31;3;4")}, {g203.lists[3], std::string("40;41;3;4")}}},
        {"0x204: a name holding the list separator is stored with U+FFFD", 0x204,
         Words({1, 1, 1, 0, 0, 10, 1}) + Text(u"a|b") + Words({7, 8, 9, 10}),
         {{g204.status, 1}, {g204.count, 1}, {g204.names, std::string("a\xEF\xBF\xBD" "b|Server2|Server3|Server4")},
          {g204.lists[0], std::string("7;2;3;4")}, {g204.lists[1], std::string("8;2;3;4")},
          {g204.lists[2], std::string("9;2;3;4")}, {g204.lists[3], std::string("10;2;3;4")}}},
        {"0x205 with five entries ends at the fifth, its lists unchanged", 0x205,
         Words({1, 2, 3, 4, 5, 6, 7, 5}) + Text(u"e0") + Words({1, 1, 1, 1, 1}) + Text(u"e1") + Words({1, 1, 1, 1, 1}) +
             Text(u"e2") + Words({1, 1, 1, 1, 1}) + Text(u"e3") + Words({1, 1, 1, 1, 1}) + Text(u"e4") +
             Words({1, 1, 1, 1, 1}),
         {{g205.status, 1}, {g205.flags[2], 2}, {g205.flags[3], 3}, {g205.values[0], 4}, {g205.values[1], 5},
          {g205.values[2], 6}, {g205.values[3], 7}, {g205.count, 5}},
         "System.IndexOutOfRangeException"},
        {"0x205 one entry short of its count", 0x205,
         Words({1, 1, 1, 0, 0, 10, 10, 2}) + Text(u"only") + Words({9, 9, 9, 9, 9}),
         {{g205.status, 1}, {g205.count, 2}},
         "System.ArgumentException"},
        {"0x203 over a stored list that does not parse", 0x203, Words({1, 1, 1, 0, 0, 10, 0}),
         {{g203.status, 1}, {g203.count, 0}, {g203.lists[1], std::string("1;;2")}},
         "System.FormatException",
         [] { PrefsTest::TheStore().values[g203.lists[1]] = std::string("1;;2"); }},
        {"0x201 start 2 count 2 replaces entries 2 and 3 of all eleven lists", 0x201,
         Words({0xFFFFFFFF, 2, 2}) + PageEntry(0) + PageEntry(1),
         With({{g201.status, 1}, {g201.values[0], -1}, {g201.values[1], 2}, {g201.values[2], 2}}, PagedLists())},
        {"0x201 start 0 count 0 reads no list", 0x201, Words({7, 0, 0}),
         {{g201.status, 1}, {g201.values[0], 7}, {g201.total, 0}, {g201.lists[0], std::string("unreadable")}},
         "",
         [] { PrefsTest::TheStore().values[g201.lists[0]] = std::string("unreadable"); }},
        {"0x201 count 0 start 3 stores the lists back", 0x201, Words({0, 3, 0}),
         {{g201.status, 1}, {g201.values[1], 3}, {g201.total, 3}}},
        {"0x201 page past the lists' end", 0x201, Words({0, 3, 2}) + PageEntry(0) + PageEntry(1),
         {{g201.status, 1}, {g201.values[1], 3}, {g201.values[2], 2}, {g201.total, 5}},
         "System.IndexOutOfRangeException"},
        {"0x201 negative start", 0x201, Words({0, -1, 1}) + PageEntry(0),
         {{g201.status, 1}, {g201.values[1], -1}, {g201.values[2], 1}, {g201.total, 0}}},
        {"0x201 start + count wraps", 0x201, Words({0, 0x7FFFFFFF, 1}) + PageEntry(0),
         {{g201.status, 1}, {g201.values[1], 0x7FFFFFFF}, {g201.values[2], 1}, {g201.total, INT32_MIN}},
         "System.IndexOutOfRangeException"},
        {"0x202 stores every field whatever its status", 0x202,
         Words({-5, 0xFFFFFFFF, 2, 3, 4, 5, 6, 7, 8, 9}),
         {{g202.status, -5}, {g202.values[0], -1}, {g202.values[1], 2}, {g202.values[2], 3}, {g202.values[3], 4},
          {g202.values[4], 5}, {g202.values[5], 6}, {g202.values[6], 7}, {g202.values[7], 8},
          {g202.values[8], 9}}},
        {"0x207 accepted", 0x207, Words({1, 2, 3, 4, 5, 6, 7, 8}) + Text(u"Hero") + Words({0x80000000}),
         {{g207.status, 1}, {g207.flags[2], 2}, {g207.flags[3], 3}, {g207.values[0], 4}, {g207.values[1], 5},
          {g207.values[2], 6}, {g207.values[3], 7}, {g207.values[4], 8}, {g207.text, std::string("Hero")},
          {g207.values[5], INT32_MIN}}},
        {"0x207 refused", 0x207, Words({2, 2, 3, 4, 5, 6, 7, 8}) + Text(u"Hero") + Words({5}), {{g207.status, 2}}},
        {"0x209 accepted", 0x209, Words({1, 11, 12}),
         {{g209.status, 1}, {g209.values[0], 11}, {g209.values[1], 12}}},
        {"0x209 refused", 0x209, Words({3, 11, 12}), {{g209.status, 3}}},
        {"0x20A replaces G209's values, not its status", 0x20A, Words({1, 21, 22}),
         {{Keys::kGroup20A.status, 1}, {g209.values[0], 21}, {g209.values[1], 22}}},
        {"0x20A refused", 0x20A, Words({0, 21, 22}), {{Keys::kGroup20A.status, 0}}},
        {"0x206 stores nothing", 0x206, Words({1, 1, 1, 1, 1, 1, 1, 1}), {}},
        {"0x208 stores nothing", 0x208, Words({1, 1, 1, 1, 1, 1, 1, 1}), {}},
        {"0x200 stores nothing", 0x200, Words({1, 1, 1, 1, 1, 1, 1, 1}), {}},
        {"0x20B stores nothing", 0x20B, Words({1, 1, 1, 1, 1, 1, 1, 1}), {}},
        {"0x183 is not a state-3 reply", 0x183, Words({1, 1, 1, 1, 1, 1, 1, 1}), {}},
        {"0x209 one byte short", 0x209, Payload(11, 1), {}, "System.ArgumentException"},
        {"0x207 without a payload", 0x207, {}, {}, "System.ArgumentNullException"},
    };
    // In the 0x201 cases the total is start + count. Start 2 and count 2 give 4, which is the
    // default and so is not listed, while 3 + 2 gives 5 and runs past the four elements.
    // 0x7FFFFFFF + 1 wraps to INT32_MIN, which is stored before the index error. Where the total
    // is 0, as with -1 + 1, the lists are left alone and nothing is raised.
    return s_Cases;
}

// Reports added and altered keys with their new value. A key that disappeared gets a marker text
// that no case expects, so a reply that removes a preference fails its comparison.
Changes Diff(const std::map<std::string, Value>& before, const std::map<std::string, Value>& after)
{
    Changes changes;
    for (const auto& [key, value] : after)
    {
        const auto was = before.find(key);
        if (was == before.end() || was->second != value)
            changes[key] = value;
    }
    for (const auto& [key, value] : before)
        if (!after.count(key))
            changes[key] = std::string("(removed)");
    return changes;
}

class StateThreeReplyTest : public SessionPrefsTest
{
protected:
    Ref<StateThreeRecord> record = Aotrun::New<StateThreeRecord>();
};
} // namespace

TEST_F(StateThreeReplyTest, EachReplyChangesExactlyItsKeys)
{
    for (const ReplyCase& c : ReplyCases())
    {
        SCOPED_TRACE(c.name);
        PrefsTest::Reset();
        record->Enter();
        // A copy, taken before the case's own preparation, so that later writes to the store do
        // not alter it.
        const std::map<std::string, Value> defaults = PrefsTest::TheStore().values;
        if (c.before)
            c.before();
        // The empty 0x207 case is passed as a null array, because a missing payload raises a
        // different error from one that is too short.
        Ref<SessionTest::Bytes> payload = c.id == 0x207 && c.payload.empty() ? nullptr : SessionTest::ToArray(c.payload);
        // Starts at a value the check below rejects, so the result must really have been set by
        // the call.
        int32_t result = -1;
        EXPECT_EQ(RaisedName([&] { result = record->HandleMessage(c.id, int32_t(c.payload.size()) + 8, payload); }),
                  c.raised);
        // An empty expected name means that no error is due. After an error there is no returned
        // result to check.
        if (!*c.raised)
        {
            EXPECT_EQ(result, 0);
        }
        // Runs for the raising cases too, which pins down how far each of them got.
        EXPECT_EQ(Diff(defaults, PrefsTest::TheStore().values), c.changes);
    }
}

// Runs the whole table with the development build switched off, then sends one refused reply with
// it on again to show that the silence comes from the switch.
TEST_F(StateThreeReplyTest, ReleaseBuildsLogNothing)
{
    record->Enter();
    DataIOTest::SetDebugBuild(false);
    // The store is not reset between replies and the preparations are not run, so a case may end
    // differently here than above. RaisedName keeps an error from ending the loop, and only the
    // log is examined.
    for (const ReplyCase& c : ReplyCases())
        RaisedName([&] { record->HandleMessage(c.id, 0, SessionTest::ToArray(c.payload)); });
    EXPECT_TRUE(DataIOTest::LoggedLines().empty());

    DataIOTest::SetDebugBuild(true);
    record->HandleMessage(0x209, 12, SessionTest::ToArray(Words({3, 11, 12})));
    // A refused reply logs two lines, first the words received and then the refusal with its
    // status. The ASSERT guards the indexing that follows.
    ASSERT_EQ(DataIOTest::LoggedLines().size(), 2u);
    EXPECT_EQ(DataIOTest::LoggedLines()[0], std::string(Keys::kReply209) + " 3 11 12");
    EXPECT_EQ(DataIOTest::LoggedLines()[1], std::string(Keys::kReplyRefused) + "3");
}
