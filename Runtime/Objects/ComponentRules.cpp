/*
 * Plans the adding of components and then carries it out. AddComponent has CanAddComponent walk
 * the requirements recursively, which creates nothing and yields a list in creation order, and
 * then passes the entries one at a time to ProduceComponent. The entry points that take names
 * resolve a class first and join the same path. Questions about script classes go through a table
 * of hooks, where a hook that is not set is skipped or counts as having no answer.
 */
#include "Runtime/Objects/ComponentRules.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ScriptComponentHooks.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstring>

namespace Kelto
{
namespace
{
const char kEngineClassPrefix[] = "KeltoEngine.";

// Returns false so that a check can refuse and leave in one statement. The text replaces what
// error held, and is dropped when error is null.
bool RefuseAdding(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

const char* ClassNameOf(int32_t classID) { return ClassIDToName(classID).c_str(); }

bool HasComponentDerivedFrom(GameObject& gameObject, int32_t classID)
{
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
            return true;
    return false;
}

// Counterpart of HasComponentDerivedFrom for classes accepted in this request but not yet created.
bool PendingDerivesFrom(const std::vector<ComponentToAdd>& pending, int32_t classID)
{
    for (const ComponentToAdd& entry : pending)
        if (IsDerivedFrom(entry.classID, classID))
            return true;
    return false;
}

// A script entry carries its own class, since script components share one class ID. An engine
// entry is translated by the hook, and the result is null when that hook is not set.
ScriptingClass* ManagedClassOfEntry(const ComponentToAdd& entry)
{
    if (entry.scriptClass)
        return entry.scriptClass;
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    return hooks.classForClassID ? hooks.classForClassID(entry.classID) : nullptr;
}

std::string ScriptClassName(ScriptingClass* klass)
{
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    return hooks.getClassName && klass ? hooks.getClassName(klass) : std::string();
}

// An abstract requirement cannot be added for the user: name the classes
// that would satisfy it.
bool CheckRequiredComponentNotAbstract(GameObject& gameObject, int32_t requiredClassID, std::string* error)
{
    const ClassInfo* info = FindClassInfo(requiredClassID);
    // An unregistered class passes here as well; this check is concerned with abstract classes
    // alone.
    if (!info || !info->isAbstract)
        return true;
    std::vector<int32_t> concrete;
    FindAllDerivedClasses(requiredClassID, concrete, true);
    std::string choices;
    for (int32_t classID : concrete)
    {
        // Two concrete classes A and B give the text 'A' or 'B', with the separator written from
        // the second name on.
        if (!choices.empty())
            choices += " or ";
        choices += FormatString("'%s'", ClassNameOf(classID));
    }
    return RefuseAdding(error, FormatString("Adding component failed. Add required component of type %s to the "
                                            "game object '%s' first.",
                                            choices.c_str(), gameObject.GetName()));
}

bool CheckDisallowMultipleComponent(GameObject& gameObject, ScriptingClass* scriptClass, std::string* error)
{
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    // The hook names the class that may be present once, which can differ from scriptClass. Null
    // means there is no such limit.
    ScriptingClass* single = hooks.getDisallowMultipleClass ? hooks.getDisallowMultipleClass(scriptClass) : nullptr;
    if (!single)
        return true;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID::ScriptBehaviour)
            continue;
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        ScriptingClass* existing = component ? GetComponentScriptClass(*component) : nullptr;
        if (!ScriptClassIsSubclassOf(existing, single))
            continue;
        const std::string added = hooks.getScriptName ? hooks.getScriptName(scriptClass) : ScriptClassName(scriptClass);
        std::string text = FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                        added.c_str(), gameObject.GetName(), ScriptClassName(existing).c_str());
        // When the existing script is of another class than the limited one, the first sentence
        // alone would not explain the refusal. If B derives from the limited class A and is
        // already present, the added line names A.
        if (existing != single)
            text += FormatString("\nA GameObject can only contain one '%s' component", ScriptClassName(single).c_str());
        return RefuseAdding(error, std::move(text));
    }
    return true;
}

