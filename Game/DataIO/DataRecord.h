#pragma once
// Game.DataRecord and its six kinds: typed records made from a row of texts
// (one text per column). Each kind's constructor sets the number of columns
// it expects and makes its group arrays, so the groups exist before a row is
// read; SetValues keeps the row unchanged in `values` and reads the kind's
// columns. A row of another length is warned about in development builds
// and read as far as the kind needs; a row shorter than a column the kind
// reads raises IndexOutOfRangeException, a null row NullReferenceException.
//
// Order (IComparable): by key in the culture-aware text order, a null key
// first; SortedRecord by sortValue, then by key.
//
// Columns read:
//   ShortRecord (4)        0 key
//   SevenColumnRecord (7)  0 key, 1 secondValue, 2-5 firstGroup, 6 secondGroup
//   EightColumnRecord (8)  0 key, 1 secondValue, 2 thirdValue, 3 fourthValue,
//                          4 firstGroup, 5-7 secondGroup
//   TenColumnRecord (10)   0 key, 1 secondValue, 2 thirdValue, 3-6 firstGroup,
//                          7-9 secondGroup
//   SortedRecord (9)       0 key, 7 sortValue
//   FullRecord (9)         0 key
//
// Pictures: LoadTexture makes a loader (DataRecordTextureLoader) that the
// caller advances, as a component's coroutine runner does.
//
// Thread: main thread only.

#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class DataRecord : public System::Object
{
    KELTO_MANAGED_CLASS(DataRecord, System::Object)

    using Texts = Array<System::String>;

    // The row the record was made from, unchanged.
    KELTO_FIELD(public, Ref<Texts>, values);
    // The number of columns this kind expects.
    KELTO_FIELD(public, int32_t, columnCount);
    KELTO_FIELD(public, Ref<System::String>, key);
    KELTO_FIELD(public, Ref<System::String>, secondValue);
    KELTO_FIELD(public, Ref<KeltoEngine::Texture2D>, texture);
    KELTO_FIELD(public, Ref<System::String>, texturePath);
    KELTO_FIELD(public, Ref<Texts>, firstGroup);
    KELTO_FIELD(public, Ref<Texts>, secondGroup);

    KELTO_METHOD(public_virtual, void, SetValues, (Ref<Texts> row));
    // Negative, zero or positive as this record sorts before, with or after
    // other (a DataRecord; anything else raises InvalidCastException, null
    // sorts first).
    KELTO_METHOD(public_virtual, int32_t, CompareTo, (Ref<System::Object> other));
    // A loader of the picture at path: a resource path, or a web address
    // when the path holds ":" after its first character.
    KELTO_METHOD(public, Ref<System::Collections::IEnumerator>, LoadTexture, (Ref<System::String> path));
    KELTO_METHOD(public, Ref<KeltoEngine::Texture2D>, GetTexture, ());

protected:
    // The common steps of the kinds' SetValues: the base's, then the length
    // check against columnCount.
    void BeginRow(Ref<Texts> row);
    // The closing debug line with the record's text form.
    void EndRow();
    // Fills firstGroup from column first of row, then secondGroup from the
    // column after it.
    void ReadGroups(Ref<Texts> row, int32_t first);
};

class ShortRecord : public DataRecord
{
    KELTO_MANAGED_CLASS(ShortRecord, DataRecord)

    void ctor();
    void SetValues(Ref<Texts> row) override;
};

class SevenColumnRecord : public DataRecord
{
    KELTO_MANAGED_CLASS(SevenColumnRecord, DataRecord)

    void ctor();
    void SetValues(Ref<Texts> row) override;
};

class EightColumnRecord : public DataRecord
{
    KELTO_MANAGED_CLASS(EightColumnRecord, DataRecord)

    KELTO_FIELD(public, Ref<System::String>, thirdValue);
    KELTO_FIELD(public, Ref<System::String>, fourthValue);

    void ctor();
    void SetValues(Ref<Texts> row) override;
};

class TenColumnRecord : public DataRecord
{
    KELTO_MANAGED_CLASS(TenColumnRecord, DataRecord)

    KELTO_FIELD(public, Ref<System::String>, thirdValue);

    void ctor();
    void SetValues(Ref<Texts> row) override;
};

class SortedRecord : public DataRecord
{
    KELTO_MANAGED_CLASS(SortedRecord, DataRecord)

    KELTO_CONSTANT(public, int32_t, SortColumn, 7);

    KELTO_FIELD(public, Ref<System::String>, sortValue);

    // Stores value as sortValue and as column 7 of values.
    KELTO_METHOD(public, void, SetSortValue, (Ref<System::String> value));

    void ctor();
    void SetValues(Ref<Texts> row) override;
    int32_t CompareTo(Ref<System::Object> other) override;
};

class FullRecord : public DataRecord
{
    KELTO_MANAGED_CLASS(FullRecord, DataRecord)

    // A short record of columns 0, 2, 4 and 6 of this record's row, with
    // this record's texture and texturePath.
    KELTO_METHOD(public, Ref<ShortRecord>, ToShortRecord, ());

    void ctor();
    void SetValues(Ref<Texts> row) override;
};
} // namespace Game
