// The engine's interface: metadata queries, objects, strings, arrays and
// invocation. Every function catches managed exceptions at its edge.
#include "Platform/Aotrun/Aotrun.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/Invoke_Local.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace
{
// Linear scan that returns the first match in stored order. The result points into the vector, so
// it holds only while that vector is left unchanged.
const RtAttribute* FindAttribute(const std::vector<RtAttribute>& attributes, RtClass* attributeClass)
{
    if (attributeClass == nullptr)
        return nullptr;
    for (const RtAttribute& attribute : attributes)
        if (attribute.Is(attributeClass))
            return &attribute;
    return nullptr;
}

// The caller's void* is no pointer but the index of the next item, so null means 0 and there is
// nothing to free. With three items the calls return items 0, 1 and 2 and leave the cursor at 3;
// the fourth finds 3 >= 3, returns null and leaves the cursor alone, so later calls return null
// too.
template<class T>
T* Iterate(const std::vector<T*>& items, void** iterator)
{
    if (iterator == nullptr)
        return nullptr;
    const size_t next = reinterpret_cast<size_t>(*iterator);
    if (next >= items.size())
        return nullptr;
    *iterator = reinterpret_cast<void*>(next + 1);
    return items[next];
}

// Makes sure a caught exception ends up somewhere: in the caller's slot if there is one, otherwise
// in the unhandled report.
void StoreOrReport(AotrunObject* caught, AotrunObject** exception)
{
    if (exception)
        *exception = caught;
    else
        Aotrun::ReportUnhandled(caught, "a runtime call without exception slot");
}
} // namespace

// ---- classes ----

RtClass* aotrun_class_from_name(RtImage* image, const char* nameSpace, const char* name)
{
    if (image == nullptr || name == nullptr)
        return nullptr;
    // Held for both the search and the read of its result. The class pointer may be used after the
    // lock is gone, because class records live until the process ends.
    Aotrun::RegistryLock lock;
    // The dot is part of the key even without a namespace: null or "" with the name "Foo" looks up
    // ".Foo".
    auto found = image->byName.find(std::string(nameSpace ? nameSpace : "") + "." + name);
    return found != image->byName.end() ? found->second : nullptr;
}

const char* aotrun_class_get_name(RtClass* klass) { return klass ? klass->name : nullptr; }
const char* aotrun_class_get_namespace(RtClass* klass) { return klass ? klass->nameSpace : nullptr; }
RtClass* aotrun_class_get_parent(RtClass* klass) { return klass ? klass->parent : nullptr; }
RtImage* aotrun_class_get_image(RtClass* klass) { return klass ? klass->image : nullptr; }
uint32_t aotrun_class_get_flags(RtClass* klass) { return klass ? klass->typeAttributes : 0; }
bool aotrun_class_is_valuetype(RtClass* klass) { return klass && klass->IsValueType(); }
bool aotrun_class_is_enum(RtClass* klass) { return klass && klass->Is(kRtClassEnum); }
bool aotrun_class_is_generic(RtClass* klass) { return klass && klass->Is(kRtClassGenericDefinition); }
bool aotrun_class_is_inflated(RtClass* klass) { return klass && klass->Is(kRtClassGenericInstance); }

bool aotrun_class_is_interface(RtClass* klass)
{
    // Generic parameters answer true as well, so a caller that wants real interfaces only must
    // rule them out itself.
    return klass && (klass->IsInterface() || (klass->typeAttributes & kRtTypeAttrInterface) ||
                     klass->byvalType.kind == kRtTypeVar || klass->byvalType.kind == kRtTypeMVar);
}

int32_t aotrun_class_instance_size(RtClass* klass) { return klass ? klass->instanceSize : 0; }
// Null answers -1 here, while the instance and element sizes around it answer 0.
int32_t aotrun_class_value_size(RtClass* klass) { return klass ? klass->valueSize : -1; }
int32_t aotrun_array_element_size(RtClass* arrayClass) { return arrayClass ? arrayClass->elementSize : 0; }

const RtType* aotrun_class_get_element_type(RtClass* klass)
{
    if (klass == nullptr || klass->elementClass == nullptr)
        return nullptr;
    // Other kinds of class are refused whatever their elementClass holds.
    // aotrun_class_get_element_class makes no such test, so the two can give different answers for
    // the same class.
    if (!klass->Is(kRtClassArray) && !klass->Is(kRtClassEnum))
        return nullptr;
    return &klass->elementClass->byvalType;
}

RtClass* aotrun_class_get_element_class(RtClass* klass) { return klass ? klass->elementClass : nullptr; }

