#pragma once
// KeltoEngine.AttributeHelperEngine: the engine's questions about a script
// class when a component of it is added to a game object, answered from the
// attributes the class and its ancestors below KeltoEngine.ScriptBehaviour
// declare themselves. The engine finds the class and its methods by these
// names. A null type answers null, null and false. Main thread.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class AttributeHelperEngine : public System::Object
{
    KELTO_MANAGED_CLASS(AttributeHelperEngine, System::Object)

    using TypeArray = Aotrun::ArrayOf<Aotrun::Ref<System::Type>>;

    // The most distant class of type's ancestry (type included) that itself
    // carries DisallowMultipleInclusionAttribute; null when none does.
    KELTO_METHOD(public_static, Aotrun::Ref<System::Type>, GetParentTypeDisallowingMultipleInclusion,
                 (Aotrun::Ref<System::Type> type));
    // The required component types declared on type and its ancestors;
    // null when there are none. A single attribute on a direct subclass of
    // ScriptBehaviour gives its three entries as they stand (nulls
    // included); otherwise the non-null types, nearest class first.
    KELTO_METHOD(public_static, Aotrun::Ref<TypeArray>, GetRequiredComponents, (Aotrun::Ref<System::Type> klass));
    // type or an ancestor itself carries EditorScriptAttribute.
    KELTO_METHOD(public_static, bool, CheckIsEditorScript, (Aotrun::Ref<System::Type> klass));
};
} // namespace KeltoEngine
