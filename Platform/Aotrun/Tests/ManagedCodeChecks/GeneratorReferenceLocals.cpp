// Reference locals kept across co_yield: C# refuses them in iterators.
// scripts/check-managed-code must report each one (ctest checks the lines).
#include "Platform/Aotrun/Managed.h"

namespace Fixture
{
using namespace Aotrun;

class Wave : public System::Object
{
    KELTO_MANAGED_CLASS(Wave, System::Object)
    KELTO_FIELD(public, Ref<List<System::Object>>, live);
    KELTO_METHOD(public, Enumerator, Sweep, ());
    KELTO_METHOD(public, Enumerator, Count, ());
    KELTO_METHOD(public, int32_t, Sum, ());
};

Enumerator Wave::Sweep()
{
    Ref<System::Object>& first = live[0];
    co_yield nullptr;
    for (const auto& each : *live)
    {
        co_yield each;
    }
    if (first)
        co_yield first;
}

Enumerator Wave::Count()
{
    int32_t seen = 0;
    for (int32_t i = 0; i < live->Count(); ++i)
    {
        Ref<System::Object> copy = live[i]; // a copy is what C# makes
        auto&& alias = copy;
        seen += alias ? 1 : 0;
        co_yield nullptr;
    }
}

// Not a generator: references are fine here.
int32_t Wave::Sum()
{
    int32_t total = 0;
    for (auto& each : *live)
        total += each ? 1 : 0;
    Ref<System::Object>& first = live[0];
    return first ? total : 0;
}
} // namespace Fixture