bool CheckRequiredScriptComponents(GameObject& gameObject, ScriptingClass* scriptClass,
                                   std::vector<ComponentToAdd>& result, std::vector<ComponentToAdd>& pending,
                                   std::string* error)
{
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    if (!hooks.getRequiredClasses || !hooks.resolveRequiredClass)
        return true;
    std::vector<ScriptingClass*> required;
    hooks.getRequiredClasses(scriptClass, required);
    for (ScriptingClass* requiredClass : required)
    {
        if (!requiredClass)
            continue;
        bool satisfied = false;
        // Pending entries count as present, and they include the script that is asking. Two script
        // classes that require each other therefore do not recurse without end.
        for (const ComponentToAdd& entry : pending)
            satisfied = satisfied || ScriptClassIsSubclassOf(ManagedClassOfEntry(entry), requiredClass);
        for (int32_t i = 0; !satisfied && i < gameObject.GetComponentCount(); ++i)
            satisfied = ComponentMatchesScriptingClass(gameObject.GetComponentPtrAtIndex(i), requiredClass);
        if (satisfied)
            continue;
        int32_t classID = ClassID::NoClass;
        ScriptingClass* requiredScript = nullptr;
        // A required class that the hook can't resolve to something addable is passed over and
        // does not refuse the request.
        if (!hooks.resolveRequiredClass(requiredClass, classID, requiredScript))
            continue;
        if (!CheckRequiredComponentNotAbstract(gameObject, classID, error) ||
            !CanAddComponent(gameObject, classID, requiredScript, result, pending, error))
            return false;
    }
    return true;
}
} // namespace

// Calls itself for each missing requirement, sharing result and pending across the whole request.
// After a false return both may hold entries from the part that had succeeded, so the caller must
// discard them and create nothing.
bool CanAddComponent(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                     std::vector<ComponentToAdd>& result, std::vector<ComponentToAdd>& pending, std::string* error)
{
    const char* className = ClassNameOf(classID);
    if (!IsDerivedFrom(classID, ClassID::Component))
        return RefuseAdding(error,
                            FormatString("Can't add component because '%s' is not derived from Component.", className));
    if (Component* existing = gameObject.FindConflictingComponent(classID))
    {
        return RefuseAdding(error, FormatString("Can't add component '%s' to %s because it conflicts with the "
                                                "existing '%s' derived component!",
                                                className, gameObject.GetName(), ClassNameOf(existing->GetClassID())));
    }
    // The check above sees just what is already on the game object, so classes planned in this
    // request are compared here. If a script requires MeshFilter and SpriteRenderer and neither is
    // present, MeshFilter is accepted first and SpriteRenderer is then refused because of it.
    for (const ComponentToAdd& entry : pending)
        for (int32_t conflicting : GetConflictingComponentClasses(classID))
            if (IsDerivedFrom(entry.classID, conflicting))
            {
                return RefuseAdding(error, FormatString("Can't add component '%s' to %s because it conflicts with "
                                                        "the '%s' derived component!",
                                                        className, gameObject.GetName(), ClassNameOf(conflicting)));
            }
    // The test runs one way: a present component derived from classID blocks it, one of a base
    // class does not. A second Camera is refused, while a second BoxCollider passes because its
    // class is listed as allowed multiple times.
    if (HasComponentDerivedFrom(gameObject, classID) && !IsComponentClassAllowedMultipleTimes(classID))
    {
        return RefuseAdding(error, FormatString("Can't add component '%s' to %s because such a component is already "
                                                "added to the game object!",
                                                className, gameObject.GetName()));
    }
    // Both conditions must hold; a game object that is not persistent can still be changed with
    // this flag bit set.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & 8) != 0)
    {
        return RefuseAdding(error, FormatString("Can't add component '%s' to %s because the game object is a "
                                                "generated prefab and can only be modified through an "
                                                "AssetPostprocessor.",
                                                className, gameObject.GetName()));
    }
    const ClassInfo* info = FindClassInfo(classID);
    if (info && info->isAbstract)
    {
        return RefuseAdding(error, FormatString("Cannot add component of type '%s' because it is abstract. Add "
                                                "component of type that is derived from '%s' instead.",
                                                className, className));
    }
    // The class is entered before its requirements are walked, so that a cycle ends: if A requires
    // B and B requires A, the walk of B finds A already pending.
    pending.push_back({classID, scriptClass});

    // Copied: the recursion below may rebuild the tables' storage.
    const std::vector<int32_t> required = GetRequiredComponentClasses(classID);
    for (int32_t requiredClassID : required)
    {
        // A component of a derived class also meets the requirement. Looking at pending too keeps
        // a requirement shared by several classes from being planned twice.
        if (HasComponentDerivedFrom(gameObject, requiredClassID) || PendingDerivesFrom(pending, requiredClassID))
            continue;
        // The abstract check comes first because its message lists the concrete classes to choose
        // from, where the recursive call would give the general refusal for abstract classes.
        if (!CheckRequiredComponentNotAbstract(gameObject, requiredClassID, error) ||
            !CanAddComponent(gameObject, requiredClassID, nullptr, result, pending, error))
            return false;
    }

    if (classID == ClassID::ScriptBehaviour)
    {
        const ScriptComponentHooks& hooks = GetScriptComponentHooks();
        // The hook receives error and is left to supply its own text; none is added here when it
        // refuses.
        if (scriptClass && hooks.checkScriptClass && !hooks.checkScriptClass(scriptClass, error))
            return false;
        if (scriptClass && (!CheckDisallowMultipleComponent(gameObject, scriptClass, error) ||
                            !CheckRequiredScriptComponents(gameObject, scriptClass, result, pending, error)))
            return false;
    }
    // Appended after the requirements, which puts them earlier in creation order. For
    // ConstantForce on an empty game object, pending grows as ConstantForce, Rigidbody, Transform,
    // and result as Transform, Rigidbody, ConstantForce.
    result.push_back({classID, scriptClass});
    return true;
}

