// Classes, types, methods and fields by name.
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/RtTypes.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <cstring>

ScriptingClass* ScriptingClassFromName(ScriptingImage* image, const char* nameSpace, const char* name)
{
    if (!image || !name)
        return nullptr;
    // A null namespace is searched as the empty one, so callers may pass null for a class declared
    // outside any namespace.
    return aotrun_class_from_name(image, nameSpace ? nameSpace : "", name);
}

const char* GetScriptingClassName(ScriptingClass* klass) { return aotrun_class_get_name(klass); }
const char* GetScriptingClassNamespace(ScriptingClass* klass) { return aotrun_class_get_namespace(klass); }
ScriptingClass* GetScriptingClassParent(ScriptingClass* klass) { return aotrun_class_get_parent(klass); }

bool ScriptingClassIsSubclassOf(ScriptingClass* klass, ScriptingClass* base)
{
    return aotrun_class_is_subclass_of(klass, base, true);
}

bool ScriptingClassHasAttribute(ScriptingClass* klass, ScriptingClass* attributeClass)
{
    return aotrun_class_has_attribute(klass, attributeClass);
}

ScriptingImage* GetScriptingClassImage(ScriptingClass* klass) { return aotrun_class_get_image(klass); }

const char* GetScriptingClassAssemblyName(ScriptingClass* klass)
{
    return aotrun_image_get_name(aotrun_class_get_image(klass));
}

uint32_t GetScriptingClassFlags(ScriptingClass* klass) { return aotrun_class_get_flags(klass); }
bool ScriptingClassIsValueType(ScriptingClass* klass) { return aotrun_class_is_valuetype(klass); }
bool ScriptingClassIsEnum(ScriptingClass* klass) { return aotrun_class_is_enum(klass); }
bool ScriptingClassIsGeneric(ScriptingClass* klass) { return aotrun_class_is_generic(klass); }
// ECMA-335 marks interfaces abstract too, so flags of 0xA0 (0x80 and 0x20) give true here. A
// caller that wants abstract classes alone must also ask ScriptingClassIsInterface.
bool ScriptingClassIsAbstract(ScriptingClass* klass) { return (aotrun_class_get_flags(klass) & 0x80) != 0; }
bool ScriptingClassIsInterface(ScriptingClass* klass) { return aotrun_class_is_interface(klass); }
int32_t GetScriptingClassInstanceSize(ScriptingClass* klass) { return aotrun_class_instance_size(klass); }
int32_t GetScriptingClassValueSize(ScriptingClass* klass) { return aotrun_class_value_size(klass); }
int32_t GetScriptingArrayClassElementSize(ScriptingClass* arrayClass) { return aotrun_array_element_size(arrayClass); }
ScriptingType* GetScriptingClassElementType(ScriptingClass* klass) { return aotrun_class_get_element_type(klass); }

ScriptingClass* GetScriptingArrayClass(ScriptingClass* elementClass, int rank)
{
    return aotrun_array_class_get(elementClass, rank);
}

ScriptingType* GetScriptingClassType(ScriptingClass* klass) { return aotrun_class_get_type(klass); }

ScriptingObjectPtr GetScriptingTypeObjectOfClass(ScriptingClass* klass)
{
    if (!klass)
        return nullptr;
    // The managed object belongs to the class's type, not to the class, hence the two steps.
    return reinterpret_cast<ScriptingObjectPtr>(aotrun_type_get_object(aotrun_class_get_type(klass)));
}

ScriptingClass* ScriptingClassFromType(ScriptingType* type) { return aotrun_class_from_type(type); }

ScriptingClass* ScriptingClassOrElementClassFromType(ScriptingType* type)
{
    return aotrun_class_or_element_class_from_type(type);
}

ScriptingClass* ScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    return aotrun_class_from_system_type(systemType);
}

int GetScriptingTypeKind(ScriptingType* type) { return aotrun_type_get_kind(type); }
char* GetScriptingTypeName(ScriptingType* type) { return aotrun_type_get_name(type); }
void FreeScriptingMemory(void* memory) { aotrun_free(memory); }
ScriptingImage* GetScriptingCorlibImage() { return aotrun_get_corlib(); }

const char* GetScriptingImageName(ScriptingImage* image)
{
    const char* name = aotrun_image_get_name(image);
    // Callers can compare or print the result without a null check. It is still not theirs to
    // free.
    return name ? name : "";
}

