// Managed objects, wrappers, strings, arrays, GC handles, threads, the
// reachability walk and raw invocation.
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"

#include <cstring>

// Only allocates: no constructor runs here, that is the job of the two functions below. An
// exception raised by the allocation lands in a local that is dropped, so the returned pointer is
// the caller's only sign of how it went.
ScriptingObjectPtr CreateScriptingObject(ScriptingClass* klass)
{
    ScriptingExceptionPtr swallowed = nullptr;
    return aotrun_object_new(klass, &swallowed);
}

void RunScriptingDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    // The runtime gets a place to store an exception even when the caller passes null. In that
    // case whatever the constructor throws is lost without a log line; the logged variant below
    // reports it instead.
    ScriptingExceptionPtr local = nullptr;
    aotrun_runtime_object_init(object, exception ? exception : &local);
}

void RunScriptingDefaultConstructorLogged(ScriptingObjectPtr object)
{
    ScriptingExceptionPtr exception = nullptr;
    aotrun_runtime_object_init(object, &exception);
    if (exception)
        LogScriptingException(exception, 0, "");
}

ScriptingClass* GetScriptingObjectClass(ScriptingObjectPtr object) { return aotrun_object_get_class(object); }

int32_t GetInstanceIDFromScriptingObject(ScriptingObjectPtr wrapper) { return aotrun_object_get_instance_id(wrapper); }

Object* GetCachedPtrFromScriptingObject(ScriptingObjectPtr wrapper)
{
    return static_cast<Object*>(aotrun_object_get_cached_ptr(wrapper));
}

void SetInstanceIDOfScriptingObject(ScriptingObjectPtr wrapper, int32_t instanceID)
{
    aotrun_object_set_instance_id(wrapper, instanceID);
}

void SetCachedPtrOfScriptingObject(ScriptingObjectPtr wrapper, Object* object)
{
    aotrun_object_set_cached_ptr(wrapper, object);
}

// Three steps, cheapest first: an instance ID of 0 means no object, then the pointer cached in the
// wrapper answers, and only then is the ID looked up. The class is compared on that last path
// alone; a cached pointer is returned whatever classID asks for.
Object* ScriptingWrapperToObject(ScriptingObjectPtr wrapper, int32_t classID)
{
    const int32_t instanceID = aotrun_object_get_instance_id(wrapper);
    if (instanceID == 0)
        return nullptr;
    if (Object* cached = GetCachedPtrFromScriptingObject(wrapper))
        return cached;
    // Any class is asked for: a mismatch here is a script passing the wrong
    // kind of object, answered with null rather than a data error.
    Object* object = PPtr<Object>(instanceID).Dereference();
    if (!object || !IsDerivedFrom(object->GetClassID(), classID))
        return nullptr;
    return object;
}

// An ID of 0, an ID that finds no object and an object of another class all come back as null from
// the lookup, so all three end in the same raised exception.
Object* ScriptingWrapperToObjectStrict(ScriptingObjectPtr wrapper, int32_t classID)
{
    Object* object = ScriptingWrapperToObject(wrapper, classID);
    if (!object)
        RaiseNullExceptionObject(wrapper);
    return object;
}

ScriptingStringPtr CreateScriptingString(const char* utf8) { return aotrun_string_new(utf8); }
ScriptingStringPtr CreateScriptingString(const std::string& utf8)
{
    // Passes the stored length, so text with a zero byte inside is handed over whole; the overload
    // above has no length to pass.
    return aotrun_string_new_len(utf8.data(), utf8.size());
}

ScriptingStringPtr CreateScriptingStringFromBuffer(const char* utf8, size_t byteCount)
{
    // A null buffer is accepted only as empty text: (nullptr, 0) gives an empty string, (nullptr,
    // 5) gives null. The literal stands in so that the runtime is not handed a null pointer.
    if (!utf8)
        return byteCount == 0 ? aotrun_string_new_len("", 0) : nullptr;
    return aotrun_string_new_len(utf8, byteCount);
}

std::string ScriptingStringToCppString(ScriptingStringPtr text) { return aotrun_string_to_utf8(text); }

int32_t GetScriptingArrayLength(ScriptingArrayPtr array)
{
    // A null array counts as empty, so a loop over the result simply does not run. The variant
    // below omits this test and leaves it to its caller.
    return array ? static_cast<int32_t>(aotrun_array_length(array)) : 0;
}

int32_t GetScriptingArrayLengthNoNullCheck(ScriptingArrayPtr array)
{
    return static_cast<int32_t>(aotrun_array_length(array));
}

