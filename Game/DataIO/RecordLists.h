#pragma once
// The typed record lists: one bounded list per record kind, each making a
// record of its kind from a raw entry (a row of texts; another entry raises
// InvalidCastException, a short row IndexOutOfRangeException). The short and
// full lists also answer the key of the record at an index (KeyAt, and the
// label IndexOf compares).
//
// Thread: main thread only.

#include "Game/Core/BoundedList.h"
#include "Game/DataIO/DataRecord.h"

namespace Game
{
class ShortRecordList : public BoundedList<ShortRecord>
{
    KELTO_MANAGED_CLASS(ShortRecordList, BoundedList<ShortRecord>)

    KELTO_CTOR(public, (int32_t maxCount));
    // The key of the record at index (ArgumentOutOfRangeException outside).
    KELTO_METHOD(public, Ref<System::String>, KeyAt, (int32_t index));

    Ref<ShortRecord> CreateItem(Ref<System::Object> entry) override;
    Ref<System::String> GetLabel(int32_t index) override;
};

class SevenColumnRecordList : public BoundedList<SevenColumnRecord>
{
    KELTO_MANAGED_CLASS(SevenColumnRecordList, BoundedList<SevenColumnRecord>)

    KELTO_CTOR(public, (int32_t maxCount));

    Ref<SevenColumnRecord> CreateItem(Ref<System::Object> entry) override;
};

class EightColumnRecordList : public BoundedList<EightColumnRecord>
{
    KELTO_MANAGED_CLASS(EightColumnRecordList, BoundedList<EightColumnRecord>)

    KELTO_CTOR(public, (int32_t maxCount));

    Ref<EightColumnRecord> CreateItem(Ref<System::Object> entry) override;
};

class TenColumnRecordList : public BoundedList<TenColumnRecord>
{
    KELTO_MANAGED_CLASS(TenColumnRecordList, BoundedList<TenColumnRecord>)

    KELTO_CTOR(public, (int32_t maxCount));

    Ref<TenColumnRecord> CreateItem(Ref<System::Object> entry) override;
};

class SortedRecordList : public BoundedList<SortedRecord>
{
    KELTO_MANAGED_CLASS(SortedRecordList, BoundedList<SortedRecord>)

    KELTO_CTOR(public, (int32_t maxCount));

    Ref<SortedRecord> CreateItem(Ref<System::Object> entry) override;
};

class FullRecordList : public BoundedList<FullRecord>
{
    KELTO_MANAGED_CLASS(FullRecordList, BoundedList<FullRecord>)

    KELTO_CTOR(public, (int32_t maxCount));
    KELTO_METHOD(public, Ref<System::String>, KeyAt, (int32_t index));

    Ref<FullRecord> CreateItem(Ref<System::Object> entry) override;
    Ref<System::String> GetLabel(int32_t index) override;
};
} // namespace Game
