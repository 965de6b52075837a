#pragma once
// Metadata records of the Aotrun runtime: classes, fields, methods, types and
// images. The runtime owns every record; they live until the process ends and
// their addresses never change, so the engine may keep raw pointers to them.
// Records are filled during class registration (under the registry lock) and
// only read afterwards, from any thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace System
{
class Object;
class Type;
} // namespace System

struct RtClass;
struct RtMethod;
struct RtImage;

// Element-type codes of ECMA-335 (partition II, 23.1.16).
enum RtTypeKind : uint8_t
{
    kRtTypeEnd = 0x00,
    kRtTypeVoid = 0x01,
    kRtTypeBoolean = 0x02,
    kRtTypeChar = 0x03,
    kRtTypeI1 = 0x04,
    kRtTypeU1 = 0x05,
    kRtTypeI2 = 0x06,
    kRtTypeU2 = 0x07,
    kRtTypeI4 = 0x08,
    kRtTypeU4 = 0x09,
    kRtTypeI8 = 0x0a,
    kRtTypeU8 = 0x0b,
    kRtTypeR4 = 0x0c,
    kRtTypeR8 = 0x0d,
    kRtTypeString = 0x0e,
    kRtTypePtr = 0x0f,
    kRtTypeByRef = 0x10,
    kRtTypeValueType = 0x11,
    kRtTypeClass = 0x12,
    kRtTypeVar = 0x13,
    kRtTypeArray = 0x14,
    kRtTypeGenericInst = 0x15,
    kRtTypeI = 0x18,
    kRtTypeU = 0x19,
    kRtTypeObject = 0x1c,
    kRtTypeSzArray = 0x1d,
    kRtTypeMVar = 0x1e,
};

// ECMA-335 TypeAttributes used here.
enum RtTypeAttributes : uint32_t
{
    kRtTypeAttrPublic = 0x1,
    kRtTypeAttrInterface = 0x20,
    kRtTypeAttrAbstract = 0x80,
    kRtTypeAttrSealed = 0x100,
    kRtTypeAttrSerializable = 0x2000,
    kRtTypeAttrBeforeFieldInit = 0x100000,
};

// ECMA-335 FieldAttributes used here.
enum RtFieldAttributes : uint32_t
{
    kRtFieldPrivate = 0x1,
    kRtFieldFamily = 0x4,
    kRtFieldPublic = 0x6,
    kRtFieldAccessMask = 0x7,
    kRtFieldStatic = 0x10,
    kRtFieldInitOnly = 0x20,
    kRtFieldLiteral = 0x40,
    kRtFieldNotSerialized = 0x80,
    kRtFieldSpecialName = 0x200,
    kRtFieldRTSpecialName = 0x400,
    kRtFieldHasDefault = 0x8000,
};

// ECMA-335 MethodAttributes used here.
enum RtMethodAttributes : uint32_t
{
    kRtMethodPrivate = 0x1,
    kRtMethodFamily = 0x4,
    kRtMethodPublic = 0x6,
    kRtMethodAccessMask = 0x7,
    kRtMethodStatic = 0x10,
    kRtMethodFinal = 0x20,
    kRtMethodVirtual = 0x40,
    kRtMethodHideBySig = 0x80,
    kRtMethodNewSlot = 0x100,
    kRtMethodAbstract = 0x400,
    kRtMethodSpecialName = 0x800,
    kRtMethodRTSpecialName = 0x1000,
};

// The runtime's class bits.
enum RtClassBits : uint32_t
{
    kRtClassValueType = 1u << 0,
    kRtClassEnum = 1u << 1,
    kRtClassGenericDefinition = 1u << 2, // open generic type (List`1 itself)
    kRtClassGenericInstance = 1u << 3,   // closed generic type (List`1<Int32>)
    kRtClassArray = 1u << 4,
    kRtClassInterface = 1u << 5,
    kRtClassPrimitive = 1u << 6,
    kRtClassEngineObject = 1u << 7,  // wrapper of an engine object: destroyed equals null
    kRtClassHasFinalizer = 1u << 8,
    kRtClassPointerFree = 1u << 9,   // instances hold no managed references
    kRtClassGenericParameter = 1u << 10,
    kRtClassLayoutError = 1u << 11,  // a member was not declared (logged at registration)
    kRtClassSharedClone = 1u << 12,  // a generic instance made at run time over a shared instantiation
};

