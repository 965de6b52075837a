/*
 * Fills the player preferences with first-run defaults when the session enters state 3, so that
 * the reply handlers later find names and number lists to write into. Each group writer returns at
 * once if its status key exists; otherwise it stores the status and then the rest. Groups with
 * lists store their count before the lists, because the list length is read back from that key.
 */
#include "Game/Session/StateThreeRecord.h"

#include "Game/Session/StateThreeRecord_Local.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
namespace
{
using namespace StateThreeDetail;
using KeltoEngine::PlayerPrefs;
namespace Keys = StateThreeKeys;

constexpr int32_t kNotStored = -1;
constexpr int32_t kFlagDefault = 1;
constexpr int32_t kListLength = 4;
constexpr int32_t kLimitDefault = 10;
constexpr int32_t kLastValueDefault = 1; // G207's value6

// 1, 2, ..., length.
Ref<Array<int32_t>> Counting(int32_t length)
{
    Ref<Array<int32_t>> list = Array<int32_t>::New(length);
    for (int32_t i = 0; i < length; ++i)
        list[i] = i + 1;
    return list;
}

// The list length is read back from the store, as the replies read it.
void StoreDefaultLists(const char* lengthKey, const char* const* lists, int32_t listCount, const char* namesKey,
                       const char* namePrefix)
{
    const int32_t length = PlayerPrefs::GetInt(Key(lengthKey));
    if (namesKey)
    {
        Ref<Array<String>> names = Array<String>::New(length);
        // Names count from one while the array counts from zero: prefix "Room" and length 4 give
        // Room1 to Room4.
        for (int32_t i = 0; i < length; ++i)
            names[i] = String::New(namePrefix) + System::Int32::ToString(i + 1);
        StoreNames(namesKey, names);
    }
    Ref<Array<int32_t>> counting = Counting(length);
    for (int32_t k = 0; k < listCount; ++k)
        StoreList(lists[k], counting);
}

void WriteListGroup(const Keys::ListGroup& group)
{
    if (PlayerPrefs::HasKey(Key(group.status)))
        return;
    StoreInt(group.status, kNotStored);
    for (const char* flag : group.flags)
        StoreInt(flag, kFlagDefault);
    // valueCount keeps the loop off the null fourth slot of G203 and G204. The first two values
    // start at 0, the third and G205's fourth at 10.
    for (int32_t v = 0; v < group.valueCount; ++v)
        StoreInt(group.values[v], v < 2 ? 0 : kLimitDefault);
    // Must come before StoreDefaultLists, which sizes the arrays from this key.
    StoreInt(group.count, kListLength);
    StoreDefaultLists(group.count, group.lists, group.listCount, group.names, group.namePrefix);
}

void WriteTextGroup(const Keys::TextGroup& group)
{
    if (PlayerPrefs::HasKey(Key(group.status)))
        return;
    StoreInt(group.status, kNotStored);
    for (const char* flag : group.flags)
        StoreInt(flag, kFlagDefault);
    for (int32_t v = 0; v < 4; ++v)
        StoreInt(group.values[v], 0);
    // Index 4 is value5, the only one of the six that starts at 10.
    StoreInt(group.values[4], kLimitDefault);
    PlayerPrefs::SetString(Key(group.text), String::New(group.defaultText));
    StoreInt(group.values[5], kLastValueDefault);
}

void WriteValueGroup(const Keys::ValueGroup& group)
{
    if (PlayerPrefs::HasKey(Key(group.status)))
        return;
    StoreInt(group.status, kNotStored);
    // G20A has a valueCount of 0, so it gets its status and nothing else.
    for (int32_t v = 0; v < group.valueCount; ++v)
        StoreInt(group.values[v], 0);
}

void WritePagedGroup(const Keys::PagedGroup& group)
{
    if (PlayerPrefs::HasKey(Key(group.status)))
        return;
    StoreInt(group.status, kNotStored);
    for (const char* value : group.values)
        StoreInt(value, 0);
    StoreInt(group.total, kListLength);
    // With a null names key the names step is skipped and the null prefix is never read.
    StoreDefaultLists(group.total, group.lists, 11, nullptr, nullptr);
}
} // namespace

int32_t StateThreeRecord::Enter()
{
    WriteDefaults();
    return 0;
}

void StateThreeRecord::WriteDefaults()
{
    WriteListGroup(Keys::kGroup203);
    WriteListGroup(Keys::kGroup204);
    WriteListGroup(Keys::kGroup205);
    WriteTextGroup(Keys::kGroup207);
    WriteValueGroup(Keys::kGroup209);
    WritePagedGroup(Keys::kGroup201);
    WriteValueGroup(Keys::kGroup202);
    WriteValueGroup(Keys::kGroup20A);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::StateThreeRecord, "Assembly-CSharp", "Game", "StateThreeRecord") {}
