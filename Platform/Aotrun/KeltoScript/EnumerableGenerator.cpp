// Generators as enumerables.
#include "Platform/Aotrun/KeltoScript/EnumerableGenerator.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoScript::Lang
{
// Presents a factory delegate to scripts as an enumerable. FromFactory rejects null and stores the
// delegate, which lets GetEnumerator invoke it without a check; each GetEnumerator runs the
// factory again, so position is not kept here between walks.
EnumerableGenerator* EnumerableGenerator::FromFactory(Factory* factory)
{
    if (factory == nullptr)
        Aotrun::RaiseArgumentNull("factory");
    auto generator = Aotrun::New<EnumerableGenerator>();
    generator->m_Factory = factory;
    return generator;
}

Aotrun::Ref<System::Collections::IEnumerator> EnumerableGenerator::GetEnumerator()
{
    return m_Factory->Invoke();
}
} // namespace KeltoScript::Lang

KELTO_REGISTER_CLASS(KeltoScript::Lang::EnumerableGenerator, "KeltoScript.Lang", "KeltoScript.Lang",
                     "EnumerableGenerator")
{
    c.Sealed();
    c.Implements<System::Collections::IEnumerable>();
    KELTO_LIBRARY_METHOD(GetEnumerator);
}
