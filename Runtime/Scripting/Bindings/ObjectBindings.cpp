// Internal calls of KeltoEngine.Object: equality, name, hide flags, text
// form, cloning, destruction and search by type. Receivers and required
// arguments are unwrapped strictly (a null or destroyed object raises the
// null-object exception); Destroy, DestroyObject, DestroyImmediate,
// DontDestroyOnLoad and ToString accept none.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <string>

namespace
{
// Passes both wrappers on as they are, without the strict unwrapping, so comparing with null does
// not raise here.
bool Object_CUSTOM_CompareBaseObjectsInternal(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    return CompareBaseObjects(lhs, rhs);
}

ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingle(ScriptingObjectPtr data)
{
    // The strict form raises for a null or destroyed object, which is what makes dereferencing
    // source below valid.
    Object* source = ScriptingWrapperToObjectStrict(data, ClassID::Object);
    return GetOrCreateScriptingWrapper(CloneObject(*source));
}

// Same path as cloning, but the copy is made with the given position and rotation, both read
// through pointers.
ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data,
                                                                          const Vector3f* position,
                                                                          const Quaternionf* rotation)
{
    Object* source = ScriptingWrapperToObjectStrict(data, ClassID::Object);
    return GetOrCreateScriptingWrapper(InstantiateObject(*source, *position, *rotation));
}

// Hands over the instance ID rather than an object pointer, with t passed on unchanged. Both
// Destroy and DestroyObject are registered to this function.
void Object_CUSTOM_Destroy(ScriptingObjectPtr obj, float t)
{
    DestroyObjectFromScript(GetInstanceIDFromScriptingObject(obj), t);
}

// The second argument is unnamed and has no effect, but it stays in the signature to match the
// arguments of the managed call. The lenient unwrapping passes its result on without a test.
void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr obj, bool)
{
    DestroyObjectImmediateFromScript(ScriptingWrapperToObject(obj, ClassID::Object));
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type) { return FindAllObjectsOfType(type); }

ScriptingStringPtr Object_Get_Custom_PropName(ScriptingObjectPtr self)
{
    return CreateScriptingString(ScriptingWrapperToObjectStrict(self, ClassID::Object)->GetName());
}

void Object_Set_Custom_PropName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    // The converted string is a temporary that lives until the end of the statement, so the
    // pointer from c_str() is valid during SetName and not after it.
    ScriptingWrapperToObjectStrict(self, ClassID::Object)->SetName(ScriptingStringToCppString(value).c_str());
}

void Object_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    KeepObjectAcrossLevelLoads(ScriptingWrapperToObject(target, ClassID::Object));
}

void Object_Set_Custom_PropHideFlags(ScriptingObjectPtr self, int32_t value)
{
    // Keeps the low four bits and drops the rest without an error: 0x1F is stored as 0xF, and 0x10
    // as 0.
    ScriptingWrapperToObjectStrict(self, ClassID::Object)->SetHideFlags(value & 0xF);
}

// "name (KeltoEngine.Class)"; a script instance shows its script class.
ScriptingStringPtr Object_CUSTOM_ToString(ScriptingObjectPtr self)
{
    // Lenient unwrapping, because printing a null or destroyed object should give the text "null"
    // instead of an exception.
    Object* object = ScriptingWrapperToObject(self, ClassID::Object);
    if (!object)
        return CreateScriptingString("null");
    std::string typeName;
    // Reads the wrapper already attached to the object. A ScriptBehaviour without one takes the
    // else branch and shows its engine class name.
    ScriptingObjectPtr instance = object->GetCachedScriptingObject();
    if (object->GetClassID() == ClassID::ScriptBehaviour && instance)
    {
        ScriptingClass* klass = GetScriptingObjectClass(instance);
        const std::string nameSpace = GetScriptingClassNamespace(klass);
        // A class outside any namespace is shown without a leading dot: Player stays "Player",
        // while Player in Game becomes "Game.Player".
        typeName = nameSpace.empty() ? std::string(GetScriptingClassName(klass))
                                     : nameSpace + "." + GetScriptingClassName(klass);
    }
    else
        typeName = "KeltoEngine." + object->GetClassName();
    // An object named Hero with that second type prints as "Hero (Game.Player)".
    return CreateScriptingString(FormatString("%s (%s)", object->GetName(), typeName.c_str()));
}
} // namespace

// Two of these lines, Destroy and DestroyObject, register the same function under different names;
// the others pair one name with one function.
KELTO_REGISTER_ICALL(Object, CompareBaseObjectsInternal, Object_CUSTOM_CompareBaseObjectsInternal)
KELTO_REGISTER_ICALL(Object, Internal_CloneSingle, Object_CUSTOM_Internal_CloneSingle)
KELTO_REGISTER_ICALL(Object, INTERNAL_CALL_Internal_InstantiateSingle,
                     Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle)
KELTO_REGISTER_ICALL(Object, Destroy, Object_CUSTOM_Destroy)
KELTO_REGISTER_ICALL(Object, DestroyObject, Object_CUSTOM_Destroy)
KELTO_REGISTER_ICALL(Object, DestroyImmediate, Object_CUSTOM_DestroyImmediate)
KELTO_REGISTER_ICALL(Object, FindObjectsOfType, Object_CUSTOM_FindObjectsOfType)
KELTO_REGISTER_ICALL(Object, get_name, Object_Get_Custom_PropName)
KELTO_REGISTER_ICALL(Object, set_name, Object_Set_Custom_PropName)
KELTO_REGISTER_ICALL(Object, DontDestroyOnLoad, Object_CUSTOM_DontDestroyOnLoad)
KELTO_REGISTER_ICALL(Object, set_hideFlags, Object_Set_Custom_PropHideFlags)
KELTO_REGISTER_ICALL(Object, ToString, Object_CUSTOM_ToString)
