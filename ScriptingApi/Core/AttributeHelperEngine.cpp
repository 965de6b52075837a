/*
 * Answers three questions about a script class by walking from it through its bases and reading
 * the attributes that each class declares. A shared helper collects the walk into a list, nearest
 * class first, and stops before ScriptBehaviour; each query then scans that list in the direction
 * its answer needs. Attributes are read with the inherit flag false, so a hit belongs to the class
 * being looked at and not to one of its bases. No state is kept between calls.
 */
#include "ScriptingApi/Core/AttributeHelperEngine.h"

#include "ScriptingApi/Attributes/RequiredComponentAttribute.h"
#include "ScriptingApi/Attributes/ScriptClassMarkers.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using Aotrun::Ref;
using System::Type;

namespace
{
// Where the walks stop: the script behaviour class, known by its name so
// that the walks serve whichever image defines it.
bool IsScriptBehaviour(const Type* type)
{
    return type && type->GetRtClassOfType()->fullName == "KeltoEngine.ScriptBehaviour";
}

// type, then its bases, up to (not including) ScriptBehaviour.
Ref<System::Collections::Generic::List<Type>> AncestryBelowScriptBehaviour(Ref<Type> type)
{
    // A null type, or ScriptBehaviour itself, gives an empty list and not null, so callers can
    // loop without a check. A type that doesn't descend from ScriptBehaviour is walked until its
    // bases run out.
    auto classes = Aotrun::New<System::Collections::Generic::List<Type>>();
    for (Ref<Type> current = type; current && !IsScriptBehaviour(current.Get()); current = current->get_BaseType())
        classes->Add(current);
    return classes;
}
} // namespace

Ref<Type> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Ref<Type> type)
{
    Ref<System::Collections::Generic::List<Type>> classes = AncestryBelowScriptBehaviour(type);
    // The list runs from nearest to most distant, so scanning from the back makes the first hit
    // the most distant one. For C : B : A below ScriptBehaviour the list is C, B, A; if A and C
    // both carry the attribute, i = 2 returns A.
    for (int32_t i = classes->Count() - 1; i >= 0; --i)
        if (classes[i]->IsDefined(Aotrun::TypeObjectOf<DisallowMultipleInclusionAttribute>(), false))
            return classes[i];
    return nullptr;
}

Ref<AttributeHelperEngine::TypeArray> AttributeHelperEngine::GetRequiredComponents(Ref<Type> klass)
{
    // Stays null until the first attribute is found, so that no attributes at all gives null and
    // not an empty array.
    Ref<System::Collections::Generic::List<Type>> list;
    for (Ref<Type> current : *AncestryBelowScriptBehaviour(klass))
    {
        Ref<System::Type::ObjectArray> attributes =
            current->GetCustomAttributes(Aotrun::TypeObjectOf<RequiredComponentAttribute>(), false);
        for (int32_t i = 0; i < attributes->Length(); ++i)
        {
            Ref<RequiredComponentAttribute> required = Aotrun::Cast<RequiredComponentAttribute>(attributes[i]);
            Ref<Type> base = current->get_BaseType();
            // Taken only when nothing was collected from a nearer class and this is the last class
            // of the walk, so the single attribute is the whole answer. The array then has length
            // 3 even with empty slots: one type and two nulls stay three entries, while the list
            // path below would give one.
            if (!list && attributes->Length() == 1 && IsScriptBehaviour(base.Get()))
            {
                Ref<TypeArray> three = TypeArray::New(3);
                three[0] = required->m_Type0;
                three[1] = required->m_Type1;
                three[2] = required->m_Type2;
                return three;
            }
            if (!list)
                list = Aotrun::New<System::Collections::Generic::List<Type>>();
            if (required->m_Type0)
                list->Add(required->m_Type0);
            if (required->m_Type1)
                list->Add(required->m_Type1);
            if (required->m_Type2)
                list->Add(required->m_Type2);
        }
    }
    return list ? list->ToArray() : nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(Ref<Type> klass)
{
    for (Ref<Type> current : *AncestryBelowScriptBehaviour(klass))
        if (current->GetCustomAttributes(Aotrun::TypeObjectOf<EditorScriptAttribute>(), false)->Length() > 0)
            return true;
    return false;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::AttributeHelperEngine, "KeltoEngine", "KeltoEngine", "AttributeHelperEngine") {}
