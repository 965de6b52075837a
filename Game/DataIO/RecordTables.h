#pragma once
// The record groups: RecordCollection holds three bounded record lists
// (seven-, eight- and ten-column records); RecordTables holds three plain
// lists of the same kinds with a capacity each. Both are made from an array
// of three capacities (a shorter one raises IndexOutOfRangeException) and
// load rows list by list, stopping at the first list that does not take all
// its rows. List numbers other than 0, 1 and 2 give false (Get: null).
//
// Thread: main thread only.

#include "Game/DataIO/RecordLists.h"

namespace Game
{
class RecordCollection : public System::Object
{
    KELTO_MANAGED_CLASS(RecordCollection, System::Object)

    using Rows = Array<Array<System::String>>;
    using RowSets = Array<Array<Array<System::String>>>;

    KELTO_FIELD(public, Ref<SevenColumnRecordList>, sevenColumnRecords);
    KELTO_FIELD(public, Ref<EightColumnRecordList>, eightColumnRecords);
    KELTO_FIELD(public, Ref<TenColumnRecordList>, tenColumnRecords);

    KELTO_CTOR(public, (Ref<Array<int32_t>> capacities));
    // Each list's rows through its AddRange (no sort per row); true when
    // every list took all its rows.
    KELTO_METHOD(public, bool, LoadAll, (Ref<RowSets> rows));
    KELTO_METHOD(public, bool, LoadAll,
                 (Ref<Rows> sevenColumnRows, Ref<Rows> eightColumnRows, Ref<Rows> tenColumnRows));
};

class RecordTables : public System::Object
{
    KELTO_MANAGED_CLASS(RecordTables, System::Object)

    using Row = Array<System::String>;
    using Rows = Array<Array<System::String>>;
    using RowSets = Array<Array<Array<System::String>>>;

    KELTO_FIELD(public, Ref<System::Collections::Generic::List<SevenColumnRecord>>, sevenColumnRecords);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<EightColumnRecord>>, eightColumnRecords);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<TenColumnRecord>>, tenColumnRecords);
    KELTO_FIELD(public, int32_t, sevenColumnCapacity);
    KELTO_FIELD(public, int32_t, eightColumnCapacity);
    KELTO_FIELD(public, int32_t, tenColumnCapacity);

    KELTO_CTOR(public, (Ref<Array<int32_t>> capacities));
    KELTO_METHOD(public, bool, LoadAll, (Ref<RowSets> rows));
    KELTO_METHOD(public, bool, LoadAll,
                 (Ref<Rows> sevenColumnRows, Ref<Rows> eightColumnRows, Ref<Rows> tenColumnRows));
    // Adds the rows in order without sorting, stopping at the first refused;
    // sorts once; true when every row was added.
    KELTO_METHOD(public, bool, Load, (int32_t list, Ref<Rows> rows));
    // A record of the list's kind read from row, when the list has room.
    KELTO_METHOD(public, bool, Add, (int32_t list, Ref<Row> row, bool sortNow));
    // Removes the record at index and sorts; false outside the list.
    KELTO_METHOD(public, bool, Remove, (int32_t list, int32_t index));
    // The record at index (ArgumentOutOfRangeException outside the list).
    KELTO_METHOD(public, Ref<DataRecord>, Get, (int32_t list, int32_t index));
    KELTO_METHOD(public, int32_t, Count, (int32_t list));

private:
    template <class R>
    bool AddTo(Ref<System::Collections::Generic::List<R>> records, int32_t capacity, Ref<Row> row, bool sortNow);
    template <class R>
    bool RemoveFrom(Ref<System::Collections::Generic::List<R>> records, int32_t index);
};
} // namespace Game