// The unnamed middle parameter is ignored; whatever element size a caller passes has no effect,
// and only the class and the length reach the runtime.
ScriptingArrayPtr CreateScriptingArray(ScriptingClass* elementClass, int32_t, int32_t length)
{
    // The sign has to be tested before the cast below: a length of -1 would turn into the largest
    // uintptr_t value.
    if (!elementClass || length < 0)
        return nullptr;
    return aotrun_array_new(elementClass, static_cast<uintptr_t>(length));
}

// elementSize is passed on as given, so it must be the real size of the array's elements. index
// becomes unsigned and is not checked here; keep it between 0 and the length minus one.
void* GetScriptingArrayElementAddress(ScriptingArrayPtr array, int32_t index, int32_t elementSize)
{
    return aotrun_array_addr(array, static_cast<size_t>(elementSize), static_cast<uintptr_t>(index));
}

void SetScriptingArrayElement(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr object)
{
    // The slot is taken to be one reference wide, so this suits arrays of object references only.
    // For an array of values, get the address with the function above and write the value there.
    void* slot = aotrun_array_addr(array, sizeof(ScriptingObjectPtr), static_cast<uintptr_t>(index));
    std::memcpy(slot, &object, sizeof(object));
}

ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object) { return aotrun_gchandle_new(object, true); }
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle) { return aotrun_gchandle_get_target(handle); }
void ScriptingGCHandleFree(ScriptingGCHandle handle) { aotrun_gchandle_free(handle); }
void ScriptingGCCollect() { aotrun_gc_collect(); }
int RunPendingScriptingFinalizers() { return aotrun_gc_run_finalizers(); }

ScriptingDomain* GetScriptingDomain() { return aotrun_domain_get(); }
ScriptingThread* AttachThreadToScriptingRuntime(ScriptingDomain* domain) { return aotrun_thread_attach(domain); }
void DetachThreadFromScriptingRuntime(ScriptingThread* thread) { aotrun_thread_detach(thread); }
// Asks about the calling thread only. AttachScriptingThread relies on it to tell threads the
// runtime already knew from those it attaches itself.
bool IsCurrentThreadAttachedToScripting() { return aotrun_thread_current() != nullptr; }

// Opens a walk. The state returned here is passed to ScriptingLivenessFromRoot and
// ScriptingLivenessFromStatics, and ScriptingLivenessEnd closes it.
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClass* filterClass, int capacity,
                                               ScriptingLivenessCallback callback, void* userData)
{
    return aotrun_liveness_begin(filterClass, capacity, callback, userData);
}

void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    aotrun_liveness_from_root(root, state);
}

void ScriptingLivenessFromStatics(ScriptingLivenessState* state) { aotrun_liveness_from_statics(state); }
void ScriptingLivenessEnd(ScriptingLivenessState* state) { aotrun_liveness_end(state); }

ScriptingObjectPtr ScriptingRuntimeInvoke(ScriptingMethod method, ScriptingObjectPtr target, void** arguments,
                                          ScriptingExceptionPtr* exception)
{
    // As with the default constructor, a caller that passes no exception pointer loses the
    // exception. Pass one whenever a failed call must be told apart from a method that returned
    // null.
    ScriptingExceptionPtr local = nullptr;
    return aotrun_runtime_invoke(method.method, target, arguments, exception ? exception : &local);
}

bool ScriptingRuntimeInvokeMessage(ScriptingMethod method, ScriptingObjectPtr target,
                                   ScriptingExceptionPtr* exception)
{
    // The exception pointer goes through unchanged; unlike ScriptingRuntimeInvoke, no local takes
    // its place when it is null.
    return aotrun_runtime_invoke_message(method.method, target, exception);
}

void ScriptingUnhandledExceptionNotification(ScriptingExceptionPtr exception)
{
    // The null test lets a caller pass on the exception of an invocation without checking it
    // first.
    if (exception)
        aotrun_unhandled_exception(exception);
}

bool ScriptingBoxedBooleanValue(ScriptingObjectPtr box)
{
    // Looked up once, at the first call, and kept for the life of the process, so the first call
    // must come after the runtime has been initialised.
    static ScriptingClass* const s_Boolean = aotrun_class_from_name(aotrun_get_corlib(), "System", "Boolean");
    // The class must be exactly System.Boolean. A null box or a boxed integer answers false, even
    // when the integer is 1.
    if (!box || aotrun_object_get_class(box) != s_Boolean)
        return false;
    const void* value = aotrun_object_unbox(box);
    // Read as a byte, not as a bool: any value other than 0 counts as true, and a byte that is
    // neither 0 nor 1 is no valid C++ bool.
    return value && *static_cast<const uint8_t*>(value) != 0;
}
