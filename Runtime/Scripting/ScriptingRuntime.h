#pragma once
// The engine's functions over the scripting runtime: classes, methods and
// fields by name, managed objects, strings and arrays, GC handles, threads,
// the reachability walk and raw invocation. Every engine call into the
// managed world goes through these (invocations through ScriptingInvocation).
//
// Conventions: a null handle argument gives null, 0, false or "" unless a
// function says otherwise; searches report "not found" as null (the null
// method for methods) and never log. C strings returned here are owned by the
// runtime and live as long as the process.
//
// Thread: the main thread, or a thread attached to the runtime for the
// duration of the call (ScriptingThreadAttach.h). No engine locks are taken;
// the runtime does its own locking.

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Object;

// ---- classes ----

// The class nameSpace.name of one image; null when absent.
ScriptingClass* ScriptingClassFromName(ScriptingImage* image, const char* nameSpace, const char* name);
const char* GetScriptingClassName(ScriptingClass* klass);
const char* GetScriptingClassNamespace(ScriptingClass* klass);
// The base class; null at the root.
ScriptingClass* GetScriptingClassParent(ScriptingClass* klass);
// True for klass itself, a derived class, and a class implementing the
// interface base.
bool ScriptingClassIsSubclassOf(ScriptingClass* klass, ScriptingClass* base);
// The class carries a custom attribute of exactly attributeClass.
bool ScriptingClassHasAttribute(ScriptingClass* klass, ScriptingClass* attributeClass);
ScriptingImage* GetScriptingClassImage(ScriptingClass* klass);
// The declaring image's name ("KeltoEngine", "mscorlib").
const char* GetScriptingClassAssemblyName(ScriptingClass* klass);
// ECMA-335 TypeAttributes (0x2000 Serializable, 0x80 abstract, 0x20 interface).
uint32_t GetScriptingClassFlags(ScriptingClass* klass);
bool ScriptingClassIsValueType(ScriptingClass* klass);
bool ScriptingClassIsEnum(ScriptingClass* klass);
// An open generic type definition (List`1 itself).
bool ScriptingClassIsGeneric(ScriptingClass* klass);
bool ScriptingClassIsAbstract(ScriptingClass* klass);
// An interface, or a class standing for a generic type parameter.
bool ScriptingClassIsInterface(ScriptingClass* klass);
// Bytes, object header included.
int32_t GetScriptingClassInstanceSize(ScriptingClass* klass);
// Bytes of one value inside an array or field: 1 for booleans and 8-bit
// integers, 2 for char and 16-bit, 4 for 32-bit and single, the instance size
// less the header for other value types (enumerations: their underlying
// type), 8 for references, 64-bit and pointer kinds; 0 for void; -1 for kinds
// without a value size.
int32_t GetScriptingClassValueSize(ScriptingClass* klass);
// The element size recorded in an array class.
int32_t GetScriptingArrayClassElementSize(ScriptingClass* arrayClass);
// Arrays: the element type; enumerations: the underlying type; else null.
ScriptingType* GetScriptingClassElementType(ScriptingClass* klass);
ScriptingClass* GetScriptingArrayClass(ScriptingClass* elementClass, int rank);
ScriptingType* GetScriptingClassType(ScriptingClass* klass);
// The managed System.Type object of the class.
ScriptingObjectPtr GetScriptingTypeObjectOfClass(ScriptingClass* klass);
// The class of a type (the built-in classes for primitive kinds).
ScriptingClass* ScriptingClassFromType(ScriptingType* type);
// As ScriptingClassFromType, but the element class for array types.
ScriptingClass* ScriptingClassOrElementClassFromType(ScriptingType* type);
ScriptingClass* ScriptingClassFromSystemType(ScriptingObjectPtr systemType);
// The ECMA-335 element-type code (2 boolean ... 14 string, 17 value type,
// 18 class, 21 generic instance, 28 object, 29 one-dimensional array).
int GetScriptingTypeKind(ScriptingType* type);
// A heap copy of the type's full name; free it with FreeScriptingMemory.
char* GetScriptingTypeName(ScriptingType* type);
void FreeScriptingMemory(void* memory);
// "mscorlib.dll"; never null once the runtime is up.
ScriptingImage* GetScriptingCorlibImage();
const char* GetScriptingImageName(ScriptingImage* image);
// Opens the assembly of that file name ("KeltoEngine.dll") in the domain and
// returns its image; null when the runtime does not know the assembly.
ScriptingImage* OpenScriptingAssemblyImage(ScriptingDomain* domain, const char* assemblyName);
// The classes of an image named name, in any namespace, in registration
// order (a name several namespaces use gives several).
std::vector<ScriptingClass*> FindScriptingClassesByName(ScriptingImage* image, const char* name);

// ---- methods ----

