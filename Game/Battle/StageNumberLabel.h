#pragma once
// Game.StageNumberLabel: the part of an information panel that shows which
// stage the battle plays. The main battle controller finds it on the first
// panel of game mode 0 by its class name and gives it the chapter and stage
// numbers, both counted from 1. Either text may be absent. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class StageNumberLabel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(StageNumberLabel, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, chapterText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, stageText);

    // Writes both numbers in plain decimal.
    KELTO_METHOD(public_virtual, void, SetStage, (int32_t chapter, int32_t stage));
};
} // namespace Game
