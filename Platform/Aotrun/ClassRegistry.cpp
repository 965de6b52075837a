// Class records: creation, completion (virtual tables, interface maps,
// constructor chains), subclass tests and array classes.
#include "Platform/Aotrun/ClassBuilder.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ManagedException.h"
#include "Platform/Aotrun/System/Reflection/MethodBase.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cstring>

namespace Aotrun
{
namespace
{
// Open addressing set of class pointers, readable without the lock: slots
// only ever go from null to a class and the table never shrinks or moves.
constexpr size_t kKnownClassSlots = 1 << 16;
// Static storage starts zeroed, so every slot reads as empty before the first class is noted.
std::atomic<const void*> s_KnownClasses[kKnownClassSlots];

// The mixing steps let the high address bits reach the low ones kept at the end. Without them,
// pointers that share their low bits through allocation alignment would crowd into the same slots.
size_t HashPointer(const void* pointer)
{
    uint64_t value = reinterpret_cast<uintptr_t>(pointer);
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdull;
    value ^= value >> 33;
    // The mask stands in for a modulo, which works only while kKnownClassSlots is a power of two.
    // The probe loops wrap around the same way.
    return static_cast<size_t>(value) & (kKnownClassSlots - 1);
}

// Booleans, characters, integers and floating-point numbers.
bool IsNumericKind(uint8_t kind)
{
    // The range test relies on the kinds from kRtTypeBoolean to kRtTypeR8 being contiguous.
    return kind >= kRtTypeBoolean && kind <= kRtTypeR8;
}

// For a value type the answer comes from the bit CompleteClass sets on its class, so that class
// has to be complete before a class with a field of its type is examined.
bool IsPointerFreeType(const RtType* type)
{
    if (type->byRef)
        return false;
    if (IsNumericKind(type->kind) || type->kind == kRtTypeI || type->kind == kRtTypeU)
        return true;
    return type->kind == kRtTypeValueType && type->klass->Is(kRtClassPointerFree);
}

// Bytes that a value of klass takes in a field or array element: 8 for references and native
// pointers, the bare value without object header for structs. A kind not listed gives -1, which
// callers have to handle.
int32_t ComputeValueSize(const RtClass* klass)
{
    switch (klass->byvalType.kind)
    {
    case kRtTypeVoid: return 0;
    case kRtTypeBoolean:
    case kRtTypeI1:
    case kRtTypeU1: return 1;
    case kRtTypeChar:
    case kRtTypeI2:
    case kRtTypeU2: return 2;
    case kRtTypeI4:
    case kRtTypeU4:
    case kRtTypeR4: return 4;
    case kRtTypeI8:
    case kRtTypeU8:
    case kRtTypeR8:
    case kRtTypeI:
    case kRtTypeU:
    case kRtTypePtr:
    case kRtTypeString:
    case kRtTypeClass:
    case kRtTypeObject:
    case kRtTypeSzArray:
    case kRtTypeArray:
    case kRtTypeGenericInst: return 8;
    case kRtTypeValueType:
        // An enum is as wide as its underlying type, found through elementClass. While that is
        // unset, the size falls through to the instance size below.
        if (klass->Is(kRtClassEnum) && klass->elementClass)
            return ComputeValueSize(klass->elementClass);
        // Takes off the header that ValueTypeInfo added: a 12-byte struct is registered as header
        // + 12 and yields 12 here.
        return klass->instanceSize - static_cast<int32_t>(sizeof(System::Object));
    default: return -1;
    }
}

// Builds names such as "N.Pair<A.X,B.Y>" from the arguments' own full names. It runs in BeginClass
// and again in CompleteClass, because generic arguments and element classes may be filled in
// between the two.
std::string MakeFullName(const RtClass* klass)
{
    // Rank 1 gives "[]" and rank 3 gives "[,,]", one comma fewer than the rank. An array class has
    // no element class yet during BeginClass, so its name stays empty until completion.
    if (klass->Is(kRtClassArray))
        return klass->elementClass == nullptr ? std::string() : klass->elementClass->fullName + (klass->rank <= 1 ? "[]" : "[" + std::string(klass->rank - 1, ',') + "]");
    if (klass->name == nullptr)
        return std::string();
    std::string name = klass->nameSpace[0] ? std::string(klass->nameSpace) + "." + klass->name : klass->name;
    if (!klass->genericArguments.empty())
    {
        name += "<";
        for (size_t i = 0; i < klass->genericArguments.size(); ++i)
        {
            if (i)
                name += ",";
            name += klass->genericArguments[i]->fullName;
        }
        name += ">";
    }
    return name;
}

// Size and alignment of a field of type's class inside an object.
void FieldExtentOf(const RtType* type, int32_t& size, int32_t& align)
{
    // Structs and numbers are stored inline, so size and alignment come from their class. Every
    // other kind occupies one pointer.
    if (type->kind == kRtTypeValueType || IsNumericKind(type->kind))
    {
        size = ComputeValueSize(type->klass);
        align = type->klass->align;
        return;
    }
    // References and native pointers.
    size = static_cast<int32_t>(sizeof(void*));
    align = static_cast<int32_t>(alignof(void*));
}

int32_t RoundUp(int32_t value, int32_t align)
{
    // RoundUp(13, 8) is 20 / 8 * 8 = 16. An alignment of 0 or 1 returns the value unchanged, which
    // also avoids dividing by zero.
    return align > 1 ? (value + align - 1) / align * align : value;
}

// The registered fields must tile the object as the compiler lays out its
// members: any member that was not declared leaves a gap or moves the end.
bool CheckFieldLayout(RtClass* klass)
{
    const bool isValue = klass->IsValueType();
    const int32_t header = static_cast<int32_t>(sizeof(System::Object));
    // A reference class continues at its base's dataEnd, not at the base's instanceSize, so a
    // first field placed in the base's tail padding is accepted. Value types have their own data
    // right after the header.
    const int32_t start = isValue ? header : (klass->parent ? klass->parent->dataEnd : header);
    std::vector<const RtField*> fields;
    for (const RtField* field : klass->fields)
        if (!(field->flags & (kRtFieldStatic | kRtFieldLiteral)))
            fields.push_back(field);
    // Fields may be registered in any order. Stable sorting keeps two fields at one offset in
    // registration order, so the later one is reported as the overlap.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const RtField* a, const RtField* b) { return a->offset < b->offset; });
    int32_t cursor = start;
    const char* previous = nullptr;
    std::string problem;
    for (const RtField* field : fields)
    {
        int32_t size = 0;
        int32_t align = 1;
        FieldExtentOf(field->type, size, align);
        // With the cursor at 20, a field aligned to 8 must sit at 24: offset 16 is an overlap, and
        // offset 32 means something undeclared lies between.
        if (field->offset < cursor)
            problem = FormatString("field '%s' overlaps %s", field->name,
                                   previous ? FormatString("field '%s'", previous).c_str() : "the base class");
        else if (field->offset != RoundUp(cursor, align))
            problem = FormatString("a member before field '%s' is not declared", field->name);
        if (!problem.empty())
            break;
        cursor = field->offset + size;
        previous = field->name;
    }
    if (problem.empty())
    {
        // The last field's end, rounded up to the class alignment, must meet the instance size: a
        // cursor of 28 with alignment 8 fits an instance of 32, while 40 reveals a missing member.
        // An empty struct still takes one byte, hence the exception.
        const int32_t end = klass->instanceSize;
        const bool emptyValue = isValue && fields.empty() && end == header + 1; // an empty C++ struct
        if (!emptyValue && RoundUp(cursor, klass->align) != end)
            problem = previous ? FormatString("a member after field '%s' is not declared", previous)
                               : std::string("a member is not declared");
    }
    // Only the topmost engine class is tested. Classes below it received the bit from their parent
    // at the start of CompleteClass and keep the same leading fields.
    if (problem.empty() && klass->Is(kRtClassEngineObject) && !(klass->parent && klass->parent->Is(kRtClassEngineObject)))
    {
        // The engine reads the wrapper's instance ID at +16 and native pointer at +24.
        if (fields.size() < 2 || fields[0]->offset != 16 || fields[0]->type->kind != kRtTypeI4 || fields[1]->offset != 24 ||
            (fields[1]->type->kind != kRtTypeI && fields[1]->type->kind != kRtTypePtr))
            problem = "an engine object root declares its instance ID (int32_t) at +16 and its native pointer at +24";
    }
    // Subclasses start their own check from this value. On a failure it is the end of the last
    // field that fitted.
    klass->dataEnd = cursor;
    if (problem.empty())
        return true;
    // A layout error does not stop registration. The class is flagged and logged, and the false
    // result keeps CompleteClass from marking a value type pointer-free.
    klass->bits |= kRtClassLayoutError;
    ErrorString(FormatString("Aotrun: class %s: %s (declare every member with KELTO_FIELD)", klass->fullName.c_str(),
                             problem.c_str()));
    return false;
}

// Searches from klass up to the root, so the most derived match wins. Name and parameter count
// decide the match, and within one class the method registered first is taken.
const RtMethod* FindImplementation(const RtClass* klass, const RtClass* interfaceClass, const RtMethod* interfaceMethod)
{
    // An explicit implementation is registered under the interface's full name, for example
    // "N.IShape.Area" for method Area of N.IShape.
    const std::string explicitName = interfaceClass->fullName + "." + interfaceMethod->name;
    for (const RtClass* current = klass; current; current = current->parent)
    {
        for (const RtMethod* method : current->methods)
        {
            if (method->IsStatic() || method->ParameterCount() != interfaceMethod->ParameterCount())
                continue;
            if (std::strcmp(method->name, interfaceMethod->name) == 0 || method->name == explicitName)
                return method;
        }
    }
    return nullptr;
}

// Adds the map for interfaceClass and then for each interface it extends, so the class ends up
// with one flat list. FindInterfaceImpl can then do with a single linear search.
void AddInterfaceMap(RtClass* klass, RtClass* interfaceClass)
{
    // Two declared interfaces may extend the same one. The first map stays, and an interface
    // already inherited from the parent is not added again.
    for (const RtInterfaceImpl& existing : klass->interfaces)
        if (existing.interfaceClass == interfaceClass)
            return;
    RtInterfaceImpl impl;
    impl.interfaceClass = interfaceClass;
    // Entry i belongs to the interface's methods[i], the same number that AddMethod stores as
    // interfaceSlot.
    impl.methods.resize(interfaceClass->methods.size(), nullptr);
    if (!klass->IsInterface())
    {
        for (size_t slot = 0; slot < interfaceClass->methods.size(); ++slot)
        {
            impl.methods[slot] = FindImplementation(klass, interfaceClass, interfaceClass->methods[slot]);
            // An abstract class may leave entries null without a message. FindInterfaceMethod
            // raises an error if such an entry is ever called.
            if (!impl.methods[slot] && !(klass->typeAttributes & kRtTypeAttrAbstract))
                ErrorString(FormatString("Class %s does not implement %s.%s", klass->fullName.c_str(),
                                         interfaceClass->fullName.c_str(), interfaceClass->methods[slot]->name));
        }
    }
    // The map is stored before the recursion, so the duplicate test above already sees it.
    klass->interfaces.push_back(std::move(impl));
    for (const RtInterfaceImpl& inherited : interfaceClass->interfaces)
        AddInterfaceMap(klass, inherited.interfaceClass);
}
} // namespace

ClassTable& GetClassTable()
{
    // Building the table on first use lets classes register during static initialization,
    // whichever file is initialized first.
    static ClassTable* s_Table = new ClassTable; // never destroyed: records outlive static destruction
    return *s_Table;
}

// The lock is taken again by a thread that already holds it, for instance from ArrayClassOf to
// BeginClass to FindOrAddImage, so the mutex has to be recursive.
RegistryLock::RegistryLock() { GetClassTable().mutex.lock(); }
RegistryLock::~RegistryLock() { GetClassTable().mutex.unlock(); }

// Accepts any pointer value, because the pointer is only compared and never dereferenced. A true
// result means that BeginClass has created the record, not that the class is complete.
bool IsKnownClass(const void* klass)
{
    if (klass == nullptr)
        return false;
    for (size_t slot = HashPointer(klass), probes = 0; probes < kKnownClassSlots; ++probes)
    {
        const void* entry = s_KnownClasses[slot].load(std::memory_order_acquire);
        if (entry == klass)
            return true;
        // Entries are never removed, so an empty slot ends the probe chain: a noted class would
        // have been stored here at the latest.
        if (entry == nullptr)
            return false;
        slot = (slot + 1) & (kKnownClassSlots - 1);
    }
    return false;
}

// Claims the first empty slot on the probe path. Noting the same class twice is harmless.
void NoteKnownClass(const RtClass* klass)
{
    for (size_t slot = HashPointer(klass), probes = 0; probes < kKnownClassSlots; ++probes)
    {
        const void* expected = nullptr;
        // When the exchange fails, expected receives the slot's current entry, which shows whether
        // this class is already there. The release half publishes what was written to the record
        // so far to readers in IsKnownClass.
        if (s_KnownClasses[slot].compare_exchange_strong(expected, klass, std::memory_order_acq_rel) ||
            expected == klass)
            return;
        slot = (slot + 1) & (kKnownClassSlots - 1);
    }
    ErrorString("Aotrun: class table full");
}

RtImage* FindOrAddImage(const char* name)
{
    RegistryLock lock;
    ClassTable& table = GetClassTable();
    std::string wanted = name ? name : "";
    // "Game.dll" and "Game" lead to the same image. The length test leaves a name that is just
    // ".dll" as it is, and a null name becomes the empty one.
    if (wanted.size() > 4 && wanted.compare(wanted.size() - 4, 4, ".dll") == 0)
        wanted.resize(wanted.size() - 4);
    for (RtImage* image : table.images)
        if (image->name == wanted)
            return image;
    auto image = new RtImage;
    image->name = wanted;
    image->fileName = wanted + ".dll";
    image->assembly = new RtAssembly;
    image->assembly->image = image;
    table.images.push_back(image);
    return image;
}

// Starts a record, which then receives its fields, methods and interfaces before EndClass. The
// parent must have been begun already, since its ancestors, depth and data end are copied here.
// The name and namespace are kept as pointers, so those strings must live as long as the record.
RtClass* BeginClass(const ClassInfo& info)
{
    RegistryLock lock;
    auto klass = new RtClass;
    klass->name = info.name;
    klass->nameSpace = info.nameSpace ? info.nameSpace : "";
    klass->image = FindOrAddImage(info.imageName);
    klass->parent = info.parent;
    klass->instanceSize = info.instanceSize;
    klass->typeAttributes = info.typeAttributes;
    klass->bits = info.bits;
    klass->genericDefinition = info.genericDefinition;
    klass->genericArguments.assign(info.genericArguments.begin(), info.genericArguments.end());
    if (info.parent)
    {
        klass->ancestors = info.parent->ancestors;
        klass->depth = info.parent->depth + 1;
        klass->dataEnd = info.parent->dataEnd;
    }
    // Each class comes last in its own list, at the index of its depth: Object, A, B for a class B
    // below A. IsSubclassOf depends on this.
    klass->ancestors.push_back(klass);

    // The order of the tests matters: a generic struct must become a value type, not a generic
    // instance. A class without a parent is the root object unless it is an interface.
    uint8_t kind = kRtTypeClass;
    if (klass->Is(kRtClassValueType))
        kind = kRtTypeValueType;
    else if (klass->Is(kRtClassGenericInstance))
        kind = kRtTypeGenericInst;
    else if (klass->Is(kRtClassArray))
        kind = kRtTypeSzArray;
    else if (!info.parent && !klass->IsInterface())
        kind = kRtTypeObject;
    SetPrimitiveKind(klass, kind);
    klass->fullName = MakeFullName(klass);

    GetClassTable().classes.push_back(klass);
    // Done before completion, so IsKnownClass already accepts a class that is still being
    // described.
    NoteKnownClass(klass);
    return klass;
}

// Sets both type records, by value and by reference. It only adds bits: a call with a kind outside
// the list below also marks the class primitive and pointer-free, and a later call does not undo
// that.
void SetPrimitiveKind(RtClass* klass, uint8_t kind)
{
    klass->byvalType = RtType{klass, kind, false};
    klass->byrefType = RtType{klass, kind, true};
    if (kind != kRtTypeValueType && kind != kRtTypeClass && kind != kRtTypeObject && kind != kRtTypeGenericInst &&
        kind != kRtTypeSzArray && kind != kRtTypeString && kind != kRtTypeVoid)
        klass->bits |= kRtClassPrimitive | kRtClassPointerFree;
}

RtField* AddField(RtClass* klass, const char* name, const RtType* type, int32_t offset, uint32_t flags,
                  void* staticAddress)
{
    auto field = new RtField;
    field->name = name;
    field->type = type;
    field->parent = klass;
    // A static field lives outside the object and is reached through staticAddress. The offset of
    // -1 keeps it from passing for an instance field.
    field->offset = (flags & kRtFieldStatic) ? -1 : offset;
    field->flags = flags;
    field->staticAddress = staticAddress;
    klass->fields.push_back(field);
    return field;
}

// A negative vtableSlot means the method is not virtual. CompleteClass then leaves it out of the
// virtual table.
RtMethod* AddMethod(RtClass* klass, const char* name, uint32_t flags, const RtType* returnType,
                    std::initializer_list<const RtType*> parameters, RtInvoker invoker, void* direct,
                    const void* signatureKey, int32_t vtableSlot)
{
    auto method = new RtMethod;
    method->name = name;
    method->klass = klass;
    method->flags = flags;
    method->returnType = returnType;
    method->parameters.assign(parameters.begin(), parameters.end());
    method->invoker = invoker;
    method->direct = direct;
    method->signatureKey = signatureKey;
    method->vtableSlot = vtableSlot;
    // The slot is the method's index in the interface, so the order of registration fixes the
    // numbers passed to FindInterfaceMethod.
    if (klass->IsInterface())
        method->interfaceSlot = static_cast<int32_t>(klass->methods.size());
    klass->methods.push_back(method);
    return method;
}

void AddInterface(RtClass* klass, RtClass* interfaceClass)
{
    // Completed in EndClass, once every method is known.
    RtInterfaceImpl pending;
    pending.interfaceClass = interfaceClass;
    klass->interfaces.push_back(std::move(pending));
}

void AddAttribute(std::vector<RtAttribute>& attributes, RtClass* attributeClass, const char* fullName,
                  const char* text, int64_t number)
{
    // Stores either the class or the name, not both. RtAttribute::Is compares the name only when
    // no class is set.
    attributes.push_back(RtAttribute{attributeClass, attributeClass ? nullptr : fullName, text, number, {}});
}

void SetStaticData(RtClass* klass, const void* data, size_t size)
{
    klass->staticData = data;
    klass->staticDataSize = size;
}

// Passing a sharedBase makes this instance the one MakeGenericClass derives new records from, for
// arguments that descend from sharedBase.
void AddGenericInstance(RtClass* definition, RtClass* instance, RtClass* sharedBase)
{
    RegistryLock lock;
    definition->genericInstances.push_back(instance);
    if (sharedBase)
    {
        instance->sharedArgumentBase = sharedBase;
        definition->sharedInstance = instance;
    }
}

// Returns the existing instance for these arguments, or makes one from the shared instance. The
// result is null when there is no shared instance, when there is not exactly one argument, or when
// that argument is a value type or outside the shared base. Holding the lock throughout keeps two
// threads from making the same record twice.
RtClass* MakeGenericClass(RtClass* definition, const std::vector<RtClass*>& arguments)
{
    RegistryLock lock;
    for (RtClass* instance : definition->genericInstances)
        if (instance->genericArguments == arguments)
            return instance;
    RtClass* shared = definition->sharedInstance;
    if (shared == nullptr || arguments.size() != 1 || arguments[0]->IsValueType() ||
        !IsSubclassOf(arguments[0], shared->sharedArgumentBase))
        return nullptr;
    // One shared C++ instantiation, a class record per argument: the record
    // derives from the shared one (objects are its C++ type) and has its own
    // constructors, which make objects of this record.
    ClassInfo info;
    info.imageName = definition->image->name.c_str();
    info.nameSpace = definition->nameSpace;
    info.name = definition->name;
    info.parent = shared;
    info.instanceSize = shared->instanceSize;
    info.bits = kRtClassGenericInstance | kRtClassSharedClone;
    info.typeAttributes = shared->typeAttributes & ~kRtTypeAttrSealed;
    info.publish = false;
    info.genericDefinition = definition;
    RtClass* made = BeginClass(info);
    // BeginClass saw no arguments and gave the plain name. CompleteClass rebuilds it with them.
    made->genericArguments = arguments;
    made->factory = shared->factory;
    made->elementArrayFactory = shared->elementArrayFactory;
    made->align = shared->align;
    // Only constructors are copied. Other methods are found through the parent, which is the
    // shared record.
    for (const RtMethod* constructor : shared->methods)
    {
        if (std::strcmp(constructor->name, ".ctor") != 0)
            continue;
        RtMethod* own = AddMethod(made, ".ctor", constructor->flags, constructor->returnType, {}, constructor->invoker,
                                  constructor->direct, constructor->signatureKey, -1);
        // AddMethod takes an initializer list, which cannot be made from a vector, so the
        // parameters are copied afterwards.
        own->parameters = constructor->parameters;
    }
    EndClass(made);
    definition->genericInstances.push_back(made);
    return made;
}

// Looks at the class's own records only, not at those of its bases. A negative count accepts any
// number of parameters.
bool HasOwnMethod(const RtClass* klass, const char* name, int32_t count)
{
    for (const RtMethod* method : klass->methods)
        if (std::strcmp(method->name, name) == 0 && (count < 0 || method->ParameterCount() == count))
            return true;
    return false;
}

ClassInfo ValueTypeInfo(const char* imageName, const char* nameSpace, const char* name, int32_t valueSize, bool isEnum)
{
    ClassInfo info;
    info.imageName = imageName;
    info.nameSpace = nameSpace;
    info.name = name;
    info.typeAttributes |= kRtTypeAttrSealed;
    info.bits = kRtClassValueType | (isEnum ? kRtClassEnum : 0u);
    // Instance sizes include the object header even for values. ComputeValueSize subtracts it
    // again.
    info.instanceSize = static_cast<int32_t>(sizeof(System::Object)) + valueSize;
    info.parent = isEnum ? EnumClass() : ValueTypeClass();
    return info;
}

namespace
{
// Keeps the plain entries of klass's own records where a plain call is sound:
// an instance void() method of a concrete reference class laid out with its
// object at the start; a virtual one calls the class's final overrider.
void ResolvePlainEntries(RtClass* klass)
{
    // The object must lie at the start because a plain call passes the object pointer straight
    // through as the C++ this pointer.
    const bool concrete = klass->cxxVtable != nullptr && klass->cxxObjectAtStart && !klass->IsValueType() &&
                          !klass->IsInterface();
    for (RtMethod* method : klass->methods)
    {
        const bool plain = concrete && !method->IsStatic() && method->invoker != nullptr &&
                           method->parameters.empty() && method->returnType != nullptr &&
                           method->returnType->kind == kRtTypeVoid && !method->isGeneric;
        // A plain method that is not virtual keeps the entry it already has. A virtual one takes
        // the function from this class's C++ table, so an override is called without a lookup.
        if (!plain)
            method->plainEntry = nullptr;
        else if (method->vtableSlot >= 0)
            method->plainEntry = reinterpret_cast<void (*)(System::Object*)>(
                const_cast<void*>(klass->cxxVtable[method->vtableSlot]));
    }
}

// Derives everything that depends on the parent, so the parent must be complete. The order
// matters: the virtual table is final before plain entries and interface maps read it, and the
// layout check comes before the pointer-free decision. Runs under the registry lock that EndClass
// takes.
void CompleteClass(RtClass* klass)
{
    RtClass* parent = klass->parent;
    if (parent)
    {
        klass->bits |= parent->bits & (kRtClassEngineObject | kRtClassHasFinalizer);
        klass->finalizer = parent->finalizer;
        // Base constructors go in front, and this class's own is appended further down, so the
        // chain reads from root to most derived.
        klass->constructorChain.insert(klass->constructorChain.begin(), parent->constructorChain.begin(),
                                       parent->constructorChain.end());
        klass->hasStaticConstructorInChain = parent->hasStaticConstructorInChain;
    }

    // Virtual table: the parent's slots, replaced by this class's overrides.
    if (parent)
        klass->vtable = parent->vtable;
    for (RtMethod* method : klass->methods)
    {
        if (method->vtableSlot < 0)
            continue;
        // If the parent has 3 slots, a method in slot 1 is an override, while one in slot 3 is new
        // and grows the table to 4. Slots skipped by growth stay null.
        const size_t slot = static_cast<size_t>(method->vtableSlot);
        const bool overrides = slot < klass->vtable.size() && klass->vtable[slot] != nullptr;
        if (!overrides)
            method->flags |= kRtMethodNewSlot;
        if (slot >= klass->vtable.size())
            klass->vtable.resize(slot + 1, nullptr);
        klass->vtable[slot] = method;
    }

    // Plain C++ overrides of registered virtual methods: where this class's
    // virtual table differs from its nearest concrete ancestor's, the class
    // overrides that slot; it gets a record of its own (the invoker calls
    // through the slot either way).
    const RtClass* reference = parent;
    // An ancestor without a C++ table has nothing to compare with, so the search goes on upwards.
    while (reference && reference->cxxVtable == nullptr)
        reference = reference->parent;
    if (klass->cxxVtable && reference)
    {
        for (size_t slot = 0; slot < klass->vtable.size(); ++slot)
        {
            const RtMethod* inherited = klass->vtable[slot];
            // The depth test has to come before the comparison: a slot introduced below the
            // reference class may not exist in its C++ table, and reading it would run past the
            // end. Equal entries mean the function was not overridden.
            if (inherited == nullptr || inherited->klass == klass || inherited->klass->depth > reference->depth ||
                klass->cxxVtable[slot] == reference->cxxVtable[slot])
                continue;
            auto* own = new RtMethod;
            own->name = inherited->name;
            own->klass = klass;
            // The copy fills an inherited slot, so it must not claim to introduce one.
            own->flags = inherited->flags & ~kRtMethodNewSlot;
            own->returnType = inherited->returnType;
            own->parameters = inherited->parameters;
            own->invoker = inherited->invoker;
            own->direct = inherited->direct;
            own->signatureKey = inherited->signatureKey;
            own->vtableSlot = inherited->vtableSlot;
            own->plainEntry = inherited->plainEntry;
            own->attributes = inherited->attributes;
            // Being in the method list makes the override visible to FindImplementation and to the
            // plain entry step below.
            klass->methods.push_back(own);
            klass->vtable[slot] = own;
        }
    }

    // Has to follow the loop above, since the copied records still carry the ancestor's plain
    // entry.
    ResolvePlainEntries(klass);

    // Interface maps: inherited ones see this class's overrides; declared
    // ones are matched by name.
    std::vector<RtInterfaceImpl> declared = std::move(klass->interfaces);
    // A moved-from vector has no specified contents, so it is emptied before the inherited maps go
    // in. Those come first so that AddInterfaceMap can recognize them.
    klass->interfaces.clear();
    if (parent)
    {
        for (const RtInterfaceImpl& inherited : parent->interfaces)
        {
            // Works on a copy, because the parent's map must keep pointing to the parent's
            // methods.
            RtInterfaceImpl impl = inherited;
            // Virtual entries are redirected to whatever this class has in the same slot.
            // Non-virtual ones keep the parent's method.
            for (const RtMethod*& method : impl.methods)
                if (method && method->vtableSlot >= 0 && static_cast<size_t>(method->vtableSlot) < klass->vtable.size())
                    method = klass->vtable[method->vtableSlot];
            klass->interfaces.push_back(std::move(impl));
        }
    }
    for (const RtInterfaceImpl& pending : declared)
        AddInterfaceMap(klass, pending.interfaceClass);

    for (RtMethod* method : klass->methods)
    {
        if (method->IsStatic() || method->ParameterCount() != 0)
            continue;
        // A shared clone is left out because its constructor is a copy of the one that the shared
        // parent has already put in the chain. Adding it would list the same constructor twice.
        if (std::strcmp(method->name, ".ctor") == 0 && !klass->defaultConstructor && !klass->Is(kRtClassSharedClone))
        {
            klass->defaultConstructor = method;
            klass->constructorChain.push_back(method);
        }
        else if (std::strcmp(method->name, "Finalize") == 0 && parent)
        {
            klass->finalizer = method;
            klass->bits |= kRtClassHasFinalizer;
        }
    }
    if (klass->staticConstructor)
        klass->hasStaticConstructorInChain = true;
    // With no static constructor in the class or its bases, there is nothing to run, so the class
    // counts as initialized at once.
    klass->initState.store(klass->hasStaticConstructorInChain ? kRtInitPending : kRtInitDone,
                           std::memory_order_release);

    klass->fullName = MakeFullName(klass);
    // These classes have no field list to measure against: roots, interfaces, primitives, open
    // generic definitions and void.
    const bool checkLayout = parent && !klass->IsInterface() && !klass->Is(kRtClassPrimitive) &&
                             !klass->Is(kRtClassGenericDefinition) && klass->byvalType.kind != kRtTypeVoid;
    const bool layoutComplete = !checkLayout || CheckFieldLayout(klass);

    if (klass->IsValueType() && !klass->Is(kRtClassPointerFree) && klass->byvalType.kind == kRtTypeValueType)
    {
        // Pointer-free only when the registered fields tile the whole value
        // (no member left out, none registered twice) and hold no reference.
        bool pointerFree = layoutComplete;
        for (const RtField* field : klass->fields)
            if (!(field->flags & (kRtFieldStatic | kRtFieldLiteral)))
                pointerFree = pointerFree && IsPointerFreeType(field->type);
        if (pointerFree)
            klass->bits |= kRtClassPointerFree;
    }

    // Left until completion because an enum's elementClass is not set by BeginClass.
    klass->valueSize = ComputeValueSize(klass);

    RtImage* image = klass->image;
    // Generic instances and arrays are reached through their definition or element class, so they
    // stay out of the name index.
    const bool publish = !klass->Is(kRtClassGenericInstance) && !klass->Is(kRtClassArray);
    if (publish)
    {
        // The dot is present even without a namespace, giving ".Name", so lookups must build the
        // key the same way.
        const std::string key = std::string(klass->nameSpace) + "." + klass->name;
        // The first registration keeps the name. The second class is still completed, but cannot
        // be found by name.
        if (image->byName.count(key))
            ErrorString(FormatString("Aotrun: class %s is registered twice in %s", klass->fullName.c_str(),
                                     image->name.c_str()));
        else
        {
            image->byName[key] = klass;
            image->classes.push_back(klass);
        }
    }
    // Set before the waiting children are completed, since they rely on this class being finished.
    // Each child then completes its own waiting children in turn.
    klass->complete = true;
    std::vector<RtClass*> waiting = std::move(klass->waitingChildren);
    for (RtClass* child : waiting)
        CompleteClass(child);
}
} // namespace

// If B derives from A and ends first, B is parked on A and completes during EndClass(A). Until
// then B has no usable virtual table or interface maps.
void EndClass(RtClass* klass)
{
    RegistryLock lock;
    // A class named while its base is still being described completes after it.
    if (klass->parent && !klass->parent->complete)
        klass->parent->waitingChildren.push_back(klass);
    else
        CompleteClass(klass);
}

// Returns the one-dimensional array class of elementClass, made on first request. The factory
// argument matters only for the call that creates it, and a null element class gives null.
RtClass* ArrayClassOf(RtClass* elementClass, RtArrayFactory factory)
{
    if (elementClass == nullptr)
        return nullptr;
    // A published array class is only read: its factory is fixed when it is made.
    if (RtClass* existing = elementClass->arrayClass.load(std::memory_order_acquire))
        return existing;
    RegistryLock lock;
    // Another thread may have made the class between the first look and taking the lock.
    if (RtClass* existing = elementClass->arrayClass.load(std::memory_order_acquire))
        return existing;
    ClassInfo info;
    info.imageName = elementClass->image->name.c_str();
    info.nameSpace = elementClass->nameSpace;
    info.parent = ArrayClass();
    info.instanceSize = 32;
    info.bits = kRtClassArray;
    info.typeAttributes = kRtTypeAttrPublic | kRtTypeAttrSealed | kRtTypeAttrSerializable;
    info.publish = false;
    RtClass* klass = BeginClass(info);
    // The record owns this string, because klass->name is only a pointer and must stay valid as
    // long as the class does.
    klass->storedName = std::string(elementClass->name) + "[]";
    klass->name = klass->storedName.c_str();
    klass->elementClass = elementClass;
    klass->rank = 1;
    klass->elementSize = ComputeValueSize(elementClass);
    // Void gives 0 and an unlisted kind gives -1. Neither can serve as a stride.
    if (klass->elementSize <= 0)
        klass->elementSize = 8;
    // Requires value elements stored inline. An array of references holds pointers whatever its
    // element class contains.
    if (elementClass->Is(kRtClassPointerFree) && elementClass->IsValueType())
        klass->bits |= kRtClassPointerFree;
    // Arrays of references share one layout: any reference array factory
    // makes them, so an array class always has its factory from the start.
    klass->arrayFactory = elementClass->elementArrayFactory ? elementClass->elementArrayFactory : factory;
    // Value elements differ in size, so they get no substitute, and the factory stays null if none
    // was given.
    if (klass->arrayFactory == nullptr && !elementClass->IsValueType())
        klass->arrayFactory = &ArrayOf<Ref<System::Object>>::MakeArray;
    klass->elementArrayFactory = &ArrayOf<Ref<System::Array>>::MakeArray;
    klass->align = static_cast<int32_t>(alignof(void*));
    klass->bits &= ~kRtClassHasFinalizer;
    EndClass(klass);
    // The store comes last and pairs with the acquire load at the top, so a thread that skips the
    // lock sees all the writes made above.
    elementClass->arrayClass.store(klass, std::memory_order_release);
    return klass;
}

// Interfaces are looked up in the flat interface list. For classes, the ancestor at base's depth
// must be base itself, so no walk up the chain is needed.
bool IsSubclassOf(const RtClass* klass, const RtClass* base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    if (klass == base)
        return true;
    if (base->IsInterface())
        return FindInterfaceImpl(klass, base) != nullptr;
    // The depth test comes first to keep the index inside the list: a class at depth 1 has only
    // two ancestors, itself included.
    return klass->depth >= base->depth && klass->ancestors[static_cast<size_t>(base->depth)] == base;
}

bool IsInstanceOf(const System::Object* object, const RtClass* klass)
{
    if (object == nullptr || klass == nullptr)
        return false;
    const RtClass* actual = object->GetRtClass();
    if (IsSubclassOf(actual, klass))
        return true;
    // Array covariance for reference elements.
    if (actual->Is(kRtClassArray) && klass->Is(kRtClassArray) && actual->rank == klass->rank &&
        !actual->elementClass->IsValueType() && !klass->elementClass->IsValueType())
        return IsSubclassOf(actual->elementClass, klass->elementClass);
    return false;
}

// The result points into the class's interface vector, which CompleteClass rebuilds, so it should
// be kept only for a complete class.
const RtInterfaceImpl* FindInterfaceImpl(const RtClass* klass, const RtClass* interfaceClass)
{
    for (const RtInterfaceImpl& impl : klass->interfaces)
        if (impl.interfaceClass == interfaceClass)
            return &impl;
    return nullptr;
}

const RtMethod* FindInterfaceMethod(const RtClass* klass, const RtClass* interfaceClass, int32_t slot)
{
    const RtInterfaceImpl* impl = FindInterfaceImpl(klass, interfaceClass);
    // The code below dereferences impl, so this call must not return.
    if (impl == nullptr)
        RaiseInvalidCast(klass, interfaceClass);
    // An entry is null where an abstract class left the method open. An invalid slot has no method
    // to name, so the message shows "?" instead.
    if (slot < 0 || static_cast<size_t>(slot) >= impl->methods.size() || impl->methods[slot] == nullptr)
        RaiseMissingMethod(FormatString("Method '%s' of %s is not implemented by %s.",
                                        slot >= 0 && static_cast<size_t>(slot) < interfaceClass->methods.size()
                                            ? interfaceClass->methods[slot]->name
                                            : "?",
                                        interfaceClass->fullName.c_str(), klass->fullName.c_str())
                               .c_str());
    return impl->methods[slot];
}

// The text belongs to the record and is replaced at completion, so a pointer taken before EndClass
// may become invalid.
const char* ClassFullName(const RtClass* klass)
{
    return klass ? klass->fullName.c_str() : "(null)";
}

FieldRef& FieldRef::Flags(uint32_t flags)
{
    // Replaces all flags and leaves the offset as AddField chose it from the flags given there.
    m_Field->flags = flags;
    return *this;
}

FieldRef& FieldRef::Attribute(RtClass* attributeClass, const char* text, int64_t number)
{
    AddAttribute(m_Field->attributes, attributeClass, nullptr, text, number);
    return *this;
}

FieldRef& FieldRef::Attribute(const char* fullName, const char* text, int64_t number)
{
    // Serves attributes known only by name, when there is no class record to refer to.
    AddAttribute(m_Field->attributes, nullptr, fullName, text, number);
    return *this;
}

MethodRef& MethodRef::Flags(uint32_t flags)
{
    // Replaces the whole set, so it belongs before EndClass: afterwards it would drop the
    // kRtMethodNewSlot flag that completion adds.
    m_Method->flags = flags;
    return *this;
}

MethodRef& MethodRef::GenericDefinition()
{
    m_Method->isGeneric = true;
    m_Method->isInflated = false;
    m_Method->invoker = nullptr; // an open definition cannot be called
    m_Method->direct = nullptr;
    return *this;
}

MethodRef& MethodRef::Inflated()
{
    // Marked generic, but the invoker stays because the arguments are fixed and the method can be
    // called. The generic mark still rules out a plain entry.
    m_Method->isGeneric = true;
    m_Method->isInflated = true;
    return *this;
}

MethodRef& MethodRef::Attribute(RtClass* attributeClass, const char* text, int64_t number)
{
    AddAttribute(m_Method->attributes, attributeClass, nullptr, text, number);
    return *this;
}

MethodRef& MethodRef::Attribute(const char* fullName, const char* text, int64_t number)
{
    AddAttribute(m_Method->attributes, nullptr, fullName, text, number);
    return *this;
}
} // namespace Aotrun

// Matches the exact attribute class, not its subclasses. A stored class is compared by identity, a
// stored name against the full name.
bool RtAttribute::Is(const RtClass* attributeClass) const
{
    if (attributeClass == nullptr)
        return false;
    if (klass)
        return klass == attributeClass;
    return fullName && attributeClass->fullName == fullName;
}
