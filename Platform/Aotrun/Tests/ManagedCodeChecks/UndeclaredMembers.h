// Members the compiler lays out where the registration's layout check cannot
// see them: in alignment padding, or last before the tail padding.
// scripts/check-managed-code must report each one (ctest checks the lines).
#pragma once
#include "Platform/Aotrun/Managed.h"

namespace Fixture
{
using namespace Aotrun;

class Spawner : public System::Object
{
    KELTO_MANAGED_CLASS(Spawner, System::Object)
    KELTO_FIELD(public, int32_t, waves);
    float cooldown; // in the padding before the reference
    KELTO_FIELD(public, Ref<System::String>, label);
};

struct Hit
{
    KELTO_VALUE_STRUCT(Hit)
    KELTO_FIELD(public, double, time);
    KELTO_FIELD(public, int32_t, damage);
    float spread; // last, in the tail padding
};

class Director : public System::Object
{
    KELTO_MANAGED_CLASS(Director, System::Object)
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, level);
        Ref<Spawner> current;
    };
    KELTO_STATICS(StaticFields)

    KELTO_METHOD(public, void, Tick, ());
    void Reset() { }
    static void cctor();
    using Base = System::Object;
    friend struct Helper;
};
} // namespace Fixture