// Appends the class's own methods in the runtime's order.
void GetScriptingClassMethods(ScriptingClass* klass, std::vector<ScriptingMethod>& methods);
// FindScriptingMethodWithFlags with flags 0.
ScriptingMethod FindScriptingMethod(ScriptingClass* klass, const char* name, int argumentCount);
// The first method of the class named name, with argumentCount parameters
// (-1: any), that is no open generic definition and passes the flags
// (ScriptingMethodSearchFlags); then the same in each base class, unless
// kScriptingSearchThisClassOnly is set.
ScriptingMethod FindScriptingMethodWithFlags(ScriptingClass* klass, const char* name, int argumentCount, int flags);
// Appends every method passing the flag filter, the class's own first, then
// (unless kScriptingSearchThisClassOnly) each base class's in turn.
void FindScriptingMethodsWithFlags(ScriptingClass* klass, std::vector<ScriptingMethod>& methods, int flags);
const char* GetScriptingMethodName(ScriptingMethod method);
ScriptingClass* GetScriptingMethodClass(ScriptingMethod method);
int32_t GetScriptingMethodParamCount(ScriptingMethod method);
// Null when index is not below the parameter count.
ScriptingType* GetScriptingMethodParamType(ScriptingMethod method, int32_t index);
ScriptingType* GetScriptingMethodReturnType(ScriptingMethod method);
// False for static methods.
bool ScriptingMethodIsInstance(ScriptingMethod method);
bool ScriptingMethodHasAttribute(ScriptingMethod method, ScriptingClass* attributeClass);
// For a virtual method that is not final, the override that object's class
// uses; any other method comes back unchanged.
ScriptingMethod GetScriptingVirtualMethod(ScriptingObjectPtr object, ScriptingMethod method);
ScriptingMethod ScriptingMethodFromRuntimeMethod(const RtMethod* runtimeMethod);
// "Namespace.Class:Method (ParamType,ParamType)", for messages.
std::string GetScriptingMethodFullName(ScriptingMethod method);

// ---- fields ----

// Appends the class's own fields in declaration order.
void GetScriptingClassFields(ScriptingClass* klass, std::vector<ScriptingField*>& fields);
// Searches the class, then its base classes; null when absent.
ScriptingField* GetScriptingClassFieldByName(ScriptingClass* klass, const char* name);
const char* GetScriptingFieldName(ScriptingField* field);
ScriptingType* GetScriptingFieldType(ScriptingField* field);
ScriptingClass* GetScriptingFieldParent(ScriptingField* field);
// Bytes from the start of the object, header included.
int32_t GetScriptingFieldOffset(ScriptingField* field);
// ECMA-335 FieldAttributes.
uint32_t GetScriptingFieldFlags(ScriptingField* field);
// The access bits (low four) of flags say public.
inline bool ScriptingFieldIsPublic(uint32_t flags) { return (flags & 0xF) == 6; }
bool ScriptingFieldHasAttribute(ScriptingField* field, ScriptingClass* attributeClass);

// ---- objects ----

// A new instance without any constructor run. Null when the class cannot be
// instantiated or its initialisation throws (the exception is swallowed).
ScriptingObjectPtr CreateScriptingObject(ScriptingClass* klass);
// Runs the parameterless constructors; a thrown exception goes to *exception
// (null otherwise). exception must not be null.
void RunScriptingDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
// The same; a thrown exception is logged (LogScriptingException, context 0)
// and the object stays in use.
void RunScriptingDefaultConstructorLogged(ScriptingObjectPtr object);
ScriptingClass* GetScriptingObjectClass(ScriptingObjectPtr object);

// The two fields of an engine wrapper. Getters answer 0 / null for null.
int32_t GetInstanceIDFromScriptingObject(ScriptingObjectPtr wrapper);
Object* GetCachedPtrFromScriptingObject(ScriptingObjectPtr wrapper);
void SetInstanceIDOfScriptingObject(ScriptingObjectPtr wrapper, int32_t instanceID);
void SetCachedPtrOfScriptingObject(ScriptingObjectPtr wrapper, Object* object);

// Unwraps a managed engine object as engine class classID: null for a null
// wrapper or instance ID 0; else the cached native pointer when set; else the
// object with that instance ID (loaded when persistent and not in memory),
// kept only when its class is classID or derives from it. Main thread.
Object* ScriptingWrapperToObject(ScriptingObjectPtr wrapper, int32_t classID);
// The same; raises the null-object exception (RaiseNullExceptionObject) when
// the result is null. Internal calls only.
Object* ScriptingWrapperToObjectStrict(ScriptingObjectPtr wrapper, int32_t classID);
template<class T>
T* ScriptingWrapperTo(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(ScriptingWrapperToObject(wrapper, T::kClassID));
}
template<class T>
T* ScriptingWrapperToStrict(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(ScriptingWrapperToObjectStrict(wrapper, T::kClassID));
}

// ---- strings ----

