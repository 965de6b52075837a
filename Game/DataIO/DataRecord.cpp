/*
 * Turns rows of texts into typed records and puts records in order. Each kind's SetValues runs
 * BeginRow, which keeps the row and checks its length, then copies its own columns, then calls
 * EndRow to log the result. The group arrays made in ctor decide how many columns ReadGroups
 * consumes, so ctor has to run before a row is read.
 */
#include "Game/DataIO/DataRecord.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/DataIO/RecordTextureLoaders.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/IComparable.h"

namespace Game
{
using KeltoEngine::Debug;
using System::String;

namespace
{
Ref<Array<String>> NewTexts(int32_t length) { return Array<String>::New(length); }

// Records made by hand (without a row) have no key: they sort first.
int32_t CompareTexts(Ref<String> a, Ref<String> b) { return String::Compare(a.Get(), b.Get()); }
} // namespace

void DataRecord::SetValues(Ref<Texts> row)
{
    values = row;
    GuiUtil::LogTexts(row);
}

void DataRecord::BeginRow(Ref<Texts> row)
{
    // The base is named explicitly: a plain SetValues call would reach the kind's override, which
    // calls BeginRow, and never end.
    DataRecord::SetValues(row);
    if (row->Length() != columnCount && Debug::get_isDebugBuild())
        Debug::LogWarning("DataRecord: a row of "_s + row->Length() + " columns for a record of "_s + columnCount);
}

void DataRecord::EndRow() { LogInDevelopment("DataRecord: read "_s + ToString()); }

// The lengths of the two arrays set the split. For an eight-column row first is 4 and firstGroup
// holds one text, so it takes column 4; first becomes 5 and secondGroup takes columns 5 to 7.
void DataRecord::ReadGroups(Ref<Texts> row, int32_t first)
{
    for (int32_t i = 0; i < firstGroup->Length(); ++i)
        firstGroup[i] = row[first + i];
    first += firstGroup->Length();
    for (int32_t i = 0; i < secondGroup->Length(); ++i)
        secondGroup[i] = row[first + i];
}

int32_t DataRecord::CompareTo(Ref<System::Object> other)
{
    if (!other)
        return 1;
    return CompareTexts(key, Cast<DataRecord>(other)->key);
}

Ref<System::Collections::IEnumerator> DataRecord::LoadTexture(Ref<String> path)
{
    Ref<DataRecordTextureLoader> loader = New<DataRecordTextureLoader>();
    loader->path = path;
    loader->record = this;
    return Cast<System::Collections::IEnumerator>(loader);
}

Ref<KeltoEngine::Texture2D> DataRecord::GetTexture() { return texture; }

void ShortRecord::ctor() { columnCount = 4; }

void ShortRecord::SetValues(Ref<Texts> row)
{
    BeginRow(row);
    key = row[0];
    EndRow();
}

void SevenColumnRecord::ctor()
{
    columnCount = 7;
    firstGroup = NewTexts(4);
    secondGroup = NewTexts(1);
}

void SevenColumnRecord::SetValues(Ref<Texts> row)
{
    BeginRow(row);
    key = row[0];
    secondValue = row[1];
    ReadGroups(row, 2);
    EndRow();
}

void EightColumnRecord::ctor()
{
    columnCount = 8;
    firstGroup = NewTexts(1);
    secondGroup = NewTexts(3);
}

void EightColumnRecord::SetValues(Ref<Texts> row)
{
    BeginRow(row);
    key = row[0];
    secondValue = row[1];
    thirdValue = row[2];
    fourthValue = row[3];
    ReadGroups(row, 4);
    EndRow();
}

void TenColumnRecord::ctor()
{
    columnCount = 10;
    firstGroup = NewTexts(4);
    secondGroup = NewTexts(3);
}

void TenColumnRecord::SetValues(Ref<Texts> row)
{
    BeginRow(row);
    key = row[0];
    secondValue = row[1];
    thirdValue = row[2];
    ReadGroups(row, 3);
    EndRow();
}

void SortedRecord::ctor() { columnCount = 9; }

void SortedRecord::SetSortValue(Ref<String> value)
{
    values[SortColumn] = value;
    sortValue = value;
}

void SortedRecord::SetValues(Ref<Texts> row)
{
    BeginRow(row);
    key = row[0];
    // Writes the same text back into column 7 and fills sortValue. A row of fewer than eight texts
    // raises here, when key is already set.
    SetSortValue(row[SortColumn]);
    EndRow();
}

int32_t SortedRecord::CompareTo(Ref<System::Object> other)
{
    if (!other)
        return 1;
    // The cast is narrower than the base's: a record of another kind raises here, so lists that
    // get sorted must not mix kinds.
    Ref<SortedRecord> record = Cast<SortedRecord>(other);
    const int32_t bySortValue = CompareTexts(sortValue, record->sortValue);
    // Equal sort values fall back to the key: "B" with key "2" sorts after "B" with key "1".
    return bySortValue != 0 ? bySortValue : CompareTexts(key, record->key);
}

void FullRecord::ctor() { columnCount = 9; }

void FullRecord::SetValues(Ref<Texts> row)
{
    BeginRow(row);
    key = row[0];
    EndRow();
}

Ref<ShortRecord> FullRecord::ToShortRecord()
{
    Ref<ShortRecord> record = New<ShortRecord>();
    // The four texts match the columnCount of ShortRecord, so no length warning follows, and
    // column 0 comes first so that both records have the same key. The array is new, so later
    // changes to one record's values do not reach the other. This record needs a row of at least
    // seven columns by now.
    record->SetValues(Texts::New({values[0], values[2], values[4], values[6]}));
    record->texture = texture;
    record->texturePath = texturePath;
    return record;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::DataRecord, "Assembly-CSharp", "Game", "DataRecord")
{
    // Declared on the base alone; the kinds inherit it, and SortedRecord changes the order by
    // overriding CompareTo.
    c.Implements<System::IComparable>();
}
KELTO_REGISTER_CLASS(Game::ShortRecord, "Assembly-CSharp", "Game", "ShortRecord") {}
KELTO_REGISTER_CLASS(Game::SevenColumnRecord, "Assembly-CSharp", "Game", "SevenColumnRecord") {}
KELTO_REGISTER_CLASS(Game::EightColumnRecord, "Assembly-CSharp", "Game", "EightColumnRecord") {}
KELTO_REGISTER_CLASS(Game::TenColumnRecord, "Assembly-CSharp", "Game", "TenColumnRecord") {}
KELTO_REGISTER_CLASS(Game::SortedRecord, "Assembly-CSharp", "Game", "SortedRecord") {}
KELTO_REGISTER_CLASS(Game::FullRecord, "Assembly-CSharp", "Game", "FullRecord") {}
