// The attribute classes of the scripting interface: created by the runtime's
// attribute data, never by scripts.
#include "ScriptingApi/Attributes/FormerlySerializedAsAttribute.h"
#include "ScriptingApi/Attributes/ParameterDefaultAttribute.h"
#include "ScriptingApi/Attributes/RuleAttribute.h"
#include "ScriptingApi/Attributes/ShortFormAttribute.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace Serialization
{
// Keeps the reference as given, null included; get_oldName hands the same one back.
void FormerlySerializedAsAttribute::ctor(Ref<System::String> oldName) { m_oldName = oldName; }

Ref<System::String> FormerlySerializedAsAttribute::get_oldName() { return m_oldName; }
} // namespace Serialization

void ParameterDefaultAttribute::ctor(Ref<System::String> value) { m_Value = value; }

Ref<System::String> ParameterDefaultAttribute::get_value() { return m_Value; }

// Compares by text. The cast gives null for a null argument and for an object of another class, so
// a plain string with the same characters is not equal.
bool ParameterDefaultAttribute::Equals(Ref<System::Object> other)
{
    Ref<ParameterDefaultAttribute> that = As<ParameterDefaultAttribute>(other);
    if (!that)
        return false;
    // Without a text of its own, this attribute equals only another one without a text.
    if (!m_Value)
        return !that->m_Value;
    return System::String::Equals(m_Value.Get(), that->m_Value.Get());
}

// Derived from the text so that it agrees with Equals: two attributes holding "true" are equal and
// hash alike.
int32_t ParameterDefaultAttribute::GetHashCode()
{
    return m_Value ? m_Value->GetHashCode() : System::Attribute::GetHashCode();
}

void RuleAttribute::ctor(Ref<System::String> rule) { m_Rule = rule; }

// Goes through the text constructor, so a kind and its name leave the same m_Rule. A kind without
// a name stores null, which ToString then returns.
void RuleAttribute::ctor(RuleKind kind) { ctor(KindName(kind)); }

Ref<System::String> RuleAttribute::KindName(RuleKind kind)
{
    // A member added to RuleKind needs a case here too; until then it gets null, just as an
    // out-of-range value such as 4 does.
    switch (kind)
    {
    case RuleKind::Anywhere: return "Anywhere"_s;
    case RuleKind::MainThreadOnly: return "MainThreadOnly"_s;
    case RuleKind::NotInConstructor: return "NotInConstructor"_s;
    case RuleKind::PlayerOnly: return "PlayerOnly"_s;
    }
    return nullptr;
}
} // namespace KeltoEngine

// The class sits in the nested namespace "KeltoEngine.Serialization". Since serialization looks it
// up by name, these strings must stay as they are.
KELTO_REGISTER_CLASS(KeltoEngine::Serialization::FormerlySerializedAsAttribute, "KeltoEngine",
                     "KeltoEngine.Serialization", "FormerlySerializedAsAttribute")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::ParameterDefaultAttribute, "KeltoEngine", "KeltoEngine", "ParameterDefaultAttribute")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::ShortFormAttribute, "KeltoEngine", "KeltoEngine", "ShortFormAttribute") {}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::RuleKind, "KeltoEngine", "KeltoEngine", "RuleKind") {}
KELTO_REGISTER_CLASS(KeltoEngine::RuleAttribute, "KeltoEngine", "KeltoEngine", "RuleAttribute") {}
