#pragma once
// KeltoEngine.ShortFormAttribute: marks the short overloads that fill in
// default arguments. No data.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class ShortFormAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(ShortFormAttribute, System::Attribute)
};
} // namespace KeltoEngine
