#pragma once
// The runtime's C++ entry points used by managed code and by the templates
// of ClassBuilder.h. Functions that "raise" throw the managed exception (see
// ManagedException.h); they never return to the caller in that case.
//
// Thread: any thread attached to the runtime (the main thread always is).

#include "Platform/Aotrun/TypeTraits.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace Aotrun
{
// ---- registration (used by ClassBuilder) ----

// Recursive lock around class registration.
class RegistryLock
{
public:
    RegistryLock();
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
};

struct ClassInfo
{
    const char* imageName = nullptr;
    const char* nameSpace = "";
    const char* name = nullptr;
    RtClass* parent = nullptr;
    int32_t instanceSize = 0;
    uint32_t bits = 0;
    uint32_t typeAttributes = kRtTypeAttrPublic;
    bool publish = true; // findable by name in its image
    RtClass* genericDefinition = nullptr;
    std::initializer_list<RtClass*> genericArguments = {};
};

// Starts a class record; EndClass completes it (virtual table, interface
// maps, finaliser and constructor look-ups, name table).
RtClass* BeginClass(const ClassInfo& info);
void EndClass(RtClass* klass);
RtField* AddField(RtClass* klass, const char* name, const RtType* type, int32_t offset, uint32_t flags,
                  void* staticAddress);
RtMethod* AddMethod(RtClass* klass, const char* name, uint32_t flags, const RtType* returnType,
                    std::initializer_list<const RtType*> parameters, RtInvoker invoker, void* direct,
                    const void* signatureKey, int32_t vtableSlot);
void AddInterface(RtClass* klass, RtClass* interfaceClass);
// An attribute of attributeClass, or (attributeClass null) of the class with
// that full name, bound when asked for.
void AddAttribute(std::vector<RtAttribute>& attributes, RtClass* attributeClass, const char* fullName,
                  const char* text, int64_t number);
// The statics block of klass: scanned whole by the liveness walk.
void SetStaticData(RtClass* klass, const void* data, size_t size);
// A closed generic class of definition; sharedBase: see RegisterGenericInstance.
void AddGenericInstance(RtClass* definition, RtClass* instance, RtClass* sharedBase);
void SetPrimitiveKind(RtClass* klass, uint8_t kind);
// The one-dimensional array class of elementClass, made on first request.
// factory makes arrays of it with the right C++ type (null: the element
// class's own array factory).
RtClass* ArrayClassOf(RtClass* elementClass, RtArrayFactory factory = nullptr);
RtImage* FindOrAddImage(const char* name);
// Bases of value types and enumerations.
RtClass* ValueTypeClass();
RtClass* EnumClass();

// ---- objects ----

// Zeroed collected memory for an instance of klass of size bytes (pointer-free
// classes get memory the collector does not scan). Raises OutOfMemoryException,
// and InvalidOperationException on a thread that is not attached to the
// runtime (the collector would not see its stack).
void* AllocateInstance(RtClass* klass, size_t size);
// Stores the class pointer and registers the finaliser where the class has one.
void FinishInstance(System::Object* object, RtClass* klass);
void* AllocateArray(RtClass* arrayClass, uintptr_t length);
void FinishArray(System::Object* array, RtClass* arrayClass, uintptr_t length);

// Runs the static constructor of klass (and its bases) once; raises
// TypeInitializationException when it threw, now or earlier.
void RunClassConstructor(RtClass* klass);
inline void EnsureInitialized(RtClass* klass)
{
    if (klass->initState.load(std::memory_order_acquire) != kRtInitDone)
        RunClassConstructor(klass);
}

// New instance without constructor (class initialised first). Raises.
System::Object* CreateInstance(RtClass* klass);
// Runs the parameterless ".ctor" of every class from the root down. Raises.
void RunDefaultConstructors(System::Object* object);
// The same, leaving out the one declared by skipped (null: none). Raises.
void RunBaseDefaultConstructors(System::Object* object, const RtClass* skipped);

bool IsSubclassOf(const RtClass* klass, const RtClass* base); // interfaces considered
bool IsInstanceOf(const System::Object* object, const RtClass* klass);
// klass's value in a new box. value may be null (zeroes).
System::Object* Box(RtClass* klass, const void* value);
// The value inside a box of klass (or of an enumeration and its underlying
// type). Raises NullReferenceException or InvalidCastException.
void* UnboxAddress(System::Object* box, RtClass* klass);

// The method of klass implementing interface method slot of interfaceClass.
// Raises InvalidCastException when klass does not implement it.
const RtMethod* FindInterfaceMethod(const RtClass* klass, const RtClass* interfaceClass, int32_t slot);

// Calls method through its invoker; exceptions propagate (raising). For
// static methods the class is initialised first and self is ignored. The
// target must be an instance of the method's class
// (System.Reflection.TargetException otherwise) and every reference argument
// null or an instance of its parameter's class (ArgumentException).
System::Object* Invoke(const RtMethod* method, System::Object* self, void** args);

// The late-bound truth of an object: not null, and an engine object (by
// its class) is alive.
bool IsAlive(const void* object);

// The engine's test for "this engine object still exists": linked to a
// native object, or its instance ID names one that is no script instance.
// The default reads the cached native pointer of the wrapper. The engine
// installs its own at start-up; it runs on the main thread.
using EngineObjectAliveTest = bool (*)(const System::Object* wrapper);
void SetEngineObjectAliveTest(EngineObjectAliveTest test);
// The instance ID of an engine wrapper (at +16); 0 for null.
int32_t EngineObjectInstanceID(const System::Object* wrapper);

[[noreturn]] void RaiseIndexOutOfRange();
[[noreturn]] void RaiseInvalidCast(const RtClass* from, const RtClass* to);
[[noreturn]] void RaiseOutOfMemory();
[[noreturn]] void RaiseArgument(const char* message, const char* parameterName = nullptr);
[[noreturn]] void RaiseArgumentNull(const char* parameterName);
[[noreturn]] void RaiseArgumentOutOfRange(const char* parameterName, const char* message = nullptr);
[[noreturn]] void RaiseInvalidOperation(const char* message);
[[noreturn]] void RaiseNotSupported(const char* message);
[[noreturn]] void RaiseOverflow(const char* message = nullptr);
[[noreturn]] void RaiseFormat(const char* message);
[[noreturn]] void RaiseMissingMethod(const char* message);
[[noreturn]] void RaiseDivideByZero();

// Marks a frame of the script stack that exceptions record and
// aotrun_get_stack_trace reports. The runtime pushes one for every invoked
// method; hand-written code may add its own for calls the runtime does not
// make (KELTO_SCRIPT_FRAME). Lives on the stack of the thread it describes.
class ScriptFrame
{
public:
    explicit ScriptFrame(const RtMethod* method);
    ScriptFrame(const char* className, const char* methodName);
    ~ScriptFrame();
    ScriptFrame(const ScriptFrame&) = delete;
    ScriptFrame& operator=(const ScriptFrame&) = delete;

private:
    const void* m_Record[4]; // the runtime's frame record
};
#define KELTO_SCRIPT_FRAME(className, methodName) ::Aotrun::ScriptFrame kelto_script_frame_(className, methodName)

// The class's "Namespace.Name" (with generic arguments), for messages.
const char* ClassFullName(const RtClass* klass);
} // namespace Aotrun
