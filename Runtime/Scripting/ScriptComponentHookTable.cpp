/*
 * Lets the object model work with script components and script classes through a table of plain
 * functions. InstallScriptComponentHooks fills the table at start-up and hands it over; from then
 * on control comes in through the single hooks, which cast the component to ScriptBehaviour or
 * look up the class's script asset through the scripting manager. No state is kept here: the
 * manager is fetched on each call that needs it, and its absence leads to null, nothing added or a
 * fallback.
 */
#include "Runtime/Scripting/ScriptComponentHookTable.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptHelperCalls.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ScriptComponentHooks.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <strings.h>

namespace
{
// Null means no manager, no class or no script asset for the class; the callers treat all three
// alike, as a class that is not a known script.
ScriptAsset* ScriptOfClass(ScriptingClass* klass)
{
    ScriptingManager* manager = GetScriptingManager();
    return manager && klass ? FindScriptAssetForClass(manager->GetScripts(), klass) : nullptr;
}

// Unchecked: each hook that takes a component relies on the caller passing a ScriptBehaviour.
ScriptBehaviour& AsScriptBehaviour(Kelto::Component& component) { return static_cast<ScriptBehaviour&>(component); }

ScriptingClass* HookScriptClass(Kelto::Component& component) { return AsScriptBehaviour(component).GetScriptClass(); }

ScriptingObjectPtr HookScriptInstance(Kelto::Component& component) { return AsScriptBehaviour(component).GetInstance(); }

bool HookIsBeingDestroyed(Kelto::Component& component) { return AsScriptBehaviour(component).IsDestroying(); }

std::string HookClassName(ScriptingClass* klass) { return klass ? GetScriptingClassName(klass) : ""; }

std::string HookFullClassName(ScriptingClass* klass)
{
    if (!klass)
        return "";
    const std::string nameSpace = GetScriptingClassNamespace(klass);
    // Player in namespace Game gives "Game.Player"; in the global namespace it stays "Player",
    // without a leading dot.
    return nameSpace.empty() ? HookClassName(klass) : nameSpace + "." + HookClassName(klass);
}

bool HookIsSubclassOf(ScriptingClass* klass, ScriptingClass* base) { return ScriptingClassIsSubclassOf(klass, base); }

ScriptingClass* HookClassForClassID(int32_t classID)
{
    const ScriptingManager* manager = GetScriptingManager();
    return manager ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

// Always returns false, so that a check can refuse and return in one statement. error may be null
// when only the verdict is wanted; format must hold exactly one %s, for the name.
bool RefuseScript(std::string* error, const char* format, const std::string& name)
{
    if (error)
        *error = FormatString(format, name.c_str());
    return false;
}

// Only scripts the manager knows are checked; a class without one passes.
bool HookCheckScriptClass(ScriptingClass* klass, std::string* error)
{
    ScriptAsset* script = ScriptOfClass(klass);
    if (!script)
        return true;
    const int32_t kind = script->GetScriptClassKind();
    // A script made at run time carries no name of its own.
    const std::string name = *script->GetName() ? std::string(script->GetName()) : script->GetClassName();
    if (kind == ScriptBehaviourClass)
        return true;
    if (kind == ClassDoesNotExist)
        return RefuseScript(error, "Can't add script behaviour %s. The scripts file name does not match the name of "
                                   "the class defined in the script!", name);
    if (script->IsEditorScript())
        return RefuseScript(error, "Can't add script behaviour %s because it is an editor script. To attach a script "
                                   "it needs to be outside the 'Editor' folder.", name);
    if (kind == ClassIsInterface)
        return RefuseScript(error, "Can't add script behaviour %s. The script can't be an interface!", name);
    if (kind == ClassIsAbstract)
        return RefuseScript(error, "Can't add script behaviour %s. The script class can't be abstract!", name);
    if (kind == ClassNotInitialized)
        return RefuseScript(error, "Script %s has not finished compilation yet. Please wait until compilation of the "
                                   "script has finished and try again.", name);
    if (kind == ClassIsGeneric)
        return RefuseScript(error, "Can't add script behaviour %s. Generic ScriptBehaviours are not supported!", name);
    // Left over are ScriptableObjectClass, ClassNotDerived and ScriptMissing. A ScriptableObject
    // is a valid script kind but no component, hence the refusal.
    return RefuseScript(error, "Can't add script behaviour %s. The script needs to derive from ScriptBehaviour!", name);
}

// The attribute helpers are managed code, found when the manager loaded;
// without a manager a class carries no attributes.
ScriptingClass* HookDisallowMultipleClass(ScriptingClass* klass)
{
    const ScriptingManager* manager = GetScriptingManager();
    return manager ? GetScriptClassDisallowingMultipleInclusion(manager->GetCommonClasses(), klass) : nullptr;
}

void HookRequiredClasses(ScriptingClass* klass, std::vector<ScriptingClass*>& required)
{
    const ScriptingManager* manager = GetScriptingManager();
    if (!manager)
        return;
    const std::vector<ScriptingClass*> found = GetScriptRequiredComponents(manager->GetCommonClasses(), klass);
    // Appended, so what the caller already collected stays; duplicates are not removed.
    required.insert(required.end(), found.begin(), found.end());
}

std::string HookScriptName(ScriptingClass* klass)
{
    ScriptAsset* script = ScriptOfClass(klass);
    return script ? script->GetClassName() : HookClassName(klass);
}

// Sorts a required class into one of two answers: an engine component gives its class ID and a
// null scriptClass, a script gives ClassID::ScriptBehaviour and its class. On false both outputs
// are left as they were.
bool HookResolveRequiredClass(ScriptingClass* required, int32_t& classID, ScriptingClass*& scriptClass)
{
    const int32_t engineClassID = NameToClassID(GetScriptingClassName(required));
    // The lookup goes by bare name, so a script class Game.Camera would find the ID of an engine
    // class Camera; the namespace test, which ignores case, keeps the two apart. The ID must also
    // be non-negative and derive from Component.
    if (strcasecmp(GetScriptingClassNamespace(required), "KeltoEngine") == 0 && engineClassID >= 0 &&
        IsDerivedFrom(engineClassID, ClassID::Component))
    {
        classID = engineClassID;
        scriptClass = nullptr;
        return true;
    }
    ScriptAsset* script = ScriptOfClass(required);
    // A script may be known without having a class; there is then nothing to hand back, so the
    // requirement stays unresolved.
    if (!script || !script->GetClass())
        return false;
    classID = ClassID::ScriptBehaviour;
    scriptClass = script->GetClass();
    return true;
}

void HookSetScriptClass(Kelto::Component& component, ScriptingClass* klass)
{
    AsScriptBehaviour(component).SetScriptClass(klass);
}

ScriptingClass* HookFindScriptClassByName(const std::string& name)
{
    ScriptAsset* script = FindRuntimeScriptByClassName(name);
    return script ? script->GetClass() : nullptr;
}
} // namespace

void InstallScriptComponentHooks()
{
    // The braces zero the table, so a hook left unassigned below is null rather than garbage.
    ScriptComponentHooks hooks{};
    hooks.getScriptClass = &HookScriptClass;
    hooks.getScriptInstance = &HookScriptInstance;
    hooks.getFullClassName = &HookFullClassName;
    hooks.getClassName = &HookClassName;
    hooks.isSubclassOf = &HookIsSubclassOf;
    hooks.classForClassID = &HookClassForClassID;
    hooks.checkScriptClass = &HookCheckScriptClass;
    hooks.getDisallowMultipleClass = &HookDisallowMultipleClass;
    hooks.getScriptName = &HookScriptName;
    hooks.getRequiredClasses = &HookRequiredClasses;
    hooks.resolveRequiredClass = &HookResolveRequiredClass;
    hooks.setScriptClass = &HookSetScriptClass;
    hooks.isBeingDestroyed = &HookIsBeingDestroyed;
    hooks.findScriptClassByName = &HookFindScriptClassByName;
    SetScriptComponentHooks(&hooks);
}
