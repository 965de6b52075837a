/*
 * Fills three lists with records read from rows of text, in two ways. RecordCollection hands whole
 * row sets to bounded lists that make the records themselves, while RecordTables checks
 * capacities, makes the records and sorts the lists here. In RecordTables a list number picks the
 * list, and Add and Remove each pass the work to one shared template. Sorting can move records, so
 * an index holds only until the next change or sort.
 */
#include "Game/DataIO/RecordTables.h"

#include "Game/Core/DevelopmentLog.h"
#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using System::String;

namespace
{
// Rows as the raw entries of a bounded list (string[][] is an object[]).
Ref<Array<System::Object>> AsEntries(Ref<Array<Array<String>>> rows) { return Cast<Array<System::Object>>(rows); }
} // namespace

void RecordCollection::ctor(Ref<Array<int32_t>> capacities)
{
    sevenColumnRecords = New<SevenColumnRecordList>(capacities[0]);
    eightColumnRecords = New<EightColumnRecordList>(capacities[1]);
    tenColumnRecords = New<TenColumnRecordList>(capacities[2]);
}

bool RecordCollection::LoadAll(Ref<RowSets> rows) { return LoadAll(rows[0], rows[1], rows[2]); }

bool RecordCollection::LoadAll(Ref<Rows> sevenColumnRows, Ref<Rows> eightColumnRows, Ref<Rows> tenColumnRows)
{
    // The && stops at the first list that refuses a row: later lists are not touched, and lists
    // loaded before it keep their rows.
    return sevenColumnRecords->AddRange(AsEntries(sevenColumnRows), false) &&
           eightColumnRecords->AddRange(AsEntries(eightColumnRows), false) &&
           tenColumnRecords->AddRange(AsEntries(tenColumnRows), false);
}

void RecordTables::ctor(Ref<Array<int32_t>> capacities)
{
    sevenColumnCapacity = capacities[0];
    eightColumnCapacity = capacities[1];
    tenColumnCapacity = capacities[2];
    sevenColumnRecords = New<System::Collections::Generic::List<SevenColumnRecord>>();
    eightColumnRecords = New<System::Collections::Generic::List<EightColumnRecord>>();
    tenColumnRecords = New<System::Collections::Generic::List<TenColumnRecord>>();
}

bool RecordTables::LoadAll(Ref<RowSets> rows) { return LoadAll(rows[0], rows[1], rows[2]); }

bool RecordTables::LoadAll(Ref<Rows> sevenColumnRows, Ref<Rows> eightColumnRows, Ref<Rows> tenColumnRows)
{
    return Load(0, sevenColumnRows) && Load(1, eightColumnRows) && Load(2, tenColumnRows);
}

bool RecordTables::Load(int32_t list, Ref<Rows> rows)
{
    // Checked first because the sort below treats any number other than 0 and 1 as list 2.
    if (list < 0 || list > 2)
        return false;
    bool all = true;
    // Adding unsorted leaves one sort for the end, which also runs after a refusal. With capacity
    // 3, an empty list and five rows, three go in, the fourth is refused, the fifth is never
    // tried, and the result is false.
    for (int32_t i = 0; i < rows->Length() && all; ++i)
        all = Add(list, rows[i], false);
    if (list == 0)
        sevenColumnRecords->Sort();
    else if (list == 1)
        eightColumnRecords->Sort();
    else
        tenColumnRecords->Sort();
    return all;
}

template <class R>
bool RecordTables::AddTo(Ref<System::Collections::Generic::List<R>> records, int32_t capacity, Ref<Row> row,
                         bool sortNow)
{
    // Capacity is tested before the row is read, so a full list refuses even a row that would
    // raise.
    if (records->Count() >= capacity)
    {
        LogInDevelopment("RecordTables: the list is full"_s);
        return false;
    }
    Ref<R> record = New<R>();
    // Read before it is added: a row that raises leaves the list as it was.
    record->SetValues(row);
    records->Add(record);
    if (sortNow)
        records->Sort();
    LogInDevelopment("RecordTables: count "_s + records->Count());
    return true;
}

bool RecordTables::Add(int32_t list, Ref<Row> row, bool sortNow)
{
    switch (list)
    {
    case 0:
        return AddTo(sevenColumnRecords, sevenColumnCapacity, row, sortNow);
    case 1:
        return AddTo(eightColumnRecords, eightColumnCapacity, row, sortNow);
    case 2:
        return AddTo(tenColumnRecords, tenColumnCapacity, row, sortNow);
    default:
        return false;
    }
}

template <class R>
bool RecordTables::RemoveFrom(Ref<System::Collections::Generic::List<R>> records, int32_t index)
{
    // Unlike Get, an index outside the list gives false here instead of raising.
    if (records->Count() > 0 && index >= 0 && index < records->Count())
    {
        records->RemoveAt(index);
        records->Sort();
        LogInDevelopment("RecordTables: count "_s + records->Count());
        return true;
    }
    LogInDevelopment("RecordTables: nothing to remove at index "_s + index);
    return false;
}

bool RecordTables::Remove(int32_t list, int32_t index)
{
    switch (list)
    {
    case 0:
        return RemoveFrom(sevenColumnRecords, index);
    case 1:
        return RemoveFrom(eightColumnRecords, index);
    case 2:
        return RemoveFrom(tenColumnRecords, index);
    default:
        return false;
    }
}

Ref<DataRecord> RecordTables::Get(int32_t list, int32_t index)
{
    // Hands out the list's own record, not a copy, so changes to it show in the list; its position
    // is only reconsidered at the next Sort.
    switch (list)
    {
    case 0:
        return sevenColumnRecords->get_Item(index);
    case 1:
        return eightColumnRecords->get_Item(index);
    case 2:
        return tenColumnRecords->get_Item(index);
    default:
        return nullptr;
    }
}

int32_t RecordTables::Count(int32_t list)
{
    switch (list)
    {
    case 0:
        return sevenColumnRecords->Count();
    case 1:
        return eightColumnRecords->Count();
    case 2:
        return tenColumnRecords->Count();
    default:
        return 0;
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RecordCollection, "Assembly-CSharp", "Game", "RecordCollection") {}
KELTO_REGISTER_CLASS(Game::RecordTables, "Assembly-CSharp", "Game", "RecordTables") {}