ScriptingImage* OpenScriptingAssemblyImage(ScriptingDomain* domain, const char* assemblyName)
{
    // The opened assembly goes into the second call unchecked, so the null for an unknown assembly
    // relies on that call passing a null through.
    return aotrun_assembly_get_image(aotrun_domain_assembly_open(domain, assemblyName));
}

std::vector<ScriptingClass*> FindScriptingClassesByName(ScriptingImage* image, const char* name)
{
    std::vector<ScriptingClass*> found;
    if (!image || !name)
        return found;
    // Walks the image's whole class table on each call, so the cost grows with the image and not
    // with the number of matches. Only the bare, case-sensitive name is compared: with A.Timer and
    // B.Timer in the image, "Timer" returns both, and the caller tells them apart by namespace.
    for (RtClass* klass : image->classes)
    {
        if (std::strcmp(aotrun_class_get_name(klass), name) == 0)
            found.push_back(klass);
    }
    return found;
}

void GetScriptingClassMethods(ScriptingClass* klass, std::vector<ScriptingMethod>& methods)
{
    // The runtime keeps its place in iterator between calls: it must start as null and be the same
    // variable each time round, until a null method ends the loop. The vector is not cleared, so
    // entries already in it stay in front.
    void* iterator = nullptr;
    while (const RtMethod* method = aotrun_class_get_methods(klass, &iterator))
        methods.push_back(ScriptingMethod{method});
}

ScriptingMethod FindScriptingMethod(ScriptingClass* klass, const char* name, int argumentCount)
{
    return FindScriptingMethodWithFlags(klass, name, argumentCount, 0);
}

ScriptingMethod FindScriptingMethodWithFlags(ScriptingClass* klass, const char* name, int argumentCount, int flags)
{
    // The empty ScriptingMethod is the "not found" answer, so callers test its method pointer and
    // need no separate check of their arguments.
    if (!klass || !name)
        return ScriptingMethod{};
    return ScriptingMethod{aotrun_class_find_method(klass, name, argumentCount, flags)};
}

void FindScriptingMethodsWithFlags(ScriptingClass* klass, std::vector<ScriptingMethod>& methods, int flags)
{
    // The runtime fills a vector of raw method pointers, while callers hold ScriptingMethod
    // values, so the results are gathered here and then wrapped one by one in the same order. With
    // 3 entries already in methods and 5 found, room is reserved for 8 and the first 3 are
    // untouched.
    std::vector<const RtMethod*> found;
    aotrun_class_collect_methods(klass, found, flags);
    methods.reserve(methods.size() + found.size());
    for (const RtMethod* method : found)
        methods.push_back(ScriptingMethod{method});
}

const char* GetScriptingMethodName(ScriptingMethod method) { return aotrun_method_get_name(method.method); }
ScriptingClass* GetScriptingMethodClass(ScriptingMethod method) { return aotrun_method_get_class(method.method); }
int32_t GetScriptingMethodParamCount(ScriptingMethod method) { return aotrun_method_get_param_count(method.method); }

ScriptingType* GetScriptingMethodParamType(ScriptingMethod method, int32_t index)
{
    // For a method with two parameters, 0 and 1 pass while -1 and 2 give null. A null method
    // counts 0 parameters, so every index is refused before the runtime is asked for a type.
    if (index < 0 || index >= aotrun_method_get_param_count(method.method))
        return nullptr;
    return aotrun_method_get_param_type(method.method, index);
}

ScriptingType* GetScriptingMethodReturnType(ScriptingMethod method)
{
    return aotrun_method_get_return_type(method.method);
}

bool ScriptingMethodIsInstance(ScriptingMethod method) { return aotrun_method_is_instance(method.method); }

bool ScriptingMethodHasAttribute(ScriptingMethod method, ScriptingClass* attributeClass)
{
    return aotrun_method_has_attribute(method.method, attributeClass);
}

ScriptingMethod GetScriptingVirtualMethod(ScriptingObjectPtr object, ScriptingMethod method)
{
    // With no object there is no class to search for an override, so the method comes back as
    // given, not as the null method.
    if (!object || !method.method)
        return method;
    return ScriptingMethod{aotrun_object_get_virtual_method(object, method.method)};
}

ScriptingMethod ScriptingMethodFromRuntimeMethod(const RtMethod* runtimeMethod) { return ScriptingMethod{runtimeMethod}; }