// New managed strings from UTF-8 (malformed sequences become U+FFFD); null
// text gives null.
ScriptingStringPtr CreateScriptingString(const char* utf8);
ScriptingStringPtr CreateScriptingString(const std::string& utf8);
ScriptingStringPtr CreateScriptingStringFromBuffer(const char* utf8, size_t byteCount);
// UTF-8 form: "" for null; an unpaired surrogate becomes its three-byte
// sequence, a pair one four-byte sequence.
std::string ScriptingStringToCppString(ScriptingStringPtr text);

// ---- arrays ----

// Element count; 0 for null.
int32_t GetScriptingArrayLength(ScriptingArrayPtr array);
// The same for an array known to exist.
int32_t GetScriptingArrayLengthNoNullCheck(ScriptingArrayPtr array);
// A new zero-filled one-dimensional array; elementSize plays no part (the
// runtime knows it). Null for a null class.
ScriptingArrayPtr CreateScriptingArray(ScriptingClass* elementClass, int32_t elementSize, int32_t length);
// The element data start plus index * elementSize. No bounds check.
void* GetScriptingArrayElementAddress(ScriptingArrayPtr array, int32_t index, int32_t elementSize);
template<class T>
T* GetScriptingArrayElementPtr(ScriptingArrayPtr array, int32_t index)
{
    return static_cast<T*>(GetScriptingArrayElementAddress(array, index, static_cast<int32_t>(sizeof(T))));
}
// Stores a reference into a reference array (8-byte elements). No bounds check.
void SetScriptingArrayElement(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr object);

// The class is named "List`1" and lives in the core library image.
bool IsScriptingGenericList(ScriptingClass* klass);
// For such a list class, its backing item array field (the second field the
// class lists); null for any other class.
ScriptingField* GetScriptingListItemsField(ScriptingClass* klass);
// A list object's backing array, count and version ("_items", "_size",
// "_version"), for internal calls that fill a caller's list in place. All
// null for null or an object without those fields.
struct ScriptingListStorage
{
    ScriptingArrayPtr* items = nullptr;
    int32_t* size = nullptr;
    int32_t* version = nullptr;
};
ScriptingListStorage GetScriptingListStorage(ScriptingObjectPtr list);
// "Unsupported enum type '<field type>' used for field '<field>' in class '<class>'".
std::string FormatUnsupportedEnumTypeMessage(ScriptingField* field);

// ---- GC handles and collection ----

// A pinned strong handle: the target stays alive at the same address until
// the handle is freed. 0 for null.
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object);
// Null once the handle is invalid (freed, or 0).
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle);
void ScriptingGCHandleFree(ScriptingGCHandle handle);
// A full collection.
void ScriptingGCCollect();
// Runs the finalizers of collected objects that wait for the main thread (the
// frame loop drains them once per frame); elsewhere nothing. Returns how many
// ran.
int RunPendingScriptingFinalizers();

// ---- domain and threads ----

// The current domain, created by the runtime on first use.
ScriptingDomain* GetScriptingDomain();
// Raw attach and detach; engine code uses ScriptingThreadAttach.h instead.
ScriptingThread* AttachThreadToScriptingRuntime(ScriptingDomain* domain);
void DetachThreadFromScriptingRuntime(ScriptingThread* thread);
// Whether the calling thread is attached to the runtime (the main thread is
// from start-up on). Managed code must not run on a thread that is not.
bool IsCurrentThreadAttachedToScripting();

// ---- reachability walk (unloading assets nothing references) ----

// Every reachable object of filterClass (or a subclass) is reported to the
// callback, in batches, once per walk. The collector pauses between begin
// and end. Main thread.
using ScriptingLivenessCallback = void (*)(ScriptingObjectPtr* objects, int count, void* userData);
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClass* filterClass, int capacity,
                                               ScriptingLivenessCallback callback, void* userData);
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessEnd(ScriptingLivenessState* state);

// ---- raw invocation ----

// Calls method on target (ignored for static methods) with one argument
// pointer per parameter. A managed exception is caught by the runtime and
// stored in *exception (cleared first); value results come back boxed.
// Engine code uses ScriptingInvocation instead.
ScriptingObjectPtr ScriptingRuntimeInvoke(ScriptingMethod method, ScriptingObjectPtr target, void** arguments,
                                          ScriptingExceptionPtr* exception);
// The player loop's passes calling a message without parameters: as
// ScriptingRuntimeInvoke without arguments, and true; false without calling
// on a thread not attached or for a method that takes parameters (the
// caller's ScriptingInvocation reports those).
bool ScriptingRuntimeInvokeMessage(ScriptingMethod method, ScriptingObjectPtr target,
                                   ScriptingExceptionPtr* exception);
// Runs the domain's unhandled-exception handlers for exception. Never raises.
void ScriptingUnhandledExceptionNotification(ScriptingExceptionPtr exception);
// The value of a boxed System.Boolean; false for null or any other object.
bool ScriptingBoxedBooleanValue(ScriptingObjectPtr box);
