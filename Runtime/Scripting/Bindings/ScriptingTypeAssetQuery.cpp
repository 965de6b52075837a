/*
 * Answers a typed asset look-up through managed classes: it first compares an object's wrapper
 * with the wanted class, and for a game object it can search the components and turn the one found
 * back into its native object.
 */
#include "Runtime/Scripting/Bindings/ScriptingTypeAssetQuery.h"

#include "Runtime/Scripting/Bindings/ComponentSearch.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"

bool ScriptingTypeAssetQuery::IsObjectOfType(Object& object) const
{
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&object);
    return wrapper && ScriptingClassIsSubclassOf(GetScriptingObjectClass(wrapper), m_Class);
}

Object* ScriptingTypeAssetQuery::GetComponentOfType(Object& object) const
{
    // This check makes the static_cast below valid.
    if (!IsDerivedFrom(object.GetClassID(), ClassID::GameObject))
        return nullptr;
    // The leading :: is needed, because inside this method the plain name finds the member, which
    // hides the free function.
    ScriptingObjectPtr component = ::GetComponentOfType(static_cast<Kelto::GameObject&>(object), m_Type);
    return component ? ScriptingWrapperToObject(component, ClassID::Component) : nullptr;
}
