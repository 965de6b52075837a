#pragma once
// KeltoEngine.ControlStateCache: the per-control state objects of the
// immediate-mode GUI, kept across frames by control ID. GetOrCreate answers
// the stored object when its exact class is the one asked for, else makes a
// new one with the class's parameterless constructor and stores it in place
// of any other. The map is never emptied.
//
// Thread: main thread only (the GUI passes); no lock.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"

#include <cstdint>

namespace KeltoEngine
{
using ControlStateMap = System::Collections::Generic::Dictionary<int32_t, System::Object>;

class ControlStateCache : public System::Object
{
    KELTO_MANAGED_CLASS(ControlStateCache, System::Object)

    // Raises ArgumentNullException for a null type and MissingMethodException
    // for a class without a public parameterless constructor (abstract,
    // interface, or only constructors with parameters); nothing is stored then.
    KELTO_METHOD(public_static, Aotrun::Ref<System::Object>, GetOrCreate,
                 (Aotrun::Ref<System::Type> type, int32_t controlID));

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Aotrun::Ref<ControlStateMap>, states);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
};
} // namespace KeltoEngine
