/*
 * Gathers the record system's classes behind one call, which asks for their class objects one
 * after another; a class added to the system needs its own line here to be included.
 */
#include "Game/Effects/Records/RecordsClasses.h"

#include "Game/Effects/Records/AdEventController.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RecordListPanel.h"
#include "Game/Effects/Records/RecordLogic.h"
#include "Game/Effects/Records/RecordRequest.h"
#include "Game/Effects/Records/RecordScreen.h"
#include "Game/Effects/Records/RewardEntry.h"

namespace Game
{
void RegisterRecordsClasses()
{
    AdEventController::GetClass();
    RecordEntry::GetClass();
    RewardEntry::GetClass();
    RecordRequest::GetClass();
    RecordLogic::GetClass();
    RecordListPanel::GetClass();
    RecordScreen::GetClass();
}
} // namespace Game
