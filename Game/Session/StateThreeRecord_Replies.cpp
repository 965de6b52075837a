// The server's state-3 replies into their preference groups.
#include "Game/Session/StateThreeRecord.h"

#include "Game/Session/ReplyRecords.h"
#include "Game/Session/StateThreeRecord_Local.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/System/Text/StringBuilder.h"

namespace Game
{
namespace
{
using namespace StateThreeDetail;
using KeltoEngine::Debug;
using KeltoEngine::PlayerPrefs;
using Bytes = Array<uint8_t>;
namespace Keys = StateThreeKeys;

constexpr int32_t kAccepted = 1;
constexpr char16_t kReplacementCharacter = u'\uFFFD';

// The record's fields after label, in wire order; texts as they are.
struct FieldText
{
    Ref<System::Text::StringBuilder> line;

    template<class N>
    void operator()(N number)
    {
        // Widening to 64 bits lets one call serve the integer field types and keeps large unsigned
        // values positive: 4294967295 is printed as such, not as -1.
        line->Append(u' ')->Append(static_cast<int64_t>(number));
    }
    void operator()(const Ref<String>& text) { line->Append(u' ')->Append(text.Get()); }
};

template<class R>
void LogFields(const char* label, R record)
{
    // Returns before any text is built, so outside development builds the record's fields are not
    // even visited.
    if (!Debug::get_isDebugBuild())
        return;
    FieldText text{New<System::Text::StringBuilder>(String::New(label).Get())};
    record.Fields(text);
    Debug::Log(text.line->ToString());
}

void LogRefused(int32_t status)
{
    if (Debug::get_isDebugBuild())
        Debug::Log(String::New(Keys::kReplyRefused) + status);
}

// Unsigned fields keep their bits.
int32_t Bits(uint32_t value) { return static_cast<int32_t>(value); }

// Result k belongs to keys[k]. The handlers index the lists by that position and StoreLists writes
// them back in the same order, so the order of the key table decides which entry field lands under
// which key.
Ref<Array<Ref<Array<int32_t>>>> LoadLists(const char* const* keys, int32_t count)
{
    Ref<Array<Ref<Array<int32_t>>>> lists = Array<Ref<Array<int32_t>>>::New(count);
    for (int32_t k = 0; k < count; ++k)
        lists[k] = PreferenceArrays::GetIntArray(Key(keys[k]));
    return lists;
}

void StoreLists(const char* const* keys, const Ref<Array<Ref<Array<int32_t>>>>& lists)
{
    // Runs to the number of loaded lists, so keys must be the same table that LoadLists was given.
    for (int32_t k = 0; k < lists->Length(); ++k)
        StoreList(keys[k], lists[k]);
}

// One name at index i; a separator inside it would split the stored list.
void PutName(const Ref<Array<String>>& names, int32_t i, const Ref<String>& name)
{
    const char16_t separator = static_cast<char16_t>(PreferenceArrays::textSeparator[0]);
    // One character replaces one character, so the name keeps its length and still fills exactly
    // one slot of the stored list.
    names[i] = name->Replace(separator, kReplacementCharacter);
}

// 0x203, 0x204, 0x205: the head's values, then count entries into the names
// and number lists by index.
template<class Head, class Entry>
void StoreListReply(const Keys::ListGroup& group, const char* label, const Ref<Bytes>& payload)
{
    Head head = Head::FromBytes(payload);
    // Stored before the acceptance test, so a refusal is recorded too, while the group's older
    // values and lists stay as they were.
    StoreInt(group.status, head.status);
    LogFields(label, head);
    if (head.status != kAccepted)
    {
        LogRefused(head.status);
        return;
    }
    // Only the third and fourth flags are written here; the first two keep what the store holds.
    StoreInt(group.flags[2], head.flag3);
    StoreInt(group.flags[3], head.flag4);
    StoreInt(group.values[0], head.value1);
    StoreInt(group.values[1], head.value2);
    StoreInt(group.values[2], head.value3);
    // Decided at compile time: a head type without value4 drops this store. The group's fourth
    // value key is null for G203 and G204, so their heads must not have that field.
    if constexpr (requires { head.value4; })
        StoreInt(group.values[3], head.value4);
    StoreInt(group.count, head.count);

    // The stored arrays are loaded and changed in place, not rebuilt to the new count. With four
    // stored entries and a count of 2, indexes 0 and 1 are replaced and 2 and 3 keep their older
    // contents, so readers must go by the count key rather than the array length.
    Ref<Array<String>> names = PreferenceArrays::GetStringArray(Key(group.names));
    Ref<Array<Ref<Array<int32_t>>>> lists = LoadLists(group.lists, group.listCount);
    for (int32_t i = 0; i < head.count; ++i)
    {
        // Entries follow the head without gaps. With a head of 20 bytes and entries of 12, for
        // example, entry 2 would start at 20 + 12 * 2 = 44.
        Entry entry = Entry::FromBytes(ReplyRecords::SliceBytes(payload, Head::Size + Entry::Size * i, Entry::Size));
        LogFields(Keys::kEntryLabel, entry);
        PutName(names, i, entry.name);
        lists[0][i] = Bits(entry.item1);
        lists[1][i] = entry.item2;
        lists[2][i] = entry.item3;
        lists[3][i] = entry.item4;
        // Matches the group's listCount: lists[4] exists only when five lists were loaded, so an
        // entry type with item5 needs a group with five list keys.
        if constexpr (requires { entry.item5; })
            lists[4][i] = entry.item5;
    }
    StoreNames(group.names, names);
    StoreLists(group.lists, lists);
}

// 0x201: a page of entries start .. start + count - 1 of the eleven lists.
void StorePagedReply(const Ref<Bytes>& payload)
{
    const Keys::PagedGroup& group = Keys::kGroup201;
    Reply201Head head = Reply201Head::FromBytes(payload);
    // This reply has no acceptance test: once its head decodes, the group counts as accepted.
    StoreInt(group.status, kAccepted);
    StoreInt(group.values[0], Bits(head.value));
    StoreInt(group.values[1], head.start);
    StoreInt(group.values[2], head.count);
    // The total is the end of this page, not a sum over pages: start 8 and count 4 store 12.
    StoreInt(group.total, head.start + head.count);
    LogFields(Keys::kReply201, head);
    // An empty page at start 0 ends here, leaving the older lists in the store although the total
    // is now 0. An empty page with a later start goes on, and its lists are stored back with no
    // entry changed.
    if (head.start + head.count == 0)
        return;

    Ref<Array<Ref<Array<int32_t>>>> lists = LoadLists(group.lists, 11);
    for (int32_t i = 0; i < head.count; ++i)
    {
        Reply201Entry entry = Reply201Entry::FromBytes(
            ReplyRecords::SliceBytes(payload, Reply201Head::Size + Reply201Entry::Size * i, Reply201Entry::Size));
        LogFields(Keys::kEntryLabel, entry);
        // Turns the position in the page into the position in the full lists: with start 2,
        // entries 0 and 1 go to indexes 2 and 3, and those before the page stay.
        const int32_t at = head.start + i;
        lists[0][at] = entry.item1;
        lists[1][at] = Bits(entry.item2);
        lists[2][at] = entry.item3;
        lists[3][at] = entry.item4;
        lists[4][at] = entry.item5;
        lists[5][at] = entry.item6;
        lists[6][at] = entry.item7;
        lists[7][at] = entry.item8;
        lists[8][at] = entry.item9;
        lists[9][at] = entry.item10;
        lists[10][at] = entry.item11;
    }
    StoreLists(group.lists, lists);
}

// Whatever its status.
void StoreReply202(const Ref<Bytes>& payload)
{
    const Keys::ValueGroup& group = Keys::kGroup202;
    // The reply is decoded in full before the first store, so a payload too short for it changes
    // no key.
    Reply202 reply = Reply202::FromBytes(payload);
    StoreInt(group.status, reply.status);
    StoreInt(group.values[0], Bits(reply.value1));
    StoreInt(group.values[1], Bits(reply.value2));
    StoreInt(group.values[2], reply.value3);
    StoreInt(group.values[3], reply.value4);
    StoreInt(group.values[4], reply.value5);
    StoreInt(group.values[5], reply.value6);
    StoreInt(group.values[6], reply.value7);
    StoreInt(group.values[7], reply.value8);
    StoreInt(group.values[8], reply.value9);
    LogInDevelopment(String::New(Keys::kReply202Stored));
}

void StoreReply207(const Ref<Bytes>& payload)
{
    const Keys::TextGroup& group = Keys::kGroup207;
    Reply207 reply = Reply207::FromBytes(payload);
    // As with the list replies, a refused status replaces the stored one and nothing else in the
    // group changes.
    StoreInt(group.status, reply.status);
    LogFields(Keys::kReply207, reply);
    if (reply.status != kAccepted)
    {
        LogRefused(reply.status);
        return;
    }
    StoreInt(group.flags[2], reply.flag3);
    StoreInt(group.flags[3], reply.flag4);
    StoreInt(group.values[0], reply.value1);
    StoreInt(group.values[1], reply.value2);
    StoreInt(group.values[2], reply.value3);
    StoreInt(group.values[3], reply.value4);
    StoreInt(group.values[4], reply.value5);
    // Stored as received: this key holds a single text, not a joined list, so a separator in it
    // needs no replacing.
    PlayerPrefs::SetString(Key(group.text), reply.text);
    StoreInt(group.values[5], Bits(reply.value6));
}

// 0x209 into G209; 0x20A into its own status and G209's two values.
template<class Reply>
void StoreValuePair(const Keys::ValueGroup& statusGroup, const char* label, const Ref<Bytes>& payload)
{
    Reply reply = Reply::FromBytes(payload);
    // statusGroup selects only where the status goes, so a refused 0x20A leaves G209's own status
    // alone.
    StoreInt(statusGroup.status, reply.status);
    LogFields(label, reply);
    if (reply.status != kAccepted)
    {
        LogRefused(reply.status);
        return;
    }
    // Both replies write these two keys, so they hold the values of whichever was accepted last.
    StoreInt(Keys::kGroup209.values[0], reply.value1);
    StoreInt(Keys::kGroup209.values[1], reply.value2);
}
} // namespace

int32_t StateThreeRecord::HandleMessage(int32_t id, int32_t /*length*/, Ref<Array<uint8_t>> payload)
{
    // Each handler decodes the payload itself and writes straight to the preferences; no field of
    // the record changes. An id without a case is ignored silently, while 0x206 and 0x208 leave a
    // line in development builds.
    switch (id)
    {
    case 0x201:
        StorePagedReply(payload);
        break;
    case 0x202:
        StoreReply202(payload);
        break;
    case 0x203:
        // The head and entry types must fit the group: they decide how the payload is cut and
        // whether a fourth value and a fifth list are stored.
        StoreListReply<Reply203Head, Reply203Entry>(Keys::kGroup203, Keys::kReply203, payload);
        break;
    case 0x204:
        StoreListReply<Reply204Head, Reply204Entry>(Keys::kGroup204, Keys::kReply204, payload);
        break;
    case 0x205:
        StoreListReply<Reply205Head, Reply205Entry>(Keys::kGroup205, Keys::kReply205, payload);
        break;
    case 0x206:
        LogInDevelopment(String::New(Keys::kReply206));
        break;
    case 0x207:
        StoreReply207(payload);
        break;
    case 0x208:
        LogInDevelopment(String::New(Keys::kReply208));
        break;
    case 0x209:
        StoreValuePair<Reply209>(Keys::kGroup209, Keys::kReply209, payload);
        break;
    case 0x20A:
        StoreValuePair<Reply20A>(Keys::kGroup20A, Keys::kReply20A, payload);
        break;
    default:
        break;
    }
    return 0;
}
} // namespace Game
