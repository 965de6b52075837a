#pragma once
// The handles through which engine code names the managed world. All of them
// are owned by the scripting runtime and live until the process ends: the
// engine stores them freely and never frees them.
//
// They sit in the object model so that every area can name them; engine code
// outside the scripting bridge (Runtime/Scripting) uses these names and the
// functions of the bridge's ScriptingRuntime.h, never the runtime's own
// headers.

#include <cstdint>

struct RtClass;
struct RtMethod;
struct RtField;
struct RtType;
struct RtImage;
struct RtDomain;
struct RtThread;
struct RtLivenessState;

namespace System
{
class Object;
class String;
class Array;
class Exception;
class Type;
} // namespace System

// A managed class, a field, a loaded assembly image, the domain, an attached
// thread: used as pointers (ScriptingClass*...), null meaning "none".
using ScriptingClass = RtClass;
using ScriptingField = RtField;
using ScriptingImage = RtImage;
using ScriptingDomain = RtDomain;
using ScriptingThread = RtThread;
using ScriptingLivenessState = RtLivenessState;
// A managed type (field, parameter or return type); used as ScriptingType*.
using ScriptingType = const RtType;

// A method handle, passed by value. The null method means "not found" and is
// what every failed search returns.
struct ScriptingMethod
{
    const RtMethod* method = nullptr;

    bool IsNull() const { return method == nullptr; }
    explicit operator bool() const { return method != nullptr; }
    bool operator==(const ScriptingMethod& other) const { return method == other.method; }
    bool operator!=(const ScriptingMethod& other) const { return method != other.method; }
};

// Managed objects. A wrapper of an engine object holds, after the object
// header, the instance ID (+16) and the cached native object pointer (+24).
using ScriptingObjectPtr = System::Object*;
using ScriptingStringPtr = System::String*;
using ScriptingArrayPtr = System::Array*;
using ScriptingExceptionPtr = System::Object*;

// A pinned strong GC handle; 0 means none.
using ScriptingGCHandle = uint32_t;

// Search flags of FindScriptingMethodWithFlags (a bit set).
enum ScriptingMethodSearchFlags : int
{
    kScriptingSearchInstanceOnly = 1,
    kScriptingSearchStaticOnly = 2,
    kScriptingSearchNoParameters = 4,
    kScriptingSearchThisClassOnly = 8,
};

class ScriptingManager;
class ScriptingArguments;
class ScriptingInvocationNoArgs;
class ScriptingInvocation;
struct ScriptingExceptionInfo;
