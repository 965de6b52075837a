#pragma once
// KeltoEngine.ParameterDefaultAttribute: the source text of a parameter's
// default value ("Mathf.Infinity", "true"). Two are equal when their texts
// are (a null text equals only a null text).

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class ParameterDefaultAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(ParameterDefaultAttribute, System::Attribute)

    KELTO_FIELD(private, Aotrun::Ref<System::String>, m_Value);
    KELTO_CTOR(public, (Aotrun::Ref<System::String> value));
    KELTO_METHOD(public, Aotrun::Ref<System::String>, get_value, ());

    bool Equals(Aotrun::Ref<System::Object> other) override;
    int32_t GetHashCode() override;
};
} // namespace KeltoEngine
