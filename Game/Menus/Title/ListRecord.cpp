/*
 * Fills a new record: each gets a list of its own, while the two references are stored as given.
 */
#include "Game/Menus/Title/ListRecord.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void ListRecord::ctor(Ref<System::Object> firstValue, Ref<System::Object> secondValue)
{
    items = New<System::Collections::ArrayList>();
    first = firstValue;
    second = secondValue;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ListRecord, "Assembly-CSharp", "Game", "ListRecord") {}
