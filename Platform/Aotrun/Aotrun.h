#pragma once
// The Aotrun runtime's interface for the engine: start-up, metadata queries,
// objects, strings, arrays, GC handles, collection, threads, liveness,
// invocation and exceptions. Handles (classes, methods, fields, types,
// images) are owned by the runtime and live until the process ends.
//
// Thread: the main thread, or a thread attached with aotrun_thread_attach for
// the duration of the call. The runtime does its own locking.
// Null handles are accepted everywhere: queries answer null, 0 or false.
// No function here lets a managed exception escape, except
// aotrun_raise_exception, which unwinds to the managed caller.

#include "Platform/Aotrun/RtTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace System
{
class String;
class Array;
class Exception;
} // namespace System

using AotrunObject = System::Object;

// ---- start-up ----
// Starts the collector, registers the core library and every image added
// with aotrun_add_image, makes the root domain and attaches the calling
// thread, which becomes the runtime's main thread. Later calls return the
// existing domain.
RtDomain* aotrun_init(const char* rootDomainName);
bool aotrun_is_initialized();
void aotrun_set_unhandled_exception_policy(int policy);
int aotrun_get_unhandled_exception_policy();
void aotrun_set_commandline_arguments(int count, const char* const* arguments);
int aotrun_get_commandline_argument_count();
const char* aotrun_get_commandline_argument(int index);
void aotrun_set_config_dir(const char* directory);
void aotrun_set_data_dir(const char* directory);
const char* aotrun_get_config_dir();
const char* aotrun_get_data_dir();
// Adds an image (assembly) whose classes registerClasses registers (it calls
// each class's GetClass()). Runs at once when the runtime is up, else at
// aotrun_init. name is without ".dll".
using AotrunImageRegistration = void (*)();
void aotrun_add_image(const char* name, AotrunImageRegistration registerClasses);

// ---- domains, assemblies, images ----
RtDomain* aotrun_domain_get();
const char* aotrun_domain_get_name(RtDomain* domain);
// name with or without ".dll"; null when no such image was added.
RtAssembly* aotrun_domain_assembly_open(RtDomain* domain, const char* name);
RtImage* aotrun_assembly_get_image(RtAssembly* assembly);
RtImage* aotrun_get_corlib();
const char* aotrun_image_get_name(RtImage* image);
const char* aotrun_image_get_filename(RtImage* image);

// ---- internal calls ----
// Registration carries the function's C++ signature: Aotrun::AddInternalCall
// (InternalCall.h). A later registration of the same name replaces the
// earlier one.
// signature is "Namespace.Class::Method(ParamTypes)": looked up as given,
// then as the text before "("; null when neither is registered.
const void* aotrun_resolve_internal_call(const char* signature);

// ---- classes ----
RtClass* aotrun_class_from_name(RtImage* image, const char* nameSpace, const char* name);
const char* aotrun_class_get_name(RtClass* klass);
const char* aotrun_class_get_namespace(RtClass* klass);
RtClass* aotrun_class_get_parent(RtClass* klass);
RtImage* aotrun_class_get_image(RtClass* klass);
uint32_t aotrun_class_get_flags(RtClass* klass);
bool aotrun_class_is_valuetype(RtClass* klass);
bool aotrun_class_is_enum(RtClass* klass);
bool aotrun_class_is_generic(RtClass* klass);  // open generic definition
bool aotrun_class_is_inflated(RtClass* klass); // closed generic instance
bool aotrun_class_is_interface(RtClass* klass); // interface or generic parameter
int32_t aotrun_class_instance_size(RtClass* klass);
int32_t aotrun_class_value_size(RtClass* klass);
int32_t aotrun_array_element_size(RtClass* arrayClass);
// Arrays: the element type; enumerations: the underlying type; else null.
const RtType* aotrun_class_get_element_type(RtClass* klass);
RtClass* aotrun_class_get_element_class(RtClass* klass);
RtClass* aotrun_array_class_get(RtClass* elementClass, int rank);
const RtType* aotrun_class_get_type(RtClass* klass);
System::Type* aotrun_type_get_object(const RtType* type);
RtClass* aotrun_class_from_type(const RtType* type);
RtClass* aotrun_class_or_element_class_from_type(const RtType* type);
RtClass* aotrun_class_from_system_type(AotrunObject* typeObject);
bool aotrun_class_is_subclass_of(RtClass* klass, RtClass* base, bool checkInterfaces);
bool aotrun_class_has_attribute(RtClass* klass, RtClass* attributeClass);
const RtAttribute* aotrun_class_get_attribute(RtClass* klass, RtClass* attributeClass);
int aotrun_type_get_kind(const RtType* type);
bool aotrun_type_is_byref(const RtType* type);
// A malloc copy of the type's full name; free it with aotrun_free.
char* aotrun_type_get_name(const RtType* type);
void aotrun_free(void* memory);

