#pragma once
// KeltoScript.Lang.EnumerableGenerator: a generator expression or generator
// method as the script language exposes it, an IEnumerable whose every
// GetEnumerator runs the generator afresh:
//
//   auto evens = EnumerableGenerator::FromLambda([limit]() -> Aotrun::Enumerator {
//       for (int32_t i = 0; i < limit; i += 2)
//           co_yield Aotrun::BoxValue(i);
//   });
//
// The factory lambda captures trivially copyable values (see Delegate.h).
// Thread: one thread at a time.

#include "Platform/Aotrun/Coroutine.h"
#include "Platform/Aotrun/System/Func.h"

namespace KeltoScript::Lang
{
class EnumerableGenerator final : public System::Object
{
    KELTO_MANAGED_CLASS(EnumerableGenerator, System::Object)

    using Factory = System::Func<System::Collections::IEnumerator*>;

    // Raises ArgumentNullException for a null factory.
    static EnumerableGenerator* FromFactory(Factory* factory);
    template<class L>
    static EnumerableGenerator* FromLambda(const L& factory)
    {
        return FromFactory(Factory::FromLambda([factory]() -> System::Collections::IEnumerator* {
            return factory().Get();
        }));
    }

    Aotrun::Ref<System::Collections::IEnumerator> GetEnumerator();

    KELTO_FIELD(internal, Aotrun::Ref<Factory>, m_Factory);
};
} // namespace KeltoScript::Lang