RtClass* aotrun_array_class_get(RtClass* elementClass, int rank)
{
    if (elementClass == nullptr || rank != 1)
        return nullptr; // only one-dimensional arrays exist here
    return Aotrun::ArrayClassOf(elementClass);
}

// Points into the class record, so it must not be freed and lives as long as the class.
const RtType* aotrun_class_get_type(RtClass* klass) { return klass ? &klass->byvalType : nullptr; }

System::Type* aotrun_type_get_object(const RtType* type)
{
    if (type == nullptr)
        return nullptr;
    try
    {
        // Only the class is passed on, so a by-reference type gives what the plain type gives. A
        // managed exception becomes null, which the caller can't tell from the answer for a null
        // type.
        return System::Type::FromClass(type->klass);
    }
    catch (const Aotrun::ManagedException&)
    {
        return nullptr;
    }
}

RtClass* aotrun_class_from_type(const RtType* type) { return type ? type->klass : nullptr; }

RtClass* aotrun_class_or_element_class_from_type(const RtType* type)
{
    if (type == nullptr)
        return nullptr;
    // Strips one array level only: an array of int arrays gives the int array class, not int. An
    // enumeration comes back as itself, not as its underlying type.
    if (type->klass->Is(kRtClassArray))
        return type->klass->elementClass;
    return type->klass;
}

RtClass* aotrun_class_from_system_type(AotrunObject* typeObject)
{
    // The exact class match is what makes the cast below valid. An object of a class derived from
    // System::Type is refused too.
    if (typeObject == nullptr || typeObject->GetRtClass() != System::Type::GetClass())
        return nullptr;
    return static_cast<System::Type*>(typeObject)->GetRtClassOfType();
}

bool aotrun_class_is_subclass_of(RtClass* klass, RtClass* base, bool checkInterfaces)
{
    if (klass == nullptr || base == nullptr)
        return false;
    // checkInterfaces matters only when base is an interface. If it is false, such a base matches
    // nothing but itself, even for a class that implements it; an ordinary base class goes to
    // IsSubclassOf either way.
    if (!checkInterfaces && base->IsInterface())
        return klass == base;
    return Aotrun::IsSubclassOf(klass, base);
}

bool aotrun_class_has_attribute(RtClass* klass, RtClass* attributeClass)
{
    return klass && FindAttribute(klass->attributes, attributeClass);
}

const RtAttribute* aotrun_class_get_attribute(RtClass* klass, RtClass* attributeClass)
{
    return klass ? FindAttribute(klass->attributes, attributeClass) : nullptr;
}

int aotrun_type_get_kind(const RtType* type) { return type ? static_cast<int>(type->kind) : static_cast<int>(kRtTypeEnd); }
bool aotrun_type_is_byref(const RtType* type) { return type && type->byRef; }

