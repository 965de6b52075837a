#include "Game/DataIO/DataIOClasses.h"

#include "Game/DataIO/JsonCodec.h"
#include "Game/DataIO/JsonReaderCodec.h"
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
}
} // namespace Game
