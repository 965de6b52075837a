// GameState's direct opening and closing of chapters and stages (outside
// the progress a cleared stage brings), and the loading screens' random
// tip and picture.
#include "Game/State/GameState.h"

#include "Game/Data/GameData.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Rendering/Texture.h"

namespace Game
{
using KeltoEngine::Debug;
using System::String;

namespace
{
using Ints3 = Array<Array<Array<int32_t>>>;

// Element 0 of a stage record is its open flag.
void SetFirstStagesOpen(Ref<Ints3> table, int32_t open)
{
    // Touches only the first stage of each chapter; the flags of later stages stay as they are.
    // Every chapter must have at least one stage with at least one element.
    for (int32_t chapter = 0; chapter < table->Length(); ++chapter)
        table[chapter][0][0] = open;
}
} // namespace

// Opens or closes everything in the live tables first and then saves both sections with a single
// flush.
void GameState::SetAllStagesUnlocked(bool unlocked)
{
    StaticFields& s = Statics();
    const int32_t open = unlocked ? 1 : 0;
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: chapter flags of "_s + s.chapterUnlocksByMode->Length() + " modes"_s);
    for (int32_t mode = 0; mode < s.chapterUnlocksByMode->Length(); ++mode)
        for (int32_t chapter = 0; chapter < s.chapterUnlocksByMode[mode]->Length(); ++chapter)
            s.chapterUnlocksByMode[mode][chapter] = open;
    // Closing everything also cleared this flag. Setting it again keeps the first chapter of mode
    // 0 open, the only chapter flag left at 1 after a call with false.
    s.chapterUnlocksByMode[0][0] = 1;
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: stage records of "_s + s.stageRecordsMode0->Length() + " chapters in mode 0"_s);
    for (int32_t chapter = 0; chapter < s.stageRecordsMode0->Length(); ++chapter)
        for (int32_t stage = 0; stage < s.stageRecordsMode0[chapter]->Length(); ++stage)
            s.stageRecordsMode0[chapter][stage][0] = open;
    // The matching exception for the first stage, so that the chapter kept open above has a stage
    // to play.
    s.stageRecordsMode0[0][0][0] = 1;
    // Modes 1 and 2 open a chapter through its first stage only.
    SetFirstStagesOpen(s.stageRecordsMode1, open);
    SetFirstStagesOpen(s.stageRecordsMode2, open);
    // Section 1 holds the chapter flags and section 2 the stage records; both changed, so both
    // must be saved before the flush. Section 2 is read through stageRecords, which has to refer
    // to the same tables as the fields written above.
    SyncSection(1, true);
    SyncSection(2, true);
    FlushSaveStore();
}

// Only sets flags, so repeating the call changes nothing more. Mode 0 opens every stage of the
// chapter, while modes 1 and 2 open its first stage.
void GameState::UnlockChapter(int32_t mode, int32_t chapter)
{
    StaticFields& s = Statics();
    s.chapterUnlocksByMode[mode][chapter] = 1;
    if (mode == 0)
    {
        for (int32_t stage = 0; stage < s.stageRecordsMode0[chapter]->Length(); ++stage)
            s.stageRecordsMode0[chapter][stage][0] = 1;
    }
    else if (mode == 1)
        s.stageRecordsMode1[chapter][0][0] = 1;
    else if (mode == 2)
        s.stageRecordsMode2[chapter][0][0] = 1;
    // Both sections go to the store, but the flush is left to the caller.
    SyncSection(1, true);
    SyncSection(2, true);
}

Ref<String> GameState::GetRandomLoadingTip()
{
    Ref<Array<String>> tips = GameData::Statics().loadingScreenTexts;
    // The length is passed as the upper bound and relies on Range leaving it out: five tips give
    // the indexes 0 to 4. The list must not be empty.
    return tips[KeltoEngine::Random::Range(0, tips->Length())];
}

Ref<KeltoEngine::Texture> GameState::LoadRandomLoadingImage()
{
    const StaticFields& s = Statics();
    // Folder and name are joined without a separator, so loadingImagePath must already end with
    // one if the path needs it.
    Ref<String> path =
        s.loadingImagePath + s.loadingImageNames[KeltoEngine::Random::Range(0, s.loadingImageNames->Length())];
    return As<KeltoEngine::Texture>(KeltoEngine::Resources::Load(path, TypeObjectOf<KeltoEngine::Texture>()));
}
} // namespace Game