// A quick answer from the present components alone. Requirements, abstract classes and script
// checks are not looked at, so CanAddComponent may still refuse after a true result.
bool CanAddAnotherComponentOfClass(GameObject& gameObject, int32_t classID)
{
    if (gameObject.FindConflictingComponent(classID))
        return false;
    return !HasComponentDerivedFrom(gameObject, classID) || IsComponentClassAllowedMultipleTimes(classID);
}

Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass, std::string* error)
{
    std::vector<ComponentToAdd> result;
    std::vector<ComponentToAdd> pending;
    // Planning is complete before the first component is created, so a refusal leaves the game
    // object as it was.
    if (!CanAddComponent(gameObject, classID, scriptClass, result, pending, error) || result.empty())
        return nullptr;
    Component* requested = nullptr;
    for (size_t i = 0; i < result.size(); ++i)
    {
        // ProduceComponent replaces the text it is given, so each entry gets its own string, and
        // appending keeps the messages of earlier entries. A non-null result can therefore come
        // with a non-empty error.
        std::string local;
        Component* created = AddComponentOfClass(gameObject, result[i].classID, result[i].scriptClass, &local);
        if (!local.empty() && error)
            *error += local;
        // The requested class is the last one planned, so the last entry's component is the
        // answer, null if its creation failed.
        if (i + 1 == result.size())
            requested = created;
    }
    return requested;
}

Component* AddComponent(GameObject& gameObject, int32_t classID, std::string* error)
{
    return AddComponent(gameObject, classID, nullptr, error);
}

Component* AddComponentOfClass(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                               std::string* error)
{
    return ProduceComponent(gameObject, classID, scriptClass, error);
}