char* aotrun_type_get_name(const RtType* type)
{
    if (type == nullptr)
        return nullptr;
    // Builds the name in a local string first, since a by-reference type adds a "&" that fullName
    // lacks: "System.Int32" becomes "System.Int32&".
    std::string name = type->klass->fullName;
    if (type->byRef)
        name += "&";
    // One byte more than the length, for the terminating zero that the copy below includes. The
    // result is null when malloc fails.
    char* copy = static_cast<char*>(std::malloc(name.size() + 1));
    if (copy)
        std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

// Has to stay std::free for as long as aotrun_type_get_name allocates with std::malloc.
void aotrun_free(void* memory) { std::free(memory); }

// ---- methods ----

const RtMethod* aotrun_class_get_methods(RtClass* klass, void** iterator)
{
    return klass ? Iterate(klass->methods, iterator) : nullptr;
}

const char* aotrun_method_get_name(const RtMethod* method) { return method ? method->name : nullptr; }
RtClass* aotrun_method_get_class(const RtMethod* method) { return method ? method->klass : nullptr; }
uint32_t aotrun_method_get_flags(const RtMethod* method) { return method ? method->flags : 0; }
int32_t aotrun_method_get_param_count(const RtMethod* method) { return method ? method->ParameterCount() : 0; }

const RtType* aotrun_method_get_param_type(const RtMethod* method, int32_t index)
{
    // Negative indices are turned away before the cast to size_t, which would make -1 a huge
    // index.
    if (method == nullptr || index < 0 || index >= method->ParameterCount())
        return nullptr;
    return method->parameters[static_cast<size_t>(index)];
}

const RtType* aotrun_method_get_return_type(const RtMethod* method) { return method ? method->returnType : nullptr; }
bool aotrun_method_is_instance(const RtMethod* method) { return method && !method->IsStatic(); }
bool aotrun_method_is_generic(const RtMethod* method) { return method && method->isGeneric; }
bool aotrun_method_is_inflated(const RtMethod* method) { return method && method->isInflated; }

bool aotrun_method_has_attribute(const RtMethod* method, RtClass* attributeClass)
{
    return method && FindAttribute(method->attributes, attributeClass);
}

namespace
{
// Each flag can only reject, so flags combine as "and": instance-only together with static-only (1
// | 2 = 3) lets nothing through. The this-class-only flag is not looked at here; the loops that
// walk the base classes handle it.
bool PassesSearchFlags(const RtMethod* method, int flags)
{
    if ((flags & kAotrunSearchStaticOnly) && !method->IsStatic())
        return false;
    if ((flags & kAotrunSearchInstanceOnly) && method->IsStatic())
        return false;
    if ((flags & kAotrunSearchNoParameters) && method->ParameterCount() > 0)
        return false;
    return true;
}
} // namespace

// A method that fails a test is skipped and the walk goes on, to later overloads and then to the
// base classes. With Update(float) in a class and Update() in its base, an argumentCount of 0
// finds the base's method. A null klass runs no loop and gives null.
const RtMethod* aotrun_class_find_method(RtClass* klass, const char* name, int argumentCount, int flags)
{
    if (name == nullptr)
        return nullptr;
    for (RtClass* current = klass; current; current = current->parent)
    {
        for (const RtMethod* method : current->methods)
        {
            if (std::strcmp(method->name, name) != 0)
                continue;
            if (argumentCount != -1 && argumentCount != method->ParameterCount())
                continue;
            // An open definition still lacks its type arguments and can't be called.
            // aotrun_class_collect_methods has no such test, so its callers do receive open
            // definitions.
            if (method->isGeneric && !method->isInflated)
                continue;
            if (PassesSearchFlags(method, flags))
                return method;
        }
        // Tested after the class's own methods, so the starting class is searched whatever the
        // flags are.
        if (flags & kAotrunSearchThisClassOnly)
            break;
    }
    return nullptr;
}

// Appends without clearing the vector, so several calls can gather into one list. Nothing is
// merged: an override and the base method it replaces both appear, the derived one first.
void aotrun_class_collect_methods(RtClass* klass, std::vector<const RtMethod*>& methods, int flags)
{
    for (RtClass* current = klass; current; current = current->parent)
    {
        for (const RtMethod* method : current->methods)
            if (PassesSearchFlags(method, flags))
                methods.push_back(method);
        if (flags & kAotrunSearchThisClassOnly)
            break;
    }
}

std::string aotrun_method_get_full_name(const RtMethod* method)
{
    return Aotrun::FormatMethod(method);
}

const RtMethod* aotrun_object_get_virtual_method(AotrunObject* object, const RtMethod* method)
{
    if (object == nullptr || method == nullptr)
        return method;
    const RtClass* klass = object->GetRtClass();
    if (method->klass->IsInterface())
    {
        // An interface method has no fixed vtable slot across classes, so it is looked up in the
        // class's table for that interface, at the method's interfaceSlot. A missing table, a slot
        // out of range or an empty entry all end in null, unlike the class methods below, which
        // fall back to the method given.
        const RtInterfaceImpl* impl = Aotrun::FindInterfaceImpl(klass, method->klass);
        if (impl && method->interfaceSlot >= 0 && static_cast<size_t>(method->interfaceSlot) < impl->methods.size() &&
            impl->methods[static_cast<size_t>(method->interfaceSlot)])
            return impl->methods[static_cast<size_t>(method->interfaceSlot)];
        return nullptr; // the object does not implement it
    }
    // A negative slot marks a method without a vtable entry, and a final one can't be overridden
    // further, so either is already the one to call.
    if (method->vtableSlot < 0 || (method->flags & kRtMethodFinal))
        return method;
    const size_t slot = static_cast<size_t>(method->vtableSlot);
    // A slot number means something only within the hierarchy of method->klass: slot 3 of an
    // unrelated class holds some other method. The subclass test keeps such an object from getting
    // it. The range test must come first, as it guards the indexing.
    if (slot < klass->vtable.size() && klass->vtable[slot] && Aotrun::IsSubclassOf(klass, method->klass))
        return klass->vtable[slot];
    return method;
}

// ---- fields ----

RtField* aotrun_class_get_fields(RtClass* klass, void** iterator)
{
    return klass ? Iterate(klass->fields, iterator) : nullptr;
}

RtField* aotrun_class_get_field_from_name(RtClass* klass, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Starts at the class itself, so a field declared again in a derived class hides the base's
    // field of the same name. Static and instance fields are both found.
    for (RtClass* current = klass; current; current = current->parent)
        for (RtField* field : current->fields)
            if (std::strcmp(field->name, name) == 0)
                return field;
    return nullptr;
}

const char* aotrun_field_get_name(RtField* field) { return field ? field->name : nullptr; }
const RtType* aotrun_field_get_type(RtField* field) { return field ? field->type : nullptr; }
RtClass* aotrun_field_get_parent(RtField* field) { return field ? field->parent : nullptr; }
int32_t aotrun_field_get_offset(RtField* field) { return field ? field->offset : 0; }
uint32_t aotrun_field_get_flags(RtField* field) { return field ? field->flags : 0; }

bool aotrun_field_has_attribute(RtField* field, RtClass* attributeClass)
{
    return field && FindAttribute(field->attributes, attributeClass);
}

const RtAttribute* aotrun_field_get_attribute(RtField* field, RtClass* attributeClass)
{
    return field ? FindAttribute(field->attributes, attributeClass) : nullptr;
}

void* aotrun_field_static_address(RtField* field)
{
    if (field == nullptr || !(field->flags & kRtFieldStatic))
        return nullptr;
    try
    {
        // Runs before the address is handed out, so that the caller doesn't read storage the
        // static constructor has yet to fill. It initialises the class that declares the field,
        // which may be a base of the class the field was looked up through.
        Aotrun::EnsureInitialized(field->parent);
    }
    catch (const Aotrun::ManagedException&)
    {
        return nullptr;
    }
    return field->staticAddress;
}

// ---- objects ----

AotrunObject* aotrun_object_new(RtClass* klass, AotrunObject** exception)
{
    // Cleared before anything can return, so an old value in the caller's variable is not taken
    // for a new failure. For a null klass the slot stays null and only the null result tells.
    if (exception)
        *exception = nullptr;
    if (klass == nullptr)
        return nullptr;
    AotrunObject* result = nullptr;
    // Guard runs the lambda and hands back the managed exception it caught, or null. The object
    // itself comes out through the captured result.
    if (System::Exception* failure = Aotrun::Guard([&] { result = Aotrun::CreateInstance(klass); }))
    {
        // Without a slot the failure is dropped, not reported as StoreOrReport would do; the null
        // result is then the only sign.
        if (exception)
            *exception = failure;
        return nullptr;
    }
    return result;
}

RtClass* aotrun_object_get_class(AotrunObject* object) { return object ? object->GetRtClass() : nullptr; }

// The second half of making an object: aotrun_object_new runs no constructor, so a caller that
// wants a constructed object calls this next.
void aotrun_runtime_object_init(AotrunObject* object, AotrunObject** exception)
{
    if (exception)
        *exception = nullptr;
    if (System::Exception* failure = Aotrun::Guard([&] { Aotrun::RunDefaultConstructors(object); }))
        StoreOrReport(failure, exception);
}

AotrunObject* aotrun_value_box(RtClass* klass, const void* value)
{
    try
    {
        return Aotrun::Box(klass, value);
    }
    catch (const Aotrun::ManagedException&)
    {
        return nullptr;
    }
}

void* aotrun_object_unbox(AotrunObject* box)
{
    if (box == nullptr || !box->GetRtClass()->IsValueType())
        return nullptr;
    // The value lies directly behind the object header. The result points into the box and is no
    // copy: writing through it changes the boxed value, and the box must stay alive while it is
    // used.
    return reinterpret_cast<char*>(box) + sizeof(System::Object);
}

int32_t aotrun_object_get_instance_id(AotrunObject* wrapper)
{
    if (wrapper == nullptr)
        return 0;
    int32_t instanceID;
    // Bytes 16 to 19 hold the instance ID and the native pointer starts at byte 24. Nothing here
    // looks at the object's class, so the caller must pass a wrapper with that layout. The two
    // getters and two setters repeat these offsets and have to change together with it. memcpy
    // reads the bytes without treating the object as another C++ type.
    std::memcpy(&instanceID, reinterpret_cast<const char*>(wrapper) + 16, sizeof(instanceID));
    return instanceID;
}

void* aotrun_object_get_cached_ptr(AotrunObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    void* cached;
    std::memcpy(&cached, reinterpret_cast<const char*>(wrapper) + 24, sizeof(cached));
    return cached;
}

void aotrun_object_set_instance_id(AotrunObject* wrapper, int32_t instanceID)
{
    if (wrapper)
        std::memcpy(reinterpret_cast<char*>(wrapper) + 16, &instanceID, sizeof(instanceID));
}

void aotrun_object_set_cached_ptr(AotrunObject* wrapper, void* nativeObject)
{
    // Stores the bare pointer and takes no ownership of the native object; a null nativeObject
    // clears the link.
    if (wrapper)
        std::memcpy(reinterpret_cast<char*>(wrapper) + 24, &nativeObject, sizeof(nativeObject));
}

// ---- strings ----

System::String* aotrun_string_new(const char* utf8)
{
    try
    {
        return System::String::New(utf8);
    }
    catch (const Aotrun::ManagedException&)
    {
        return nullptr;
    }
}

System::String* aotrun_string_new_len(const char* utf8, size_t byteCount)
{
    try
    {
        return System::String::New(utf8, byteCount);
    }
    catch (const Aotrun::ManagedException&)
    {
        return nullptr;
    }
}

System::String* aotrun_string_new_utf16(const char16_t* units, int32_t count)
{
    try
    {
        // A negative count is taken as 0, which asks for an empty string.
        return System::String::FromUtf16(units, count < 0 ? 0 : count);
    }
    catch (const Aotrun::ManagedException&)
    {
        return nullptr;
    }
}

int32_t aotrun_string_length(System::String* text) { return text ? text->Length() : 0; }
const char16_t* aotrun_string_chars(System::String* text) { return text ? text->Chars() : nullptr; }
std::string aotrun_string_to_utf8(System::String* text) { return text ? text->ToUtf8() : std::string(); }

// ---- arrays ----

System::Array* aotrun_array_new(RtClass* elementClass, uintptr_t length)
{
    // 0x7fffffff is 2147483647, the largest int32_t. The test keeps the cast below exact, as
    // 0x80000000 would turn negative. A length of 0 passes and gives an empty array.
    if (elementClass == nullptr || length > 0x7fffffff)
        return nullptr;
    try
    {
        return System::Array::CreateInstance(elementClass, static_cast<int32_t>(length));
    }
    catch (const Aotrun::ManagedException&)
    {
        return nullptr;
    }
}

uintptr_t aotrun_array_length(System::Array* array) { return array ? array->LongLength() : 0; }

void* aotrun_array_addr(System::Array* array, size_t elementSize, uintptr_t index)
{
    // The offset is in bytes: index 3 with 8-byte elements lies 24 bytes into the data.
    // elementSize therefore has to be the array's own, as aotrun_array_element_size gives it.
    return static_cast<char*>(array->ElementData()) + elementSize * index;
}

// ---- invocation and exceptions ----

AotrunObject* aotrun_runtime_invoke(const RtMethod* method, AotrunObject* target, void** params,
                                    AotrunObject** exception)
{
    // With the slot cleared first, a null there after the call means that nothing was thrown. The
    // return value can't tell, since a method may itself return null.
    if (exception)
        *exception = nullptr;
    AotrunObject* result = nullptr;
    if (System::Exception* failure = Aotrun::Guard([&] { result = Aotrun::InvokeInline(method, target, params); }))
    {
        StoreOrReport(failure, exception);
        return nullptr;
    }
    return result;
}

bool aotrun_runtime_invoke_message(const RtMethod* method, AotrunObject* target, AotrunObject** exception)
{
    // These tests come before the slot is touched, so on false *exception keeps its old value and
    // the caller can go on to its checked call.
    if (method == nullptr || !method->parameters.empty() || aotrun_thread_current() == nullptr)
        return false;
    // aotrun_runtime_invoke's body again: a call between would cost as much.
    if (exception)
        *exception = nullptr;
    // The method's result is discarded. True means that the call was made, not that it succeeded;
    // a thrown exception shows only in the slot or in the unhandled report.
    if (System::Exception* failure = Aotrun::Guard([&] { Aotrun::InvokeInline(method, target, nullptr); }))
        StoreOrReport(failure, exception);
    return true;
}

System::Exception* aotrun_exception_from_name_msg(RtImage* image, const char* nameSpace, const char* name,
                                                  const char* message)
{
    // A null name finds no class either, so it takes the same path as an unknown one and is logged
    // as "(null)".
    RtClass* klass = aotrun_class_from_name(image ? image : aotrun_get_corlib(), nameSpace, name);
    if (klass == nullptr)
        ErrorString(FormatString("Aotrun: exception class %s.%s not found; raising System.Exception",
                                 nameSpace ? nameSpace : "", name ? name : "(null)"));
    // klass may be null here, which yields the plain System.Exception announced in the log. The
    // exception is only created; raising it is left to the caller, through aotrun_raise_exception.
    return Aotrun::NewException(klass, message);
}
