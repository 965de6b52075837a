// Class records: creation, completion (virtual tables, interface maps,
// constructor chains), subclass tests and array classes.
#include "Platform/Aotrun/ClassBuilder.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ManagedException.h"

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
std::atomic<const void*> s_KnownClasses[kKnownClassSlots];

size_t HashPointer(const void* pointer)
{
    uint64_t value = reinterpret_cast<uintptr_t>(pointer);
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdull;
    value ^= value >> 33;
    return static_cast<size_t>(value) & (kKnownClassSlots - 1);
}

bool IsPointerFreeType(const RtType* type)
{
    if (type->byRef)
        return false;
    switch (type->kind)
    {
    case kRtTypeBoolean:
    case kRtTypeChar:
    case kRtTypeI1:
    case kRtTypeU1:
    case kRtTypeI2:
    case kRtTypeU2:
    case kRtTypeI4:
    case kRtTypeU4:
    case kRtTypeI8:
    case kRtTypeU8:
    case kRtTypeR4:
    case kRtTypeR8:
    case kRtTypeI:
    case kRtTypeU:
        return true;
    case kRtTypeValueType:
        return type->klass->Is(kRtClassPointerFree);
    default:
        return false;
    }
}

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
        if (klass->Is(kRtClassEnum) && klass->elementClass)
            return ComputeValueSize(klass->elementClass);
        return klass->instanceSize - static_cast<int32_t>(sizeof(System::Object));
    default: return -1;
    }
}

std::string MakeFullName(const RtClass* klass)
{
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

const RtMethod* FindImplementation(const RtClass* klass, const RtClass* interfaceClass, const RtMethod* interfaceMethod)
{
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

void AddInterfaceMap(RtClass* klass, RtClass* interfaceClass)
{
    for (const RtInterfaceImpl& existing : klass->interfaces)
        if (existing.interfaceClass == interfaceClass)
            return;
    RtInterfaceImpl impl;
    impl.interfaceClass = interfaceClass;
    impl.methods.resize(interfaceClass->methods.size(), nullptr);
    if (!klass->IsInterface())
    {
        for (size_t slot = 0; slot < interfaceClass->methods.size(); ++slot)
        {
            impl.methods[slot] = FindImplementation(klass, interfaceClass, interfaceClass->methods[slot]);
            if (!impl.methods[slot] && !(klass->typeAttributes & kRtTypeAttrAbstract))
                ErrorString(FormatString("Class %s does not implement %s.%s", klass->fullName.c_str(),
                                         interfaceClass->fullName.c_str(), interfaceClass->methods[slot]->name));
        }
    }
    klass->interfaces.push_back(std::move(impl));
    for (const RtInterfaceImpl& inherited : interfaceClass->interfaces)
        AddInterfaceMap(klass, inherited.interfaceClass);
}
} // namespace

ClassTable& GetClassTable()
{
    static ClassTable* s_Table = new ClassTable; // never destroyed: records outlive static destruction
    return *s_Table;
}

RegistryLock::RegistryLock() { GetClassTable().mutex.lock(); }
RegistryLock::~RegistryLock() { GetClassTable().mutex.unlock(); }

bool IsKnownClass(const void* klass)
{
    if (klass == nullptr)
        return false;
    for (size_t slot = HashPointer(klass), probes = 0; probes < kKnownClassSlots; ++probes)
    {
        const void* entry = s_KnownClasses[slot].load(std::memory_order_acquire);
        if (entry == klass)
            return true;
        if (entry == nullptr)
            return false;
        slot = (slot + 1) & (kKnownClassSlots - 1);
    }
    return false;
}

void NoteKnownClass(const RtClass* klass)
{
    for (size_t slot = HashPointer(klass), probes = 0; probes < kKnownClassSlots; ++probes)
    {
        const void* expected = nullptr;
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
    if (wanted.size() > 4 && wanted.compare(wanted.size() - 4, 4, ".dll") == 0)
        wanted.resize(wanted.size() - 4);
    for (RtImage* image : table.images)
        if (image->name == wanted)
            return image;
    auto* image = new RtImage;
    image->name = wanted;
    image->fileName = wanted + ".dll";
    image->assembly = new RtAssembly;
    image->assembly->image = image;
    table.images.push_back(image);
    return image;
}

RtClass* BeginClass(const ClassInfo& info)
{
    RegistryLock lock;
    auto* klass = new RtClass;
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
    }
    klass->ancestors.push_back(klass);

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
    NoteKnownClass(klass);
    return klass;
}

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
    auto* field = new RtField;
    field->name = name;
    field->type = type;
    field->parent = klass;
    field->offset = (flags & kRtFieldStatic) ? -1 : offset;
    field->flags = flags;
    field->staticAddress = staticAddress;
    klass->fields.push_back(field);
    return field;
}

