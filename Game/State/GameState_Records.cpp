// GameState: the player's own record of the record system, between the
// saved values of section 11 and a RecordEntry.
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/State/GameState.h"

#include <cstdint>

namespace Game
{
namespace
{
constexpr int32_t kRecordValueCount = 7;

// A null array or one that ends before index reads as 0, so a short saved list still fills a whole
// entry. A negative index is not checked; the callers pass 0 to 6.
int32_t ValueAt(const Ref<Array<int32_t>>& values, int32_t index)
{
    return values && index < values->Length() ? values[index] : 0;
}
} // namespace

// Builds a new entry on each call, so a change to it reaches the live fields only through
// StoreOwnRecord.
Ref<RecordEntry> GameState::LoadOwnRecord()
{
    StaticFields& s = Statics();
    Ref<RecordEntry> entry = New<RecordEntry>();
    entry->playerId = s.recordName;
    entry->iconIndex = ValueAt(s.recordValues, 0);
    entry->badgeIndex = ValueAt(s.recordValues, 1);
    entry->stat1 = ValueAt(s.recordValues, 2);
    entry->stat2 = ValueAt(s.recordValues, 3);
    entry->stat3 = ValueAt(s.recordValues, 4);
    entry->stat4 = ValueAt(s.recordValues, 5);
    entry->stat5 = ValueAt(s.recordValues, 6);
    return entry;
}

void GameState::StoreOwnRecord(Ref<RecordEntry> entry)
{
    LogInDevelopment("GameState: own record stored, icon "_s + entry->iconIndex);
    StaticFields& s = Statics();
    // An array that is already long enough is written in place and keeps any elements from 7 on. A
    // null or shorter one is replaced by one of exactly seven.
    if (!s.recordValues || s.recordValues->Length() < kRecordValueCount)
    {
        Ref<Array<int32_t>> padded = Array<int32_t>::New(kRecordValueCount);
        for (int32_t i = 0; s.recordValues && i < s.recordValues->Length(); ++i)
            padded[i] = s.recordValues[i];
        s.recordValues = padded;
    }
    s.recordName = entry->playerId;
    // The positions must match those LoadOwnRecord reads. Only the live fields change here; a save
    // of section 11 carries them to the store.
    s.recordValues[0] = entry->iconIndex;
    s.recordValues[1] = entry->badgeIndex;
    s.recordValues[2] = entry->stat1;
    s.recordValues[3] = entry->stat2;
    s.recordValues[4] = entry->stat3;
    s.recordValues[5] = entry->stat4;
    s.recordValues[6] = entry->stat5;
}
} // namespace Game
