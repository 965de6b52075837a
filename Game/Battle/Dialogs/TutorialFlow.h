#pragma once
// Game.TutorialFlow: the tutorial dialog state the menus consult before
// they return to the dialog scene: the dialog flag, and the dialogs due
// for it. The dialogs' owners queue their ids in the list for the flag
// value they are due under (dialogsWithFlag, dialogsWithoutFlag; null or
// empty: none); HasPendingDialog rebuilds pendingDialogs from the list of
// the current flag. Process-wide, not saved. Main thread only.

#include "Platform/Aotrun/List.h"
#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class TutorialFlow : public System::Object
{
    KELTO_MANAGED_CLASS(TutorialFlow, System::Object)

    using IdList = System::Collections::Generic::List<int32_t>;

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, bool, dialogFlag);
        KELTO_FIELD(public, Ref<IdList>, dialogsWithFlag);
        KELTO_FIELD(public, Ref<IdList>, dialogsWithoutFlag);
        // What the last HasPendingDialog found due, in queue order.
        KELTO_FIELD(public, Ref<IdList>, pendingDialogs);
    };
    KELTO_STATICS(StaticFields)

    KELTO_METHOD(public_static, void, SetDialogFlag, (bool flag));
    KELTO_METHOD(public_static, bool, HasPendingDialog, ());
};
} // namespace Game
