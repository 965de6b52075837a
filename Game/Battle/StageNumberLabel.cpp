/*
 * Writes the chapter and stage numbers into two separate text elements, each skipped when it is
 * not set, so a panel may carry just one.
 */
#include "Game/Battle/StageNumberLabel.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
void StageNumberLabel::SetStage(int32_t chapter, int32_t stage)
{
    if (chapterText)
        chapterText->set_text(System::Int32::ToString(chapter));
    if (stageText)
        stageText->set_text(System::Int32::ToString(stage));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::StageNumberLabel, "Assembly-CSharp", "Game", "StageNumberLabel") {}
