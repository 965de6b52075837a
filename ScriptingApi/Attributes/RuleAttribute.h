#pragma once
// KeltoEngine.RuleAttribute: a rule text of the scripting interface, the
// name of a KeltoEngine.RuleKind member.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
KELTO_ENUM(RuleKind, int32_t, Anywhere = 0, MainThreadOnly = 1, NotInConstructor = 2, PlayerOnly = 3)

class RuleAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(RuleAttribute, System::Attribute)

    KELTO_FIELD(private, Aotrun::Ref<System::String>, m_Rule);
    KELTO_CTOR(public, (Aotrun::Ref<System::String> rule));
    KELTO_CTOR(public, (RuleKind kind));

    Aotrun::Ref<System::String> ToString() override { return m_Rule; }

    // The member name of a kind; null for a value without one.
    static Aotrun::Ref<System::String> KindName(RuleKind kind);
};
} // namespace KeltoEngine
KELTO_VALUE_TYPE(KeltoEngine::RuleKind)
