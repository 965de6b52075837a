/*
 * Keeps one state object per control ID in a dictionary that cctor allocates. GetOrCreate first
 * looks the ID up; a missing entry or one of another class falls through to a constructor check,
 * creation and storing. The new object then replaces whatever the ID held.
 */
#include "ScriptingApi/IMGUI/ControlStateCache.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/Type.h"

#include <string>

namespace KeltoEngine
{
namespace
{
// Whether Activator-style creation may make an instance of klass: concrete,
// and either without constructors at all (the implicit one) or with an own
// parameterless one.
bool HasUsableParameterlessCtor(const RtClass* klass)
{
    if (klass->typeAttributes & (kRtTypeAttrAbstract | kRtTypeAttrInterface))
        return false;
    bool anyCtor = false;
    for (const RtMethod* method : klass->methods)
    {
        if (std::string(method->name) != ".ctor")
            continue;
        if (method->ParameterCount() == 0)
            return true;
        // A constructor with parameters does not settle the answer, since a parameterless one may
        // still follow in the list.
        anyCtor = true;
    }
    return !anyCtor;
}
} // namespace

void ControlStateCache::cctor()
{
    Statics().states = Aotrun::New<ControlStateMap>();
}

Aotrun::Ref<System::Object> ControlStateCache::GetOrCreate(Aotrun::Ref<System::Type> type, int32_t controlID)
{
    if (!type)
        Aotrun::RaiseArgumentNull("type");
    RtClass* klass = type->GetRtClassOfType();
    auto& states = Statics().states;
    Aotrun::Ref<System::Object> stored;
    if (states->TryGetValue(controlID, stored) && stored && stored->GetRtClass() == klass)
        return stored;
    if (!HasUsableParameterlessCtor(klass))
        Aotrun::Raise<System::MissingMethodException>("No parameterless constructor defined for this object.");
    Aotrun::Ref<System::Object> made(Aotrun::CreateInstance(klass));
    // Constructors run before the object is stored, so one that raises leaves the ID's previous
    // entry in place.
    Aotrun::RunDefaultConstructors(made.Get());
    states->set_Item(controlID, made.Get());
    return made;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::ControlStateCache, "KeltoEngine", "KeltoEngine", "ControlStateCache")
{
    // Abstract and sealed together are how .NET metadata marks a static class.
    c.Abstract();
    c.Sealed();
}
