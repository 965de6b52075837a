/*
 * Copies the id list chosen by the dialog flag into a fresh pending list and reports whether it
 * holds anything; the answer depends on the flag set beforehand.
 */
#include "Game/Battle/Dialogs/TutorialFlow.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void TutorialFlow::SetDialogFlag(bool flag) { Statics().dialogFlag = flag; }

bool TutorialFlow::HasPendingDialog()
{
    StaticFields& s = Statics();
    // A new list replaces the old one before the source is checked, so a null source yields an
    // empty result, not the previous one.
    s.pendingDialogs = New<IdList>();
    const Ref<IdList>& due = s.dialogFlag ? s.dialogsWithFlag : s.dialogsWithoutFlag;
    if (due)
    {
        for (int32_t i = 0; i < due->get_Count(); ++i)
            s.pendingDialogs->Add(due->get_Item(i));
    }
    return s.pendingDialogs->get_Count() > 0;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TutorialFlow, "Assembly-CSharp", "Game", "TutorialFlow") {}