RtMethod* AddMethod(RtClass* klass, const char* name, uint32_t flags, const RtType* returnType,
                    std::initializer_list<const RtType*> parameters, RtInvoker invoker, void* direct,
                    const void* signatureKey, int32_t vtableSlot)
{
    auto* method = new RtMethod;
    method->name = name;
    method->klass = klass;
    method->flags = flags;
    method->returnType = returnType;
    method->parameters.assign(parameters.begin(), parameters.end());
    method->invoker = invoker;
    method->direct = direct;
    method->signatureKey = signatureKey;
    method->vtableSlot = vtableSlot;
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

void AddAttribute(std::vector<RtAttribute>& attributes, RtClass* attributeClass, const char* text, int64_t number)
{
    attributes.push_back(RtAttribute{attributeClass, text, number});
}

namespace
{
void CompleteClass(RtClass* klass)
{
    RtClass* parent = klass->parent;
    if (parent)
    {
        klass->bits |= parent->bits & (kRtClassEngineObject | kRtClassHasFinalizer);
        klass->finalizer = parent->finalizer;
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
        const size_t slot = static_cast<size_t>(method->vtableSlot);
        const bool overrides = slot < klass->vtable.size() && klass->vtable[slot] != nullptr;
        if (!overrides)
            method->flags |= kRtMethodNewSlot;
        if (slot >= klass->vtable.size())
            klass->vtable.resize(slot + 1, nullptr);
        klass->vtable[slot] = method;
    }

    // Interface maps: inherited ones see this class's overrides; declared
    // ones are matched by name.
    std::vector<RtInterfaceImpl> declared = std::move(klass->interfaces);
    klass->interfaces.clear();
    if (parent)
    {
        for (const RtInterfaceImpl& inherited : parent->interfaces)
        {
            RtInterfaceImpl impl = inherited;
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
        if (std::strcmp(method->name, ".ctor") == 0 && !klass->defaultConstructor)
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
    klass->initState.store(klass->hasStaticConstructorInChain ? kRtInitPending : kRtInitDone,
                           std::memory_order_release);

    if (klass->IsValueType() && !klass->Is(kRtClassPointerFree) && klass->byvalType.kind == kRtTypeValueType)
    {
        // Pointer-free only when the registered fields cover the whole value,
        // so no unregistered member can hide a reference.
        bool pointerFree = true;
        int32_t covered = 0;
        for (const RtField* field : klass->fields)
        {
            if (field->flags & kRtFieldStatic)
                continue;
            pointerFree = pointerFree && IsPointerFreeType(field->type);
            const int32_t size = ComputeValueSize(field->type->klass);
            covered += field->type->kind == kRtTypeValueType ? size : std::max(size, 0);
        }
        const int32_t valueBytes = klass->instanceSize - static_cast<int32_t>(sizeof(System::Object));
        if (pointerFree && (klass->Is(kRtClassEnum) || covered >= valueBytes))
            klass->bits |= kRtClassPointerFree;
    }

    klass->fullName = MakeFullName(klass);
    klass->valueSize = ComputeValueSize(klass);

    RtImage* image = klass->image;
    const bool publish = !klass->Is(kRtClassGenericInstance) && !klass->Is(kRtClassArray);
    if (publish)
    {
        const std::string key = std::string(klass->nameSpace) + "." + klass->name;
        if (image->byName.count(key))
            ErrorString(FormatString("Aotrun: class %s is registered twice in %s", klass->fullName.c_str(),
                                     image->name.c_str()));
        else
        {
            image->byName[key] = klass;
            image->classes.push_back(klass);
        }
    }
    klass->complete = true;
    std::vector<RtClass*> waiting = std::move(klass->waitingChildren);
    for (RtClass* child : waiting)
        CompleteClass(child);
}
} // namespace

void EndClass(RtClass* klass)
{
    RegistryLock lock;
    // A class named while its base is still being described completes after it.
    if (klass->parent && !klass->parent->complete)
        klass->parent->waitingChildren.push_back(klass);
    else
        CompleteClass(klass);
}

RtClass* ArrayClassOf(RtClass* elementClass, RtArrayFactory factory)
{
    if (elementClass == nullptr)
        return nullptr;
    if (RtClass* existing = elementClass->arrayClass.load(std::memory_order_acquire))
    {
        if (factory && !existing->arrayFactory)
            existing->arrayFactory = factory;
        return existing;
    }
    RegistryLock lock;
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
    klass->storedName = std::string(elementClass->name) + "[]";
    klass->name = klass->storedName.c_str();
    klass->elementClass = elementClass;
    klass->rank = 1;
    klass->elementSize = ComputeValueSize(elementClass);
    if (klass->elementSize <= 0)
        klass->elementSize = 8;
    if (elementClass->Is(kRtClassPointerFree) && elementClass->IsValueType())
        klass->bits |= kRtClassPointerFree;
    klass->arrayFactory = factory ? factory : elementClass->elementArrayFactory;
    klass->bits &= ~kRtClassHasFinalizer;
    EndClass(klass);
    elementClass->arrayClass.store(klass, std::memory_order_release);
    return klass;
}

bool IsSubclassOf(const RtClass* klass, const RtClass* base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    if (klass == base)
        return true;
    if (base->IsInterface())
        return FindInterfaceImpl(klass, base) != nullptr;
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
    if (impl == nullptr)
        RaiseInvalidCast(klass, interfaceClass);
    if (slot < 0 || static_cast<size_t>(slot) >= impl->methods.size() || impl->methods[slot] == nullptr)
        RaiseMissingMethod(FormatString("Method '%s' of %s is not implemented by %s.",
                                        slot >= 0 && static_cast<size_t>(slot) < interfaceClass->methods.size()
                                            ? interfaceClass->methods[slot]->name
                                            : "?",
                                        interfaceClass->fullName.c_str(), klass->fullName.c_str())
                               .c_str());
    return impl->methods[slot];
}

const char* ClassFullName(const RtClass* klass)
{
    return klass ? klass->fullName.c_str() : "(null)";
}

FieldRef& FieldRef::Flags(uint32_t flags)
{
    m_Field->flags = flags;
    return *this;
}

FieldRef& FieldRef::Attribute(RtClass* attributeClass, const char* text, int64_t number)
{
    AddAttribute(m_Field->attributes, attributeClass, text, number);
    return *this;
}

MethodRef& MethodRef::Flags(uint32_t flags)
{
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
    m_Method->isGeneric = true;
    m_Method->isInflated = true;
    return *this;
}

MethodRef& MethodRef::Attribute(RtClass* attributeClass, const char* text, int64_t number)
{
    AddAttribute(m_Method->attributes, attributeClass, text, number);
    return *this;
}
} // namespace Aotrun
