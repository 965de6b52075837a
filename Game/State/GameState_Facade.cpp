// GameState's facade for the screens, menus and battle controllers: the
// profile, the input helpers in use, the currency, and the next stage with
// its label.
#include "Game/State/GameState.h"

#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"

namespace Game
{
using KeltoEngine::Vector2;
using System::String;

// Reads the shared static state for the screens; SetCurrentStage is the only method here that
// writes to it. FindNextStage packs a zero-based chapter and stage into a Vector2, with (0, 0)
// meaning there is none. GetNextStageLabel turns that result into text, and SetCurrentStage takes
// a position in the same float form.
Ref<PlayerProfile> GameState::GetPlayerProfile() { return Statics().profile; }

Ref<KeyInputController> GameState::GetKeyInput()
{
    const StaticFields& s = Statics();
    // A disabled helper comes back as null even while the state still holds it.
    return s.keyInputEnabled ? s.keyInput : nullptr;
}

Ref<GridNavigator> GameState::GetNavigator()
{
    const StaticFields& s = Statics();
    return s.navigatorEnabled ? s.navigator : nullptr;
}

int32_t GameState::GetCurrency() { return Statics().profile->currency; }

// (0, 0) is free to mean none, because a found position always has stage + 1 or chapter + 1 in it.
Vector2 GameState::FindNextStage()
{
    const StaticFields& s = Statics();
    const int32_t mode = s.currentMode;
    const int32_t chapter = s.chapterByMode[mode];
    const int32_t chapterCount = s.chapterUnlocksByMode[mode]->Length();
    if (mode == 0)
    {
        const int32_t stage = s.currentStage;
        // A closed next stage ends the walk: it is never skipped over.
        if (stage + 1 < s.stageRecords[0][chapter]->Length())
            return s.stageRecords[0][chapter][stage + 1][0] == 1 ? Vector2(float(chapter), float(stage + 1))
                                                                 : Vector2::get_zero();
        if (chapter + 1 == chapterCount)
            return Vector2::get_zero();
        // Both the chapter's flag and its first stage's must be 1: after stage 4 of 5 in chapter
        // 2, the result is (3, 0).
        const bool open = s.chapterUnlocksByMode[0][chapter + 1] == 1 && s.stageRecords[0][chapter + 1][0][0] == 1;
        return open ? Vector2(float(chapter + 1), 0.0f) : Vector2::get_zero();
    }
    if (chapter + 1 == chapterCount)
        return Vector2::get_zero();
    return s.chapterUnlocksByMode[mode][chapter + 1] == 1 ? Vector2(float(chapter + 1), 0.0f) : Vector2::get_zero();
}

void GameState::SetCurrentStage(float chapter, float stage)
{
    StaticFields& s = Statics();
    // The chapter is stored under the current mode, so a mode change has to come before this call.
    s.chapterByMode[s.currentMode] = ToInt32(chapter);
    s.currentStage = ToInt32(stage);
}

Ref<String> GameState::GetNextStageLabel()
{
    const Vector2 position = FindNextStage();
    if (!(position != Vector2::get_zero()))
        return nullptr;
    return FormatStageLabel(Statics().currentMode, ToInt32(position.x), ToInt32(position.y));
}

Ref<String> GameState::FormatStageLabel(int32_t mode, int32_t chapter, int32_t stage)
{
    switch (mode)
    {
    case 0:
        // Indices count from zero and labels from one: chapter 1, stage 4 reads 2-5.
        return ""_s + (chapter + 1) + "-"_s + (stage + 1);
    case 1:
        return "EX "_s + (chapter + 1);
    case 2:
        return "SP "_s + (chapter + 1);
    default:
        return nullptr;
    }
}
} // namespace Game