// ---- methods ----
// Iterates the class's own methods: start with *iterator = null.
const RtMethod* aotrun_class_get_methods(RtClass* klass, void** iterator);
const char* aotrun_method_get_name(const RtMethod* method);
RtClass* aotrun_method_get_class(const RtMethod* method);
uint32_t aotrun_method_get_flags(const RtMethod* method);
int32_t aotrun_method_get_param_count(const RtMethod* method);
const RtType* aotrun_method_get_param_type(const RtMethod* method, int32_t index);
const RtType* aotrun_method_get_return_type(const RtMethod* method);
bool aotrun_method_is_instance(const RtMethod* method);
bool aotrun_method_is_generic(const RtMethod* method);
bool aotrun_method_is_inflated(const RtMethod* method);
bool aotrun_method_has_attribute(const RtMethod* method, RtClass* attributeClass);
// Search flags of aotrun_class_find_method and aotrun_class_collect_methods.
enum AotrunMethodSearch : int
{
    kAotrunSearchInstanceOnly = 1,
    kAotrunSearchStaticOnly = 2,
    kAotrunSearchNoParameters = 4,
    kAotrunSearchThisClassOnly = 8,
};
// The first method of klass (in registration order) named name, with
// argumentCount parameters (-1: any), that is no open generic definition and
// passes the flags; then the same in each base class unless flag 8 is set.
const RtMethod* aotrun_class_find_method(RtClass* klass, const char* name, int argumentCount, int flags);
// Appends every method passing the flags: the class's own first, then (unless
// flag 8) each base class's.
void aotrun_class_collect_methods(RtClass* klass, std::vector<const RtMethod*>& methods, int flags);
// "Namespace.Class:Method (ParamType,ParamType)".
std::string aotrun_method_get_full_name(const RtMethod* method);
// The override of a virtual, non-final method that object's class uses; for
// an interface method, the class's implementation (null when the class does
// not implement it); any other method unchanged.
const RtMethod* aotrun_object_get_virtual_method(AotrunObject* object, const RtMethod* method);

// ---- fields ----
RtField* aotrun_class_get_fields(RtClass* klass, void** iterator);
// Searches the class, then its bases.
RtField* aotrun_class_get_field_from_name(RtClass* klass, const char* name);
const char* aotrun_field_get_name(RtField* field);
const RtType* aotrun_field_get_type(RtField* field);
RtClass* aotrun_field_get_parent(RtField* field);
int32_t aotrun_field_get_offset(RtField* field);
uint32_t aotrun_field_get_flags(RtField* field);
bool aotrun_field_has_attribute(RtField* field, RtClass* attributeClass);
const RtAttribute* aotrun_field_get_attribute(RtField* field, RtClass* attributeClass);
// Static fields: their storage (after running the class's static
// constructor; null when it threw or the field is not static).
void* aotrun_field_static_address(RtField* field);

// ---- objects ----
// No constructor runs. Null (exception stored when exception is not null)
// when class initialisation throws or the class cannot be instantiated.
AotrunObject* aotrun_object_new(RtClass* klass, AotrunObject** exception);
RtClass* aotrun_object_get_class(AotrunObject* object);
// Runs the parameterless constructors; a thrown exception goes to the slot.
void aotrun_runtime_object_init(AotrunObject* object, AotrunObject** exception);
AotrunObject* aotrun_value_box(RtClass* klass, const void* value);
// The value inside a box; null for null or a non-value object.
void* aotrun_object_unbox(AotrunObject* box);
int32_t aotrun_object_get_instance_id(AotrunObject* wrapper); // 0 for null
void* aotrun_object_get_cached_ptr(AotrunObject* wrapper);    // null for null
void aotrun_object_set_instance_id(AotrunObject* wrapper, int32_t instanceID);
void aotrun_object_set_cached_ptr(AotrunObject* wrapper, void* nativeObject);

// ---- strings ----
System::String* aotrun_string_new(const char* utf8);
System::String* aotrun_string_new_len(const char* utf8, size_t byteCount);
System::String* aotrun_string_new_utf16(const char16_t* units, int32_t count);
int32_t aotrun_string_length(System::String* text);
const char16_t* aotrun_string_chars(System::String* text);
// Lenient UTF-8; "" for null.
std::string aotrun_string_to_utf8(System::String* text);

