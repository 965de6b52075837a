#pragma once
// Game.StageRoster: a battle scene's own stage lists. While the scene lives,
// and only in the game mode it names, its lists stand in for the first
// stages of the current chapter (list i for stage i, laid out as the game
// data's lists: five header values, the fifth the entry count, then seven
// per entry), and every code of them missing from the chapter's final list
// is added to that list, since the spawn points match against it; the spawn
// registry is rebuilt then, whichever of the scene's objects woke first.
// The chapter's lists come back when the scene goes. Lists shorter than
// their header says are ignored, logged. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class StageRoster : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(StageRoster, KeltoEngine::ScriptBehaviour)

    // The game mode whose chapter the lists belong to.
    KELTO_FIELD(public, int32_t, mode);
    // The stage lists back to back.
    KELTO_FIELD(public, Ref<Array<int32_t>>, lists);
    // The chapter's lists this roster replaced, stages first, the final
    // list last; null while nothing is replaced.
    KELTO_FIELD(private, Ref<Array<Array<System::Object>>>, replaced);
    KELTO_FIELD(private, int32_t, replacedChapter);

    // Puts the lists in place; false (nothing changed) outside the mode or
    // when the lists are malformed.
    KELTO_METHOD(public_virtual, bool, Apply, ());
    // Gives the chapter its own lists back.
    KELTO_METHOD(public_virtual, void, Restore, ());

    // The lists split one per stage; null when they do not split exactly.
    static Ref<Array<Array<int32_t>>> Split(const Ref<Array<int32_t>>& lists);

private:
    void Awake();
    void OnDestroy();
};
} // namespace Game
