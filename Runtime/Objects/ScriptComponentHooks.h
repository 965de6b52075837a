#pragma once
// What the component rules and look-ups need of script components (class
// 114) and the scripting runtime. The scripting layer fills the table at
// start-up; while an entry is null, script components are treated as having
// no script class (they match no script type, satisfy no script requirement)
// and script classes pass every script check.
//
// Thread: main thread.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <string>
#include <vector>

struct RtClass;
using ScriptingClass = RtClass;

struct ScriptComponentHooks
{
    // The script class of a script component; null when its script is missing.
    ScriptingClass* (*getScriptClass)(Kelto::Component& component);
    // The managed script instance of a script component; null without one.
    System::Object* (*getScriptInstance)(Kelto::Component& component);
    // "Namespace.Class", or the class name alone.
    std::string (*getFullClassName)(ScriptingClass* klass);
    // The class name without namespace.
    std::string (*getClassName)(ScriptingClass* klass);
    // True when klass is base, derives from it or implements it.
    bool (*isSubclassOf)(ScriptingClass* klass, ScriptingClass* base);
    // The managed class registered for an engine class ID; null for none.
    ScriptingClass* (*classForClassID)(int32_t classID);
    // The checks on the script class of a new script component (its kind and
    // editor flag): false with the refusal in error (may be null).
    bool (*checkScriptClass)(ScriptingClass* klass, std::string* error);
    // The class that the script's single-instance attribute names; null when
    // the class carries none.
    ScriptingClass* (*getDisallowMultipleClass)(ScriptingClass* klass);
    // The name under which a script is added ("m_ClassName" of its script).
    std::string (*getScriptName)(ScriptingClass* klass);
    // The classes that the script's requirement attributes name, in order.
    void (*getRequiredClasses)(ScriptingClass* klass, std::vector<ScriptingClass*>& required);
    // What to add for a required class: an engine component class (script
    // class null) or a script component (114) of a script class. False: the
    // requirement is ignored.
    bool (*resolveRequiredClass)(ScriptingClass* required, int32_t& classID, ScriptingClass*& scriptClass);
    // Binds a newly made script component to its script class (may run
    // script code).
    void (*setScriptClass)(Kelto::Component& component, ScriptingClass* klass);
    // True once the script component's destruction has begun (its destroy
    // message is running or ran).
    bool (*isBeingDestroyed)(Kelto::Component& component);
    // The class of the script named name (class name without namespace);
    // null when no script has it.
    ScriptingClass* (*findScriptClassByName)(const std::string& name);
};

// The table is copied; null removes it. Start-up and shutdown.
void SetScriptComponentHooks(const ScriptComponentHooks* hooks);
// Never null: an empty table while none is set.
const ScriptComponentHooks& GetScriptComponentHooks();

// The helpers most callers need, null-safe.
ScriptingClass* GetComponentScriptClass(Kelto::Component& component);
System::Object* GetComponentScriptInstance(Kelto::Component& component);
bool ScriptClassIsSubclassOf(ScriptingClass* klass, ScriptingClass* base);