// A type as fields, parameters and results name it.
struct RtType
{
    RtClass* klass = nullptr;
    uint8_t kind = kRtTypeEnd;
    bool byRef = false;
};

// A custom attribute on a class, field or method. text and number carry the
// attribute's constructor argument where it has one (FormerlySerializedAs).
struct RtAttribute
{
    RtClass* klass = nullptr;         // null when bound by name
    const char* fullName = nullptr;   // "Namespace.Name" when bound by name
    const char* text = nullptr;
    int64_t number = 0;
    // Constructor arguments of type System.Type, in order (C#'s
    // [RequireComponent(typeof(A), typeof(B))]); empty for other attributes.
    std::vector<RtClass*> types;

    // The attribute is of attributeClass (by record or by full name).
    bool Is(const RtClass* attributeClass) const;
};

struct RtField
{
    const char* name = nullptr;
    const RtType* type = nullptr;
    RtClass* parent = nullptr;
    int32_t offset = 0;           // from the object start, header included; -1 for statics
    uint32_t flags = kRtFieldPublic;
    void* staticAddress = nullptr; // statics only
    int64_t literalValue = 0;      // literals (enumeration values, constants)
    std::vector<RtAttribute> attributes;
};

// Boxed calling convention: args[i] points at a value-type argument (or at
// the storage of a by-reference argument) and is the object itself for a
// reference argument. Value results come back boxed, void gives null.
using RtInvoker = System::Object* (*)(const RtMethod* method, System::Object* self, void** args);

struct RtMethod
{
    const char* name = nullptr;
    RtClass* klass = nullptr;
    uint32_t flags = kRtMethodPublic | kRtMethodHideBySig;
    const RtType* returnType = nullptr;
    std::vector<const RtType*> parameters;
    RtInvoker invoker = nullptr;      // null for abstract and open generic methods
    void* direct = nullptr;           // typed thunk R(*)(System::Object*, Args...)
    const void* signatureKey = nullptr; // identifies the C++ signature R(Args...)
    int32_t vtableSlot = -1;          // C++ virtual slot, -1 when not virtual
    int32_t interfaceSlot = -1;       // index in its interface, interface methods only
    // The plain call: an instance void() method of a concrete reference class
    // has its C++ function here (the final overrider for a virtual one), so
    // an object of exactly this class is called with no thunk in between.
    // Objects of a class with a C++ virtual table are always of its C++ type.
    void (*plainEntry)(System::Object* self) = nullptr;
    bool isGeneric = false;
    bool isInflated = false;
    std::vector<RtAttribute> attributes;
    std::atomic<System::Object*> methodObject{nullptr}; // its System.Reflection object, made on request

    int32_t ParameterCount() const { return static_cast<int32_t>(parameters.size()); }
    bool IsStatic() const { return (flags & kRtMethodStatic) != 0; }
};

struct RtInterfaceImpl
{
    RtClass* interfaceClass = nullptr;
    std::vector<const RtMethod*> methods; // by interface slot; null when missing
};

using RtFactory = System::Object* (*)(RtClass* klass);
using RtArrayFactory = System::Object* (*)(RtClass* arrayClass, uintptr_t length);
using RtStaticConstructor = void (*)();

enum RtInitState : int
{
    kRtInitPending = 0,
    kRtInitRunning = 1,
    kRtInitDone = 2,
    kRtInitFailed = 3,
};

