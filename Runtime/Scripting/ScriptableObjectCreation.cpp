#include "Runtime/Scripting/ScriptableObjectCreation.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/ClassIDs.h"

#include "Runtime/Core/Log/Log.h"

#include <string>

namespace
{
// A new behaviour of class 114 with a run-time ID; setUp gives it its script.
// The instance once reset and awoken, or null (the behaviour is destroyed
// then: a scriptable object without instance is unreachable).
template<class SetUp>
ScriptingObjectPtr MakeScriptableObject(SetUp&& setUp)
{
    auto* behaviour =
        static_cast<ScriptBehaviour*>(Object::Produce(ClassID::ScriptBehaviour, 0, kMemBaseObject, kRegisterNow));
    if (!behaviour)
        return nullptr;
    setUp(*behaviour);
    if (!behaviour->GetInstance())
    {
        DestroySingleObject(behaviour);
        return nullptr;
    }
    behaviour->ResetAndAwake();
    return behaviour->GetInstance();
}
} // namespace

ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType)
{
    ScriptingClass* klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (!klass)
        return nullptr;
    // A script behaviour class would otherwise make a behaviour without a game object.
    ScriptingManager* manager = GetScriptingManager();
    ScriptingClass* scriptableObject = manager ? manager->GetCommonClasses().scriptableObject : nullptr;
    if (!scriptableObject || !ScriptingClassIsSubclassOf(klass, scriptableObject))
    {
        ErrorString(std::string("Instance of ") + GetScriptingClassName(klass) +
                    " couldn't be created. The the script class needs to derive from ScriptableObject.");
        return nullptr;
    }
    return MakeScriptableObject([klass](ScriptBehaviour& behaviour) { behaviour.SetScriptClass(klass); });
}

ScriptingObjectPtr CreateScriptableObjectFromName(const std::string& className)
{
    ScriptAsset* script = FindRuntimeScriptByClassName(className);
    if (!script)
    {
        ErrorString("Instance of " + className + " couldn't be created because there is no script with that name.");
        return nullptr;
    }
    // A missing class is asked about first: its kind (script missing) would
    // otherwise read as a class of the wrong base.
    if (!script->GetClass())
    {
        ErrorString("Instance of " + className + " couldn't be created. All script needs to successfully compile first!");
        return nullptr;
    }
    if (script->GetScriptClassKind() != ScriptableObjectClass)
    {
        ErrorString("Instance of " + className +
                    " couldn't be created. The the script class needs to derive from ScriptableObject.");
        return nullptr;
    }
    const PPtr<ScriptAsset> reference(script);
    return MakeScriptableObject([reference](ScriptBehaviour& behaviour) { behaviour.SetScript(reference); });
}

void AttachScriptableObject(ScriptingObjectPtr instance)
{
    if (!instance || GetInstanceIDFromScriptingObject(instance) != 0)
        return;
    ScriptingClass* klass = GetScriptingObjectClass(instance);
    const std::string nameSpace = GetScriptingClassNamespace(klass);
    const std::string name = GetScriptingClassName(klass);
    WarningString(nameSpace + (nameSpace.empty() ? "" : ".") + name +
                  " must be instantiated using the ScriptableObject.CreateInstance method instead of new " + name + ".");
    MakeScriptableObject([klass, instance](ScriptBehaviour& behaviour) { behaviour.SetScriptClass(klass, instance); });
}
