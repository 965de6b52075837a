/*
 * Turns raw rows into typed records for the bounded lists. Each list passes its size limit to the
 * base class and overrides CreateItem, which hands the entry to ReadRecord with the list's own
 * record type. The short and full lists also route GetLabel through KeyAt to KeyOfItem, so their
 * label and their key are the same text.
 */
#include "Game/DataIO/RecordLists.h"

#include "Game/Core/DevelopmentLog.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using System::String;

namespace
{
// A record of kind R read from a raw entry (a row of texts).
template <class R>
Ref<R> ReadRecord(Ref<System::Object> entry)
{
    Ref<R> record = New<R>();
    // The entry arrives typed as a plain object, so it is cast back to a row before reading. If
    // the cast or SetValues raises, the new record is dropped and the caller gets none.
    record->SetValues(Cast<Array<String>>(entry));
    return record;
}

// A template because the two lists that use it derive from different BoundedList types; L needs a
// GetItem whose records have a key field.
template <class L>
Ref<String> KeyOfItem(L& list, int32_t index)
{
    Ref<String> key = list.GetItem(index)->key;
    LogInDevelopment("RecordList: key "_s + key);
    return key;
}
} // namespace

void ShortRecordList::ctor(int32_t maxCount) { Super::ctor(maxCount); }
Ref<ShortRecord> ShortRecordList::CreateItem(Ref<System::Object> entry) { return ReadRecord<ShortRecord>(entry); }
Ref<String> ShortRecordList::KeyAt(int32_t index) { return KeyOfItem(*this, index); }
// Calls KeyAt rather than reading the record itself, so a change to the key lookup also changes
// the label.
Ref<String> ShortRecordList::GetLabel(int32_t index) { return KeyAt(index); }

void SevenColumnRecordList::ctor(int32_t maxCount) { Super::ctor(maxCount); }
Ref<SevenColumnRecord> SevenColumnRecordList::CreateItem(Ref<System::Object> entry)
{
    return ReadRecord<SevenColumnRecord>(entry);
}

void EightColumnRecordList::ctor(int32_t maxCount) { Super::ctor(maxCount); }
Ref<EightColumnRecord> EightColumnRecordList::CreateItem(Ref<System::Object> entry)
{
    return ReadRecord<EightColumnRecord>(entry);
}

void TenColumnRecordList::ctor(int32_t maxCount) { Super::ctor(maxCount); }
Ref<TenColumnRecord> TenColumnRecordList::CreateItem(Ref<System::Object> entry)
{
    return ReadRecord<TenColumnRecord>(entry);
}

void SortedRecordList::ctor(int32_t maxCount) { Super::ctor(maxCount); }
Ref<SortedRecord> SortedRecordList::CreateItem(Ref<System::Object> entry) { return ReadRecord<SortedRecord>(entry); }

void FullRecordList::ctor(int32_t maxCount) { Super::ctor(maxCount); }
Ref<FullRecord> FullRecordList::CreateItem(Ref<System::Object> entry) { return ReadRecord<FullRecord>(entry); }
Ref<String> FullRecordList::KeyAt(int32_t index) { return KeyOfItem(*this, index); }
Ref<String> FullRecordList::GetLabel(int32_t index) { return KeyAt(index); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ShortRecordList, "Assembly-CSharp", "Game", "ShortRecordList") {}
KELTO_REGISTER_CLASS(Game::SevenColumnRecordList, "Assembly-CSharp", "Game", "SevenColumnRecordList") {}
KELTO_REGISTER_CLASS(Game::EightColumnRecordList, "Assembly-CSharp", "Game", "EightColumnRecordList") {}
KELTO_REGISTER_CLASS(Game::TenColumnRecordList, "Assembly-CSharp", "Game", "TenColumnRecordList") {}
KELTO_REGISTER_CLASS(Game::SortedRecordList, "Assembly-CSharp", "Game", "SortedRecordList") {}
KELTO_REGISTER_CLASS(Game::FullRecordList, "Assembly-CSharp", "Game", "FullRecordList") {}
