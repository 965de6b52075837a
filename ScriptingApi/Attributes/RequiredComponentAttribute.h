#pragma once
// KeltoEngine.RequiredComponentAttribute: a script class needs components of
// up to three classes on its game object; adding the script adds them first.
// A class may carry several. Read by AttributeHelperEngine.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class RequiredComponentAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(RequiredComponentAttribute, System::Attribute)

    // Null where the constructor took fewer types.
    KELTO_FIELD(public, Aotrun::Ref<System::Type>, m_Type0);
    KELTO_FIELD(public, Aotrun::Ref<System::Type>, m_Type1);
    KELTO_FIELD(public, Aotrun::Ref<System::Type>, m_Type2);

    KELTO_CTOR(public, (Aotrun::Ref<System::Type> requiredComponent));
    KELTO_CTOR(public, (Aotrun::Ref<System::Type> requiredComponent, Aotrun::Ref<System::Type> requiredComponent2));
    KELTO_CTOR(public, (Aotrun::Ref<System::Type> requiredComponent, Aotrun::Ref<System::Type> requiredComponent2,
                        Aotrun::Ref<System::Type> requiredComponent3));
};
} // namespace KeltoEngine