struct RtClass
{
    const char* name = nullptr;
    const char* nameSpace = "";
    RtImage* image = nullptr;
    RtClass* parent = nullptr;
    uint32_t typeAttributes = kRtTypeAttrPublic;
    uint32_t bits = 0;
    int32_t instanceSize = 0; // header included
    int32_t align = 8;        // alignment of an instance (value types: of the value)
    int32_t dataEnd = 16;     // end of the last instance field: where a subclass's fields start
    int32_t valueSize = -1;   // GetScriptingClassValueSize
    int32_t elementSize = 0;  // arrays: size of one element
    int32_t rank = 0;         // arrays
    RtClass* elementClass = nullptr; // arrays; enumerations: the underlying class
    RtType byvalType;
    RtType byrefType;

    std::vector<RtField*> fields;   // own fields in declaration order, statics included
    std::vector<RtMethod*> methods; // own methods in registration order
    std::vector<RtInterfaceImpl> interfaces; // own and inherited
    std::vector<const RtMethod*> vtable;     // by C++ virtual slot
    std::vector<RtAttribute> attributes;
    std::vector<RtClass*> ancestors; // ancestors[depth] == this
    std::vector<RtClass*> genericArguments;
    RtClass* genericDefinition = nullptr;
    std::vector<RtClass*> genericInstances; // definitions: the closed classes made so far
    RtClass* sharedInstance = nullptr;      // definitions: the instantiation shared by reference arguments
    RtClass* sharedArgumentBase = nullptr;  // a shared instantiation: the base its arguments derive from
    const void* staticData = nullptr;       // the class's statics block, scanned whole by the liveness walk
    const void* const* cxxVtable = nullptr; // the C++ virtual table of a concrete class (overrides are found in it)
    const char* cxxTypeName = nullptr;      // the C++ class's type name (typeid), to name native stack frames
    bool cxxObjectAtStart = false;          // its System::Object sits at the start of the C++ object (plain calls)
    size_t staticDataSize = 0;

    RtFactory factory = nullptr;                // zeroed instance, no constructor run
    // Delegate classes: makes a delegate of this class calling method on target.
    System::Object* (*delegateFactory)(RtClass* klass, System::Object* target, const RtMethod* method) = nullptr;
    RtArrayFactory arrayFactory = nullptr;      // array classes: make an array of this class
    RtArrayFactory elementArrayFactory = nullptr; // makes arrays whose elements are of this class
    RtStaticConstructor staticConstructor = nullptr;
    const RtMethod* defaultConstructor = nullptr; // own ".ctor" without parameters
    std::vector<const RtMethod*> constructorChain; // parameterless ".ctor"s, root first
    bool hasStaticConstructorInChain = false;
    const RtMethod* finalizer = nullptr;

    std::atomic<int> initState{kRtInitPending};
    std::atomic<uint64_t> initThread{0};
    uint32_t initExceptionHandle = 0;

    std::atomic<System::Type*> typeObject{nullptr};
    std::atomic<RtClass*> arrayClass{nullptr}; // rank 1
    bool complete = false;    // inherited parts filled in (waits for the parent's record)
    std::vector<RtClass*> waitingChildren;
    std::string fullName;     // "Namespace.Name", generic arguments in <>
    std::string storedName;   // owns name when the runtime made it up
    int32_t depth = 0;

    bool Is(uint32_t bit) const { return (bits & bit) != 0; }
    bool IsValueType() const { return Is(kRtClassValueType); }
    bool IsInterface() const { return Is(kRtClassInterface); }
};

struct RtAssembly;

struct RtImage
{
    std::string name;     // "mscorlib"
    std::string fileName; // "mscorlib.dll"
    std::vector<RtClass*> classes;                    // findable classes in registration order
    std::unordered_map<std::string, RtClass*> byName; // "Namespace.Name"
    RtAssembly* assembly = nullptr;
};

struct RtAssembly
{
    RtImage* image = nullptr;
};

struct RtDomain;
struct RtThread;
struct RtLivenessState;
