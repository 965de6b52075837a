#pragma once
// KeltoEngine.iPhone: the running device's generation code, computed once by
// the platform from the hardware model (3 iPhone 3GS, 8 iPhone 4, ...;
// 10001, 10002, 10003 for an unknown iPhone, iPad or iPod; 0 otherwise).

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
class iPhone : public System::Object
{
    KELTO_MANAGED_CLASS(iPhone, System::Object)

    KELTO_METHOD(public_static, int32_t, get_generation, ());
};
} // namespace KeltoEngine