// ---- arrays ----
// Zero-filled; null (nothing raised) for a null class or when memory runs out.
System::Array* aotrun_array_new(RtClass* elementClass, uintptr_t length);
uintptr_t aotrun_array_length(System::Array* array); // 0 for null
void* aotrun_array_addr(System::Array* array, size_t elementSize, uintptr_t index);

// ---- GC handles ----
// 0 means none. Pinned and normal handles keep the target alive at the same
// address; weak handles answer null once the target was collected. A freed
// handle's value answers null even after its slot was reused.
uint32_t aotrun_gchandle_new(AotrunObject* object, bool pinned);
uint32_t aotrun_gchandle_new_weak(AotrunObject* object);
AotrunObject* aotrun_gchandle_get_target(uint32_t handle);
void aotrun_gchandle_free(uint32_t handle);

// ---- collection ----
// How the collector collects, chosen before the runtime starts (later calls
// are ignored): stop-the-world full collections, the player's default, or
// bdwgc's incremental, generational mode (short pauses spread over many
// allocations, with a full collection now and then). See
// Benchmarks/results.txt for the pauses of each.
enum AotrunCollectorMode : int
{
    kAotrunCollectorStopTheWorld = 0,
    kAotrunCollectorIncremental = 1,
};
void aotrun_set_collector_mode(AotrunCollectorMode mode);
AotrunCollectorMode aotrun_get_collector_mode();
void aotrun_gc_collect();
// Runs pending finalisers. Main thread only (elsewhere it does nothing);
// returns how many ran.
int aotrun_gc_run_finalizers();
int aotrun_gc_pending_finalizers();
size_t aotrun_gc_heap_size();

// ---- threads ----
// Registers the calling thread with the collector. Attaching an attached
// thread returns its handle.
RtThread* aotrun_thread_attach(RtDomain* domain);
// Must run on the thread itself; other threads' handles are refused.
void aotrun_thread_detach(RtThread* thread);
RtThread* aotrun_thread_current(); // null when not attached
bool aotrun_thread_is_main();

// ---- liveness ----
// Reports, in batches of at most 64, every managed object of filterClass
// (or a subclass) reachable from the roots given; each object once per walk.
// The collector is paused between begin and end.
using AotrunLivenessCallback = void (*)(AotrunObject** objects, int count, void* userData);
RtLivenessState* aotrun_liveness_begin(RtClass* filterClass, int capacity, AotrunLivenessCallback callback,
                                       void* userData);
void aotrun_liveness_from_root(AotrunObject* root, RtLivenessState* state);
void aotrun_liveness_from_statics(RtLivenessState* state);
void aotrun_liveness_end(RtLivenessState* state);

// ---- invocation and exceptions ----
// Calls method on target (ignored for static methods) with one pointer per
// parameter (the value's address, or the object itself for references).
// A managed exception is caught and stored in *exception; with a null slot
// it goes to the unhandled-exception notification. Value results are boxed.
AotrunObject* aotrun_runtime_invoke(const RtMethod* method, AotrunObject* target, void** params,
                                    AotrunObject** exception);
// The engine's passes calling a message (an instance method without
// parameters) on target: aotrun_runtime_invoke without arguments when the
// calling thread is attached and the method takes none, and true; else
// false without calling, for the caller's checked call to report why.
bool aotrun_runtime_invoke_message(const RtMethod* method, AotrunObject* target, AotrunObject** exception);
// A new exception of nameSpace.name in image (null: the core library) with
// message; a missing class gives a System.Exception with the message.
System::Exception* aotrun_exception_from_name_msg(RtImage* image, const char* nameSpace, const char* name,
                                                  const char* message);
// Unwinds to the managed caller of the current internal call.
[[noreturn]] void aotrun_raise_exception(System::Exception* exception);
// Runs the domain's unhandled-exception handlers (native hooks, then
// static managed handlers taking the exception object). Never raises.
void aotrun_unhandled_exception(AotrunObject* exception);
using AotrunUnhandledHook = void (*)(AotrunObject* exception, void* userData);
void aotrun_install_unhandled_exception_hook(AotrunUnhandledHook hook, void* userData);
void aotrun_add_unhandled_exception_handler(const RtMethod* staticHandler);
// The calling thread's script stack, innermost first, one "  at ..." line each.
std::string aotrun_get_stack_trace();
// One frame of the calling thread's script stack: the invoked method, or for
// a frame marked by hand (KELTO_SCRIPT_FRAME) only its class and method names.
struct AotrunStackFrame
{
    const RtMethod* method;  // null for a frame marked by hand
    const char* className;   // "Namespace.Class" of a frame marked by hand
    const char* methodName;  // of a frame marked by hand
};
// The calling thread's script frames, innermost first.
std::vector<AotrunStackFrame> aotrun_get_stack_frames();
