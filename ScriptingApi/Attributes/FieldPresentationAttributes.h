#pragma once
// How tools present serialized fields: a help text, a gap before the field,
// limits of a number, the lines of a text box. Nothing in the player reads
// them; scripts carry them as data. All derive from FieldPresentationAttribute.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
class FieldPresentationAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(FieldPresentationAttribute, System::Attribute)
};

class FieldHintAttribute : public FieldPresentationAttribute
{
    KELTO_MANAGED_CLASS(FieldHintAttribute, FieldPresentationAttribute)

    KELTO_FIELD(public, Aotrun::Ref<System::String>, tooltip);
    KELTO_CTOR(public, (Aotrun::Ref<System::String> text)) { tooltip = text; }
};

class FieldGapAttribute : public FieldPresentationAttribute
{
    KELTO_MANAGED_CLASS(FieldGapAttribute, FieldPresentationAttribute)

    KELTO_FIELD(public, float, height);
    KELTO_CTOR(public, (float gap)) { height = gap; }
};

class FieldLimitsAttribute : public FieldPresentationAttribute
{
    KELTO_MANAGED_CLASS(FieldLimitsAttribute, FieldPresentationAttribute)

    KELTO_FIELD(public, float, min);
    KELTO_FIELD(public, float, max);
    KELTO_CTOR(public, (float minimum, float maximum))
    {
        min = minimum;
        max = maximum;
    }
};

class FieldLinesAttribute : public FieldPresentationAttribute
{
    KELTO_MANAGED_CLASS(FieldLinesAttribute, FieldPresentationAttribute)

    KELTO_FIELD(public, int32_t, minLines);
    KELTO_FIELD(public, int32_t, maxLines);
    KELTO_CTOR(public, (int32_t fewest, int32_t most))
    {
        minLines = fewest;
        maxLines = most;
    }
};
} // namespace KeltoEngine
