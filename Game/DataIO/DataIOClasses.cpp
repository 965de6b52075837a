#include "Game/DataIO/DataIOClasses.h"

#include "Game/DataIO/JsonCodec.h"
#include "Game/DataIO/JsonReaderCodec.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/StringTable.h"

namespace Game
{
void RegisterDataIOClasses()
{
    JsonCodec::GetClass();
    JsonReaderCodec::GetClass();
    JsonReaderCodec::Parser::GetClass();
    JsonReaderCodec::Writer::GetClass();
    StringTable::GetClass();
    SaveStore::GetClass();
}
} // namespace Game
