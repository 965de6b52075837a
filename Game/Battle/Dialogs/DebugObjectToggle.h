#pragma once
// Game.DebugObjectToggle: shows its listed scene objects (with their
// descendants) only while GameState's main debug toggle is on. The toggle
// is read once, on waking: a later change shows in the next scene that
// wakes a toggle. Empty and destroyed entries are skipped.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class DebugObjectToggle : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DebugObjectToggle, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, debugObjects);

    KELTO_METHOD(public_virtual, void, Awake, ());
};
} // namespace Game
