/*
 * Calls GetClass on each class listed here and drops the result, so making the call is all that
 * counts. There is no loop or condition: a class takes part by having its own line, and a new one
 * needs a line added. DataRecord stands before the six record kinds derived from it.
 */
#include "Game/DataIO/DataIOClasses.h"

#include "Game/DataIO/JsonCodec.h"
#include "Game/DataIO/JsonReaderCodec.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/StringTable.h"
#include "Game/DataIO/DataRecord.h"
#include "Game/DataIO/KeyValueFile.h"
#include "Game/DataIO/RecordBundle.h"
#include "Game/DataIO/RecordTextureLoaders.h"
#include "Game/DataIO/SlotTable.h"

namespace Game
{
void RegisterDataIOClasses()
{
    JsonCodec::GetClass();
    JsonReaderCodec::GetClass();
    // Nested classes are not covered by the line of the class around them; they need lines of
    // their own.
    JsonReaderCodec::Parser::GetClass();
    JsonReaderCodec::Writer::GetClass();
    StringTable::GetClass();
    SaveStore::GetClass();
    KeyValueFile::GetClass();
    DataRecord::GetClass();
    ShortRecord::GetClass();
    SevenColumnRecord::GetClass();
    EightColumnRecord::GetClass();
    TenColumnRecord::GetClass();
    SortedRecord::GetClass();
    FullRecord::GetClass();
    ShortRecordList::GetClass();
    SevenColumnRecordList::GetClass();
    EightColumnRecordList::GetClass();
    TenColumnRecordList::GetClass();
    SortedRecordList::GetClass();
    FullRecordList::GetClass();
    RecordCollection::GetClass();
    RecordTables::GetClass();
    ValueHolder::GetClass();
    BundleValueHolder::GetClass();
    RecordBundle::GetClass();
    DataRecordTextureLoader::GetClass();
    RecordBundleTextureLoader::GetClass();
    SlotTable::GetClass();
}
} // namespace Game
