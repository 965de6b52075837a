#pragma once
// Game.ListRecord: a plain record of an empty dynamic list and the two
// references it was made with.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"

namespace Game
{
using namespace Aotrun;

class ListRecord : public System::Object
{
    KELTO_MANAGED_CLASS(ListRecord, System::Object)

public:
    KELTO_FIELD(public, Ref<System::Collections::ArrayList>, items);
    KELTO_FIELD(public, Ref<System::Object>, first);
    KELTO_FIELD(public, Ref<System::Object>, second);

    KELTO_CTOR(public, (Ref<System::Object> firstValue, Ref<System::Object> secondValue));
};
} // namespace Game
