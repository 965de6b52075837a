#pragma once
// KeltoEngine.Serialization.FormerlySerializedAsAttribute: a name under which
// a serialized field was stored in earlier data; the engine's script-field
// serialization looks the class up by name and reads the stored name.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine::Serialization
{
class FormerlySerializedAsAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(FormerlySerializedAsAttribute, System::Attribute)

    KELTO_FIELD(private, Aotrun::Ref<System::String>, m_oldName);
    KELTO_CTOR(public, (Aotrun::Ref<System::String> oldName));
    KELTO_METHOD(public, Aotrun::Ref<System::String>, get_oldName, ());
};
} // namespace KeltoEngine::Serialization