std::string GetScriptingMethodFullName(ScriptingMethod method)
{
    return method.method ? aotrun_method_get_full_name(method.method) : std::string();
}

void GetScriptingClassFields(ScriptingClass* klass, std::vector<ScriptingField*>& fields)
{
    // The same iterator protocol as in GetScriptingClassMethods. The order of the appended fields
    // matters: GetScriptingListItemsField picks one by its position.
    void* iterator = nullptr;
    while (RtField* field = aotrun_class_get_fields(klass, &iterator))
        fields.push_back(field);
}

ScriptingField* GetScriptingClassFieldByName(ScriptingClass* klass, const char* name)
{
    if (!klass || !name)
        return nullptr;
    return aotrun_class_get_field_from_name(klass, name);
}

const char* GetScriptingFieldName(ScriptingField* field) { return aotrun_field_get_name(field); }
ScriptingType* GetScriptingFieldType(ScriptingField* field) { return aotrun_field_get_type(field); }
ScriptingClass* GetScriptingFieldParent(ScriptingField* field) { return aotrun_field_get_parent(field); }
int32_t GetScriptingFieldOffset(ScriptingField* field) { return aotrun_field_get_offset(field); }
uint32_t GetScriptingFieldFlags(ScriptingField* field) { return aotrun_field_get_flags(field); }

bool ScriptingFieldHasAttribute(ScriptingField* field, ScriptingClass* attributeClass)
{
    return aotrun_field_has_attribute(field, attributeClass);
}

bool IsScriptingGenericList(ScriptingClass* klass)
{
    const char* name = aotrun_class_get_name(klass);
    // The null test must come before strcmp, which cannot take a null. The image test then turns
    // away a class of the same name declared in another assembly; the namespace is not looked at.
    return name && std::strcmp(name, "List`1") == 0 && aotrun_class_get_image(klass) == aotrun_get_corlib();
}

ScriptingField* GetScriptingListItemsField(ScriptingClass* klass)
{
    if (!IsScriptingGenericList(klass))
        return nullptr;
    std::vector<ScriptingField*> fields;
    GetScriptingClassFields(klass, fields);
    // The field is chosen by position, so this holds only while the core library's list class
    // declares its item array second. GetScriptingListStorage does not share that dependency, as
    // it looks the fields up by name.
    return fields.size() >= 2 ? fields[1] : nullptr;
}

ScriptingListStorage GetScriptingListStorage(ScriptingObjectPtr list)
{
    ScriptingListStorage storage;
    if (!list)
        return storage;
    ScriptingClass* klass = aotrun_object_get_class(list);
    ScriptingField* items = GetScriptingClassFieldByName(klass, "_items");
    ScriptingField* size = GetScriptingClassFieldByName(klass, "_size");
    ScriptingField* version = GetScriptingClassFieldByName(klass, "_version");
    // All three or none: storage is filled only after each field has been found, so a caller that
    // sees one pointer set can use the other two.
    if (!items || !size || !version)
        return storage;
    // Field offsets count from the start of the object, so they are added to its address as bytes:
    // a field at offset 24 lies at base + 24. The results point into the list itself and are good
    // only while it stays alive. items is the address of the reference, which lets a caller swap
    // in a larger array. Writing through these pointers bypasses the list's own methods, so the
    // caller must also change version for running enumerators to notice.
    char* base = reinterpret_cast<char*>(list);
    storage.items = reinterpret_cast<ScriptingArrayPtr*>(base + GetScriptingFieldOffset(items));
    storage.size = reinterpret_cast<int32_t*>(base + GetScriptingFieldOffset(size));
    storage.version = reinterpret_cast<int32_t*>(base + GetScriptingFieldOffset(version));
    return storage;
}

std::string FormatUnsupportedEnumTypeMessage(ScriptingField* field)
{
    // Of the three names only this one is a heap copy that has to be freed; the other two belong
    // to the runtime.
    char* typeName = aotrun_type_get_name(aotrun_field_get_type(field));
    const char* fieldName = aotrun_field_get_name(field);
    const char* className = aotrun_class_get_name(aotrun_field_get_parent(field));
    // A null passed for %s is undefined, so a missing name is printed as empty text.
    std::string message = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                       typeName ? typeName : "", fieldName ? fieldName : "",
                                       className ? className : "");
    // Freed only now, because the formatting above reads typeName; message holds its own copy of
    // the text.
    aotrun_free(typeName);
    return message;
}