Component* ProduceComponent(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass, std::string* error)
{
    // The exact Transform class alone is stopped here. Other transform classes go on and are
    // settled by EnsureUniqueTransform further down.
    if (classID == ClassID::Transform && gameObject.QueryComponentExactClass(ClassID::Transform))
    {
        RefuseAdding(error, FormatString("Can't add a %s component because one is already added.",
                                         ClassNameOf(ClassID::Transform)));
        return nullptr;
    }
    const ClassInfo* info = FindClassInfo(classID);
    // Checking the base class before producing is what makes the downcast below valid.
    Object* object = info && info->factory && IsDerivedFrom(classID, ClassID::Component)
                         ? Object::Produce(classID, 0, kMemBaseObject, kRegisterNow)
                         : nullptr;
    if (!object)
    {
        RefuseAdding(error, FormatString("Can't add component because the component '%s' can't be produced.",
                                         ClassNameOf(classID)));
        return nullptr;
    }
    Component* component = static_cast<Component*>(object);
    // Taken before script code can run: once the component may have been destroyed, the pointer
    // can't be asked for its ID.
    const int32_t instanceID = component->GetInstanceID();
    component->ResetToDefaults();
    gameObject.AddComponentInternal(*component);
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    if (classID == ClassID::ScriptBehaviour && scriptClass && hooks.setScriptClass)
    {
        hooks.setScriptClass(*component, scriptClass);
        // The pointer is compared and not followed, so this works even after the component is
        // gone.
        if (Object::FindByInstanceID(instanceID) != component)
            return nullptr;
    }
    // The first reset ran before the component was attached and had its script class, so it is
    // repeated now that both are in place.
    component->ResetToDefaults();
    component->ResetFromContext();
    if (IsTransformClassID(classID))
    {
        // The first argument tells whether a plain Transform was added. The new component may not
        // survive this call, so it is looked up again before being woken.
        gameObject.EnsureUniqueTransform(classID == ClassID::Transform, true);
        if (Object::FindByInstanceID(instanceID) != component)
            return nullptr;
    }
    component->AwakeAfterLoad(kAwakeCloned);
    return component;
}

Component* AddComponentByName(GameObject& gameObject, const char* className, std::string* error)
{
    std::string name = className ? className : "";
    // A name shorter than the prefix does not match and stays whole. "KeltoEngine.Camera" becomes
    // "Camera", and a null className has already become the empty name.
    if (name.compare(0, std::strlen(kEngineClassPrefix), kEngineClassPrefix) == 0)
        name.erase(0, std::strlen(kEngineClassPrefix));
    const int32_t classID = NameToClassID(name.c_str());
    // An engine class that is not a component does not end the search, so a script class of the
    // same name can still be found.
    if (classID != ClassID::NoClass && IsDerivedFrom(classID, ClassID::Component))
        return AddComponent(gameObject, classID, nullptr, error);
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    if (ScriptingClass* scriptClass = hooks.findScriptClassByName ? hooks.findScriptClassByName(name) : nullptr)
        return AddComponent(gameObject, ClassID::ScriptBehaviour, scriptClass, error);
    if (classID == ClassID::NoClass)
        RefuseAdding(error, FormatString("Can't add component because class '%s' doesn't exist!", name.c_str()));
    else
        RefuseAdding(error, FormatString("Can't add component because '%s' is not derived from Component.",
                                         name.c_str()));
    return nullptr;
}

void AddComponentsByNames(GameObject& gameObject, const std::vector<const char*>& classNames)
{
    for (const char* className : classNames)
    {
        // A null entry ends the list, and the names after it are not added.
        if (!className)
            return;
        // Per name, and logged whenever set: a required component can fail
        // while the one asked for is still made.
        std::string error;
        AddComponentByName(gameObject, className, &error);
        if (!error.empty())
            ErrorString(error);
    }
}

bool ComponentMatchesScriptingClass(Component* component, ScriptingClass* klass)
{
    if (!component || !klass)
        return false;
    ScriptingClass* managed = nullptr;
    // Script components have one class ID in common, so the component itself is asked for its
    // class; for engine components the class ID is enough.
    if (component->GetClassID() == ClassID::ScriptBehaviour)
        managed = GetComponentScriptClass(*component);
    else if (const ScriptComponentHooks& hooks = GetScriptComponentHooks(); hooks.classForClassID)
        managed = hooks.classForClassID(component->GetClassID());
    return ScriptClassIsSubclassOf(managed, klass);
}
} // namespace Kelto
