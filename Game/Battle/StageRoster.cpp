/*
 * Swaps lists of stage enemies into the shared game data when the object wakes and puts the former
 * ones back when it is destroyed. The flat integer array is first cut into one list per stage by
 * the entry counts in the headers, then boxed into the form the game data holds. The chapter's
 * final list is not edited but replaced by a longer copy, so undoing the swap is a matter of
 * putting the saved references back. The saved array also serves as the flag that a swap is in
 * force.
 */
#include "Game/Battle/StageRoster.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Data/EnemyCode.h"
#include "Game/Data/GameData.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/State/GameState.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/List.h"
#include "Platform/Aotrun/System/Convert.h"

namespace Game
{
using System::Collections::Generic::List;

namespace
{
// A stage list: five header values (the fifth the entry count), then seven
// values per entry, the first of them the enemy code.
constexpr int32_t kRosterHeader = 5;
constexpr int32_t kRosterEntry = 7;
constexpr int32_t kRosterCountAt = 4;

bool IsCodeAt(int32_t position)
{
    // With a header of 5 and entries of 7, the codes stand at positions 5, 12, 19 and so on; 12
    // gives (12 - 5) % 7 = 0.
    return position >= kRosterHeader && (position - kRosterHeader) % kRosterEntry == 0;
}

// The list boxed as the game data keeps it: codes as enemy codes.
Ref<Array<System::Object>> Boxed(const Ref<Array<int32_t>>& list)
{
    Ref<Array<System::Object>> boxed = Array<System::Object>::New(list->Length());
    for (int32_t i = 0; i < list->Length(); ++i)
        boxed[i] = IsCodeAt(i) ? BoxValue(static_cast<EnemyCode>(list[i])) : BoxValue(list[i]);
    return boxed;
}

bool HoldsCode(const Ref<Array<System::Object>>& list, int32_t code)
{
    // Steps from code to code; the conversion lets a boxed enemy code compare equal to a plain
    // integer.
    for (int32_t i = kRosterHeader; i < list->Length(); i += kRosterEntry)
        if (System::Convert::ToInt32(list[i].Get()) == code)
            return true;
    return false;
}

// final with each entry of added whose code it lacks appended, its entry
// count raised to match.
Ref<Array<System::Object>> Widened(const Ref<Array<System::Object>>& final,
                                   const Ref<Array<Array<int32_t>>>& added)
{
    Ref<List<System::Object>> values = New<List<System::Object>>();
    for (Ref<System::Object> value : *final)
        values->Add(value);
    int32_t count = System::Convert::ToInt32(final[kRosterCountAt].Get());
    for (Ref<Array<int32_t>> list : *added)
    {
        Ref<Array<System::Object>> boxed = Boxed(list);
        for (int32_t i = kRosterHeader; i < boxed->Length(); i += kRosterEntry)
        {
            const int32_t code = list[i];
            bool present = HoldsCode(final, code);
            // The entries already appended start where the old list ended, so a code shared by two
            // stages is added once, with the values of the first stage that has it.
            for (int32_t k = final->Length(); !present && k < values->get_Count(); k += kRosterEntry)
                present = System::Convert::ToInt32(values->get_Item(k).Get()) == code;
            if (present)
                continue;
            for (int32_t j = 0; j < kRosterEntry; ++j)
                values->Add(boxed[i + j]);
            count += 1;
        }
    }
    Ref<Array<System::Object>> widened = values->ToArray();
    // A final list of 2 entries is 19 values long; one new code makes it 26 values, and the count
    // here becomes 3.
    widened[kRosterCountAt] = BoxValue(count);
    return widened;
}
} // namespace

Ref<Array<Array<int32_t>>> StageRoster::Split(const Ref<Array<int32_t>>& lists)
{
    if (!lists || lists->Length() == 0)
        return nullptr;
    Ref<List<Array<int32_t>>> split = New<List<Array<int32_t>>>();
    int32_t position = 0;
    while (position < lists->Length())
    {
        // The header must fit before its count is read, and a negative count would give a wrong or
        // backward step.
        if (position + kRosterHeader > lists->Length() || lists[position + kRosterCountAt] < 0)
            return nullptr;
        // Counts of 2 and 1 give lengths 19 and 12, so the lists start at 0 and 19 and the array
        // must end exactly at 31.
        const int32_t length = kRosterHeader + kRosterEntry * lists[position + kRosterCountAt];
        if (position + length > lists->Length())
            return nullptr;
        Ref<Array<int32_t>> list = Array<int32_t>::New(length);
        for (int32_t i = 0; i < length; ++i)
            list[i] = lists[position + i];
        split->Add(list);
        position += length;
    }
    return split->ToArray();
}

bool StageRoster::Apply()
{
    GameState::StaticFields& game = GameState::Statics();
    // A second call while the lists are in place would save this roster's own lists as the
    // chapter's, so it is refused.
    if (game.currentMode != mode || replaced)
        return false;
    Ref<Array<Array<int32_t>>> split = Split(lists);
    Ref<Array<Array<System::Object>>> chapterLists = GameData::Statics().stageLists[game.chapterByMode[mode]];
    if (!split || split->Length() > game.stagesPerChapter)
    {
        LogErrorInDevelopment(get_name() + ": the stage lists do not split by their headers"_s);
        return false;
    }
    // The chapter is remembered because the current one may have changed by the time the lists are
    // put back.
    replacedChapter = game.chapterByMode[mode];
    replaced = Array<Array<System::Object>>::New(split->Length() + 1);
    for (int32_t stage = 0; stage < split->Length(); ++stage)
    {
        replaced[stage] = chapterLists[stage];
        chapterLists[stage] = Boxed(split[stage]);
    }
    replaced[split->Length()] = chapterLists[game.stagesPerChapter];
    // The final list sits at index stagesPerChapter, past the last stage the loop can have
    // touched, and is saved just before it is replaced.
    chapterLists[game.stagesPerChapter] = Widened(chapterLists[game.stagesPerChapter], split);
    // Points that woke first matched against the chapter's own final list.
    if (Ref<SpawnPoint> point = As<SpawnPoint>(KeltoEngine::Object::FindObjectOfType(TypeObjectOf<SpawnPoint>())))
        point->UpdateWaypoints();
    LogInDevelopment(System::String::Concat(get_name(), ": stage lists in place: "_s, BoxValue(split->Length())));
    return true;
}

void StageRoster::Restore()
{
    if (!replaced)
        return;
    Ref<Array<Array<System::Object>>> chapterLists = GameData::Statics().stageLists[replacedChapter];
    const int32_t stages = replaced->Length() - 1;
    for (int32_t stage = 0; stage < stages; ++stage)
        chapterLists[stage] = replaced[stage];
    chapterLists[GameState::Statics().stagesPerChapter] = replaced[stages];
    // Clearing this makes a further call do nothing and lets the lists be applied again.
    replaced = nullptr;
}

void StageRoster::Awake() { Apply(); }

void StageRoster::OnDestroy() { Restore(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::StageRoster, "Assembly-CSharp", "Game", "StageRoster") {}
