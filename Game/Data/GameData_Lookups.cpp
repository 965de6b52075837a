// GameData's look-ups by combined code, by stage of the current chapter and
// by text id of the current language.
#include "Game/Data/GameData.h"

#include "Game/State/GameState.h"

#include "Platform/Aotrun/List.h"
#include "Platform/Aotrun/System/Convert.h"

namespace Game
{
using System::Collections::Generic::List;

// Turns the codes, stages and text ids that callers hold into entries of the tables in Statics().
// A code packs two indices, so 1509 reads group 15, record 9. The stage and text look-ups also
// take the chapter or the language from GameState, so the same argument can give different
// results.
Ref<Array<int32_t>> GameData::GetRecordByCode(int32_t code)
{
    return Statics().enemyRecords[Div(code, 100)][Rem(code, 100)];
}

Ref<Array<int32_t>> GameData::GetStageList(int32_t stage)
{
    const GameState::StaticFields& state = GameState::Statics();
    const int32_t chapter = state.chapterByMode[state.currentMode];
    Ref<List<System::Object>> values = New<List<System::Object>>();
    for (Ref<System::Object> value : *Statics().stageLists[chapter][stage])
        values->Add(value);
    // A new array on each call, so a caller's change to it stays out of the shared table.
    Ref<Array<int32_t>> list = Array<int32_t>::New(values->get_Count());
    for (int32_t index = 0; index < list->Length(); ++index)
        list[index] = System::Convert::ToInt32(values->get_Item(index).Get());
    return list;
}

Ref<Array<int32_t>> GameData::GetCurrentStageList() { return GetStageList(GameState::Statics().currentStage); }

Ref<System::String> GameData::GetText(int32_t textId)
{
    return Statics().localizedTexts[GameState::Statics().languageIndex][textId];
}
} // namespace Game
