/*
 * Registers the data classes by asking GameData for its runtime class.
 */
#include "Game/Data/DataClasses.h"

#include "Game/Data/GameData.h"

namespace Game
{
void RegisterDataClasses()
{
    GameData::GetClass();
}
} // namespace Game
