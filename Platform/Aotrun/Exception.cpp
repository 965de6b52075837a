// Managed exceptions: the class family, raising, script frames and stack
// traces, and the unhandled-exception notification.
#include "Platform/Aotrun/Exception.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Coroutine.h"
#include "Platform/Aotrun/ManagedException.h"
#include "Platform/Aotrun/String.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <atomic>
#include <cxxabi.h>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

namespace Aotrun
{
// Raises, describes and reports managed exceptions that travel as C++ exceptions. Raise stores a
// raw capture of the native stack and of the script frame chain in the exception on its first
// raise, then throws a ManagedException that keeps the object alive through a handle. The capture
// becomes text only when get_StackTrace is first called. ScriptFrame objects push and pop records
// on this per-thread chain, innermost first, and both captures and live traces walk it.
// TranslateCaughtException goes the other way, from a caught C++ exception to a managed one, and
// ReportUnhandled logs or passes on what no one caught.
constinit thread_local FrameRecord* t_TopFrame = nullptr;

namespace
{
struct DefaultMessage
{
    // A getter instead of a class pointer, so building the table touches no class; the getter runs
    // when a message is looked up.
    RtClass* (*klass)();
    const char* text;
};

// The order of entries does not matter: the lookup tries the whole table for one class before it
// moves on to the parent, so a class's own entry wins over its base's wherever it stands.
const DefaultMessage kDefaultMessages[] = {
    {&System::NullReferenceException::GetClass, "Object reference not set to an instance of an object"},
    {&System::IndexOutOfRangeException::GetClass, "Array index is out of range."},
    {&System::InvalidCastException::GetClass, "Cannot cast from source type to destination type."},
    {&System::ArgumentNullException::GetClass, "Argument cannot be null."},
    {&System::ArgumentOutOfRangeException::GetClass, "Argument is out of range."},
    {&System::ArgumentException::GetClass, "Value does not fall within the expected range."},
    {&System::DivideByZeroException::GetClass, "Division by zero"},
    {&System::OverflowException::GetClass, "Number overflow."},
    {&System::ArithmeticException::GetClass, "Overflow or underflow in the arithmetic operation."},
    {&System::FormatException::GetClass, "Invalid format."},
    {&System::ObjectDisposedException::GetClass, "The object was used after being disposed."},
    {&System::InvalidOperationException::GetClass, "Operation is not valid due to the current state of the object"},
    {&System::NotSupportedException::GetClass, "Operation is not supported."},
    {&System::NotImplementedException::GetClass, "The requested feature is not implemented."},
    {&System::OutOfMemoryException::GetClass, "Out of memory."},
    {&System::MissingMethodException::GetClass, "Cannot find the requested method."},
    {&System::MissingFieldException::GetClass, "Cannot find requested field."},
    {&System::MissingMemberException::GetClass, "Cannot find the requested class member."},
    {&System::ArrayTypeMismatchException::GetClass, "Source array type cannot be assigned to destination array type."},
    {&System::Collections::Generic::KeyNotFoundException::GetClass, "The given key was not present in the dictionary."},
    {&System::Security::SecurityException::GetClass, "A security error has been detected."},
};

// The nearest class up the parent chain that has an entry gives the text. A class derived from
// ArgumentException without an entry gets "Value does not fall within the expected range.";
// TargetException goes through ApplicationException and Exception, finds nothing and gets the last
// line's text with its own full name. klass must not be null, since that line reads it.
std::string DefaultMessageOf(const RtClass* klass)
{
    for (const RtClass* current = klass; current; current = current->parent)
        for (const DefaultMessage& entry : kDefaultMessages)
            if (entry.klass() == current)
                return entry.text;
    return FormatString("Exception of type '%s' was thrown.", klass->fullName.c_str());
}

struct UnhandledHandlers
{
    // Guards both lists. It is not recursive, so no handler may be called while it is held.
    std::mutex mutex;
    std::vector<std::pair<AotrunUnhandledHook, void*>> hooks;
    std::vector<const RtMethod*> methods;
};

// The object is created on first use and never deleted, so it can still be used by threads or
// static destructors that run late in process exit.
UnhandledHandlers& Handlers()
{
    static UnhandledHandlers* s_Handlers = new UnhandledHandlers;
    return *s_Handlers;
}

std::string FormatRaiseStack(const std::vector<ManagedFrame>& frames, const FrameRecord* records);
} // namespace

// What a raise saw, in collected memory (AllocateScannedBlock): the native
// stack's return addresses and a copy of the script frames' records, chained
// through parent as on the stack, names copied too.
struct RaiseCapture
{
    FrameRecord* records;
    uint32_t pcCount;
    // Only the first pcCount entries are filled. The array has a fixed size so that the addresses
    // share one block with the header.
    uintptr_t pcs[kMaxNativeFrames];
};

namespace
{
// Set while a raise records itself: a raise inside (out of memory) records
// nothing.
constinit thread_local bool t_Recording = false;

// The names of a frame marked by hand belong to whoever made the frame and may be gone when the
// trace is read, hence the copy. Null stays null and is later printed as "?". The length counts
// the terminator: "Foo" takes 4 bytes.
const char* CopyName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(AllocateScannedBlock(length));
    std::memcpy(copy, name, length);
    return copy;
}

// The records on the chain live inside ScriptFrame objects on the stack, which the coming unwind
// destroys, so they are copied now. The chain is walked twice, once to size the array and once to
// fill it. pcCount must not exceed kMaxNativeFrames.
RaiseCapture* CaptureRaise(const uintptr_t* pcs, size_t pcCount, const FrameRecord* top)
{
    auto* capture = static_cast<RaiseCapture*>(AllocateScannedBlock(sizeof(RaiseCapture)));
    capture->pcCount = static_cast<uint32_t>(pcCount);
    std::memcpy(capture->pcs, pcs, pcCount * sizeof(uintptr_t));
    size_t count = 0;
    for (const FrameRecord* record = top; record; record = record->parent)
        ++count;
    if (count > 0)
    {
        auto* records = static_cast<FrameRecord*>(AllocateScannedBlock(count * sizeof(FrameRecord)));
        size_t i = 0;
        // Parents point into the new array, never back to the stack. With three records, entry 0
        // points to entry 1, entry 1 to entry 2, and entry 2 gets null because 2 + 1 is not below
        // the count of 3.
        for (const FrameRecord* record = top; record; record = record->parent, ++i)
            records[i] = FrameRecord{record->method, CopyName(record->className), CopyName(record->methodName),
                                     i + 1 < count ? &records[i + 1] : nullptr};
        capture->records = records;
    }
    return capture;
}

std::mutex& TraceMutex()
{
    // One lock serves all exceptions; it is held just long enough to store a finished trace.
    static std::mutex* s_Mutex = new std::mutex;
    return *s_Mutex;
}

// Makes the exception's stack trace of what its first raise saw, once.
void WriteRaiseStack(System::Exception* exception)
{
    std::atomic_ref<void*> pending(exception->m_RaiseCapture);
    // Acquire pairs with the release stores in Raise and at the end of this function: a non-null
    // pointer comes with the capture's contents, and a null left by another writer comes with its
    // m_StackTrace.
    auto* capture = static_cast<RaiseCapture*>(pending.load(std::memory_order_acquire));
    // Null means that nothing was captured or that the trace is already made; m_StackTrace is
    // right as it stands in both cases.
    if (capture == nullptr)
        return;
    System::String* trace = nullptr;
    // Making the text allocates and can raise. The trace then stays null and the capture is still
    // dropped below, so a reader gets no trace rather than a second exception.
    try
    {
        // Where it was raised, as the native stack tells it; the frames the
        // runtime invoked when the program has no symbols to say more.
        trace = System::String::New(
            FormatRaiseStack(ManagedFramesAt(capture->pcs, capture->pcCount), capture->records));
    }
    catch (const ManagedException&)
    {
    }
    // Whoever comes first stores; nothing is called under the lock.
    std::lock_guard<std::mutex> lock(TraceMutex());
    // Two threads may format the same capture at once. The one that gets here second finds the
    // pointer changed and drops its own text. Relaxed order is enough because the mutex orders the
    // two writers.
    if (pending.load(std::memory_order_relaxed) != capture)
        return;
    if (exception->m_StackTrace == nullptr)
        exception->m_StackTrace = trace;
    // This must come after the store to m_StackTrace, as a reader that sees null does not take the
    // lock. It also lets go of the capture, so its memory can be collected.
    pending.store(nullptr, std::memory_order_release);
}

// Zero names no object, so HandleTarget gives null until the shared exception exists. The handle
// is never freed, which keeps that object alive for good.
uint32_t s_OutOfMemoryHandle = 0;
std::once_flag s_OutOfMemoryOnce;

// Runs the class's factory but no constructor. A null message leaves m_Message unset, and
// get_Message then works out the default text on each read. klass must have a factory, and running
// out of memory can raise from here; NewException takes care of both.
Aotrun::Ref<System::Exception> MakeException(RtClass* klass, const char* message)
{
    auto exception = static_cast<System::Exception*>(klass->factory(klass));
    if (message)
        exception->m_Message = System::String::New(message);
    return exception;
}
} // namespace

// Every caller gets the same object, so its stack trace is that of the first raise that recorded
// one, not of the latest.
System::Exception* SharedOutOfMemoryException()
{
    std::call_once(s_OutOfMemoryOnce, [] {
        // An exception that left the lambda would reach the caller and leave the once flag unset.
        // Swallowed here, it leaves the handle at 0 and the function returns null.
        try
        {
            s_OutOfMemoryHandle = NewStrongHandle(MakeException(System::OutOfMemoryException::GetClass(), nullptr));
        }
        catch (...)
        {
        }
    });
    return static_cast<System::Exception*>(HandleTarget(s_OutOfMemoryHandle));
}

System::Exception* NewException(RtClass* klass, const char* message)
{
    // The null test comes first because the others read klass. A class that is no exception, or
    // cannot be created, is replaced by System.Exception with the same message.
    if (klass == nullptr || klass->factory == nullptr || !IsSubclassOf(klass, System::Exception::GetClass()))
        klass = System::Exception::GetClass();
    try
    {
        return MakeException(klass, message);
    }
    catch (const ManagedException&)
    {
        // The result may therefore be of another class than asked for; callers that set fields of
        // a derived class must check the type first.
        return SharedOutOfMemoryException();
    }
}

// An object that is no System.Exception yields its class name alone, and null yields "(null)".
std::string DescribeException(System::Object* exception)
{
    if (exception == nullptr)
        return "(null)";
    std::string text = exception->GetRtClass()->fullName;
    if (IsInstanceOf(exception, System::Exception::GetClass()))
    {
        // get_Message is virtual and allocates, so it can raise. The text then stops at the class
        // name, which keeps this usable while reporting another failure.
        try
        {
            System::String* message = static_cast<System::Exception*>(exception)->get_Message();
            if (message && message->Length() > 0)
                text += ": " + message->ToUtf8();
        }
        catch (const ManagedException&)
        {
        }
    }
    return text;
}

// Cancellation's forced unwind carries no object, so its handler binds a
// reference to null: the sanitizer's null check is off here for that.
__attribute__((no_sanitize("null"))) System::Exception* TranslateCaughtException()
{
    try
    {
        // Rethrows the exception being handled in order to sort it by type, so this works only
        // when called from inside a catch handler; anywhere else a bare throw ends the process.
        throw;
    }
    catch (const ManagedException& raised)
    {
        // The pointer carries no handle of its own; the one inside raised is freed when the
        // caller's handler is done with the C++ exception.
        return raised.Get();
    }
    catch (abi::__forced_unwind&)
    {
        // This handler must stay ahead of catch (...), which would take the unwind as well.
        throw; // thread cancellation must go on unwinding
    }
    catch (const std::bad_alloc&)
    {
        // Stands before std::exception, from which std::bad_alloc derives, so that running out of
        // memory does not lead to making a new exception object.
        return SharedOutOfMemoryException();
    }
    catch (const std::exception& error)
    {
        return NewException(System::Exception::GetClass(), error.what());
    }
    catch (...)
    {
        return NewException(System::Exception::GetClass(), "Unknown native exception");
    }
}

// The thrown object holds a handle because handle slots lie in memory the collector scans; this
// keeps the managed exception alive while the stack unwinds. A null exception gives handle 0,
// which Get and the destructor accept.
ManagedException::ManagedException(System::Exception* exception) : m_Handle(NewStrongHandle(exception)) {}
// Each copy takes its own handle. A shared one would be freed by the first destructor and leave
// the other copy with no target.
ManagedException::ManagedException(const ManagedException& other) : m_Handle(NewStrongHandle(other.Get())) {}
ManagedException::~ManagedException() { FreeHandle(m_Handle); }

System::Exception* ManagedException::Get() const
{
    return static_cast<System::Exception*>(HandleTarget(m_Handle));
}

// The Raise helpers below all end here, and it never returns. Raising null becomes a
// NullReferenceException.
void Raise(System::Exception* exception)
{
    if (exception == nullptr)
        exception = NewException(System::NullReferenceException::GetClass(), nullptr);
    std::atomic_ref<void*> pending(exception->m_RaiseCapture);
    // Only the first raise records. An exception caught and raised again still has its capture or
    // its finished trace, so the trace keeps pointing to where it began.
    if (exception->m_StackTrace == nullptr && pending.load(std::memory_order_acquire) == nullptr && !t_Recording)
    {
        // Only the return addresses and the script frames now: the look-ups
        // that name them wait until the trace is read (WriteRaiseStack).
        uintptr_t pcs[kMaxNativeFrames];
        const size_t pcCount = CaptureNativeStack(pcs, kMaxNativeFrames);
        t_Recording = true;
        // A capture that fails for lack of memory leaves the exception without a trace, but it is
        // still thrown below.
        try
        {
            pending.store(CaptureRaise(pcs, pcCount, t_TopFrame), std::memory_order_release);
        }
        catch (const ManagedException&)
        {
        }
        // Reached after the catch as well. If the flag stayed set, this thread would record no
        // further stack traces.
        t_Recording = false;
    }
    throw ManagedException(exception);
}

void RaiseNullReference(const char* message)
{
    Raise(NewException(System::NullReferenceException::GetClass(), message));
}

void RaiseIndexOutOfRange()
{
    Raise(NewException(System::IndexOutOfRangeException::GetClass(), nullptr));
}

void RaiseInvalidCast(const RtClass* from, const RtClass* to)
{
    Raise(NewException(System::InvalidCastException::GetClass(),
                       FormatString("Unable to cast object of type '%s' to type '%s'.", ClassFullName(from),
                                    ClassFullName(to))
                           .c_str()));
}

void RaiseOutOfMemory()
{
    // When this is raised while a capture is being made, t_Recording is already set, so Raise does
    // not start a second capture.
    Raise(SharedOutOfMemoryException());
}

void RaiseArgument(const char* message, const char* parameterName)
{
    System::Exception* exception = NewException(System::ArgumentException::GetClass(), message);
    // The check is needed because NewException may have returned the shared OutOfMemoryException,
    // which has no m_ParamName to write to.
    if (parameterName && IsInstanceOf(exception, System::ArgumentException::GetClass()))
        static_cast<System::ArgumentException*>(exception)->m_ParamName = System::String::New(parameterName);
    Raise(exception);
}

void RaiseArgumentNull(const char* parameterName)
{
    // With no message given, the class default is shown: for "key" the text reads "Argument cannot
    // be null.", then "Parameter name: key" on the next line.
    System::Exception* exception = NewException(System::ArgumentNullException::GetClass(), nullptr);
    if (parameterName && IsInstanceOf(exception, System::ArgumentException::GetClass()))
        static_cast<System::ArgumentException*>(exception)->m_ParamName = System::String::New(parameterName);
    Raise(exception);
}

// The name comes first here and the message second, the reverse of RaiseArgument. Both are plain C
// strings, so swapped arguments still compile.
void RaiseArgumentOutOfRange(const char* parameterName, const char* message)
{
    System::Exception* exception = NewException(System::ArgumentOutOfRangeException::GetClass(), message);
    if (parameterName && IsInstanceOf(exception, System::ArgumentException::GetClass()))
        static_cast<System::ArgumentException*>(exception)->m_ParamName = System::String::New(parameterName);
    Raise(exception);
}

// As in the other helpers that take a message, null selects the class's default text.
void RaiseInvalidOperation(const char* message)
{
    Raise(NewException(System::InvalidOperationException::GetClass(), message));
}

void RaiseNotSupported(const char* message)
{
    Raise(NewException(System::NotSupportedException::GetClass(), message));
}

void RaiseOverflow(const char* message)
{
    Raise(NewException(System::OverflowException::GetClass(), message));
}

void RaiseFormat(const char* message)
{
    Raise(NewException(System::FormatException::GetClass(), message));
}

void RaiseMissingMethod(const char* message)
{
    Raise(NewException(System::MissingMethodException::GetClass(), message));
}

void RaiseDivideByZero()
{
    Raise(NewException(System::DivideByZeroException::GetClass(), nullptr));
}

// Gives text such as "Game.Player:Hit (System.Int32,System.Single&)", where & marks a parameter
// passed by reference. FormatFrameRecord relies on the colon between class and method.
std::string FormatMethod(const RtMethod* method)
{
    if (method == nullptr)
        return "(unknown)";
    std::string text = method->klass->fullName + ":" + method->name + " (";
    for (size_t i = 0; i < method->parameters.size(); ++i)
    {
        if (i)
            text += ",";
        text += method->parameters[i]->klass->fullName;
        if (method->parameters[i]->byRef)
            text += "&";
    }
    return text + ")";
}

namespace
{
std::string FormatFrameRecord(const FrameRecord* frame)
{
    std::string text = "  at ";
    if (frame->method)
    {
        std::string name = FormatMethod(frame->method);
        // The first colon is the one FormatMethod put after the class name; turning it into a dot
        // gives "  at Game.Player.Hit (System.Int32)". The offset and file that follow are fixed
        // text, since a record holds neither.
        const size_t colon = name.find(':');
        if (colon != std::string::npos)
            name[colon] = '.';
        text += name;
    }
    else
        text += FormatString("%s.%s ()", frame->className ? frame->className : "?",
                             frame->methodName ? frame->methodName : "?");
    return text + " [0x00000] in <filename unknown>:0";
}

// The native frames, then the script frames they do not show: frames marked
// by hand, and invoked methods whose code has no symbols. A generator's
// MoveNext is plumbing: its body's frame names the generator method.
std::string FormatRaiseStack(const std::vector<ManagedFrame>& frames, const FrameRecord* records)
{
    // Without named native frames the records are all there is, so each is listed, generator
    // MoveNext frames included.
    if (frames.empty())
        return FormatStackTrace(records);
    std::string text = FormatManagedFrames(frames);
    for (const FrameRecord* record = records; record; record = record->parent)
    {
        // Matching is by method pointer, so one native frame hides all records of a recursive
        // method. Frames marked by hand have no method, never match and are always added. The
        // added lines follow the native ones and are not merged in call order.
        const bool shown = record->method && std::any_of(frames.begin(), frames.end(), [&](const ManagedFrame& frame) {
                               return frame.method == record->method;
                           });
        if (shown || (record->method && record->method->klass == Generator::GetClass()))
            continue;
        text += "\n" + FormatFrameRecord(record);
    }
    return text;
}
} // namespace

// Lines run from the innermost frame outwards with no newline at the end. A null frame gives an
// empty string.
std::string FormatStackTrace(const FrameRecord* frame)
{
    std::string text;
    for (; frame; frame = frame->parent)
    {
        if (!text.empty())
            text += "\n";
        text += FormatFrameRecord(frame);
    }
    return text;
}

// The record is built in raw storage inside ScriptFrame. It holds four pointers, 32 bytes on a
// 64-bit target; one more field stops the build here.
static_assert(sizeof(FrameRecord) <= sizeof(const void*[4]), "ScriptFrame holds a frame record");

ScriptFrame::ScriptFrame(const RtMethod* method)
{
    // Built in place, so entering a frame allocates nothing. The chain points into this very
    // object, which must stay where it is until its destructor runs.
    auto record = new (m_Record) FrameRecord{method, nullptr, nullptr, t_TopFrame};
    t_TopFrame = record;
}

// For code without an RtMethod. Only the pointers are kept, so both names must outlive the frame.
ScriptFrame::ScriptFrame(const char* className, const char* methodName)
{
    auto record = new (m_Record) FrameRecord{nullptr, className, methodName, t_TopFrame};
    t_TopFrame = record;
}

ScriptFrame::~ScriptFrame()
{
    // Correct only if frames end in the reverse order of their creation and on the same thread, as
    // scoped locals do. Unwinding runs this too, so a handler that catches finds the chain as it
    // was at its own level.
    t_TopFrame = reinterpret_cast<FrameRecord*>(m_Record)->parent;
}

void ReportUnhandled(System::Object* exception, const char* where)
{
    // Decided under the lock and used after it is released, because aotrun_unhandled_exception
    // takes the same mutex.
    bool handled;
    {
        UnhandledHandlers& handlers = Handlers();
        std::lock_guard<std::mutex> lock(handlers.mutex);
        handled = !handlers.hooks.empty() || !handlers.methods.empty();
    }
    // The log is the fallback for when no one is registered; otherwise reporting is left to the
    // handlers.
    if (!handled)
    {
        std::string trace;
        if (exception && IsInstanceOf(exception, System::Exception::GetClass()))
            if (System::String* stack = static_cast<System::Exception*>(exception)->get_StackTrace())
                trace = "\n" + stack->ToUtf8();
        ErrorString(FormatString("Aotrun: unhandled exception in %s: %s%s", where, DescribeException(exception).c_str(),
                                 trace.c_str()));
    }
    aotrun_unhandled_exception(exception);
}
} // namespace Aotrun

namespace System
{
// Sets fields only; a null message is allowed and makes get_Message use the default.
void Exception::ctor(Aotrun::Ref<String> message)
{
    m_Message = message;
}

void Exception::ctor(Aotrun::Ref<String> message, Aotrun::Ref<Exception> innerException)
{
    m_Message = message;
    m_InnerException = innerException;
}

Aotrun::Ref<String> Exception::get_Message()
{
    if (m_Message)
        return m_Message;
    // Made anew on each call and not stored. m_RtClass is the object's actual class, so a derived
    // class gets its own text or its nearest base's.
    return String::New(Aotrun::DefaultMessageOf(m_RtClass));
}

Aotrun::Ref<String> Exception::get_StackTrace()
{
    // Must run before the field is read. For an exception not yet raised it does nothing, the
    // result is null, and a later raise can still record.
    Aotrun::WriteRaiseStack(this);
    return m_StackTrace;
}

Aotrun::Ref<String> Exception::ToString()
{
    std::string text = Aotrun::DescribeException(this);
    const Aotrun::Ref<String> trace = get_StackTrace();
    if (trace && trace->Length() > 0)
        text += "\n" + trace->ToUtf8();
    return String::New(text);
}

Aotrun::Ref<String> ArgumentException::get_Message()
{
    // The qualified call bypasses the override; a virtual call would come straight back here
    // without end.
    String* message = Exception::get_Message();
    // An empty name counts as none.
    if (m_ParamName == nullptr || m_ParamName->Length() == 0)
        return message;
    return String::New(message->ToUtf8() + "\nParameter name: " + m_ParamName->ToUtf8());
}
} // namespace System

using namespace System;

KELTO_REGISTER_CLASS(System::Exception, "mscorlib", "System", "Exception")
{
    c.Serializable();
    KELTO_LIBRARY_METHOD(ToString);
}

KELTO_REGISTER_CLASS(System::ArgumentException, "mscorlib", "System", "ArgumentException")
{
    c.Serializable();
    KELTO_LIBRARY_METHOD(get_Message);
}

// For classes that register no members of their own; one that exposes a method needs the long form
// used above.
#define KELTO_REGISTER_EXCEPTION(Type, nameSpace, name)                                  \
    KELTO_REGISTER_CLASS(Type, "mscorlib", nameSpace, name)                            \
    {                                                                                  \
        c.Serializable();                                                              \
    }

KELTO_REGISTER_EXCEPTION(System::SystemException, "System", "SystemException")
KELTO_REGISTER_EXCEPTION(System::ArgumentNullException, "System", "ArgumentNullException")
KELTO_REGISTER_EXCEPTION(System::ArgumentOutOfRangeException, "System", "ArgumentOutOfRangeException")
KELTO_REGISTER_EXCEPTION(System::ArithmeticException, "System", "ArithmeticException")
KELTO_REGISTER_EXCEPTION(System::DivideByZeroException, "System", "DivideByZeroException")
KELTO_REGISTER_EXCEPTION(System::OverflowException, "System", "OverflowException")
KELTO_REGISTER_EXCEPTION(System::FormatException, "System", "FormatException")
KELTO_REGISTER_EXCEPTION(System::IndexOutOfRangeException, "System", "IndexOutOfRangeException")
KELTO_REGISTER_EXCEPTION(System::InvalidCastException, "System", "InvalidCastException")
KELTO_REGISTER_EXCEPTION(System::InvalidOperationException, "System", "InvalidOperationException")
KELTO_REGISTER_EXCEPTION(System::ObjectDisposedException, "System", "ObjectDisposedException")
KELTO_REGISTER_EXCEPTION(System::NotSupportedException, "System", "NotSupportedException")
KELTO_REGISTER_EXCEPTION(System::NotImplementedException, "System", "NotImplementedException")
KELTO_REGISTER_EXCEPTION(System::NullReferenceException, "System", "NullReferenceException")
KELTO_REGISTER_EXCEPTION(System::OutOfMemoryException, "System", "OutOfMemoryException")
KELTO_REGISTER_EXCEPTION(System::ArrayTypeMismatchException, "System", "ArrayTypeMismatchException")
KELTO_REGISTER_EXCEPTION(System::MemberAccessException, "System", "MemberAccessException")
KELTO_REGISTER_EXCEPTION(System::MissingMemberException, "System", "MissingMemberException")
KELTO_REGISTER_EXCEPTION(System::MissingMethodException, "System", "MissingMethodException")
KELTO_REGISTER_EXCEPTION(System::MissingFieldException, "System", "MissingFieldException")
KELTO_REGISTER_EXCEPTION(System::TypeInitializationException, "System", "TypeInitializationException")
KELTO_REGISTER_EXCEPTION(System::Collections::Generic::KeyNotFoundException, "System.Collections.Generic",
                         "KeyNotFoundException")
KELTO_REGISTER_EXCEPTION(System::Security::SecurityException, "System.Security", "SecurityException")
KELTO_REGISTER_EXCEPTION(System::ApplicationException, "System", "ApplicationException")
KELTO_REGISTER_EXCEPTION(System::Reflection::TargetException, "System.Reflection", "TargetException")
KELTO_REGISTER_EXCEPTION(System::Reflection::AmbiguousMatchException, "System.Reflection", "AmbiguousMatchException")

void aotrun_install_unhandled_exception_hook(AotrunUnhandledHook hook, void* userData)
{
    Aotrun::UnhandledHandlers& handlers = Aotrun::Handlers();
    std::lock_guard<std::mutex> lock(handlers.mutex);
    // Removal goes by user data alone: if hooks A and B were both installed with the same pointer,
    // one call removes both. A match is not required.
    if (hook == nullptr)
    {
        // Null removes every hook with this user data.
        std::erase_if(handlers.hooks, [&](const auto& entry) { return entry.second == userData; });
        return;
    }
    // Duplicates are kept, so a hook installed twice is called twice for each exception.
    handlers.hooks.emplace_back(hook, userData);
}

void aotrun_add_unhandled_exception_handler(const RtMethod* staticHandler)
{
    // The handler is later invoked with no instance and exactly one argument, the exception, so
    // any other shape is logged and not stored.
    if (staticHandler == nullptr || !staticHandler->IsStatic() || staticHandler->ParameterCount() != 1)
    {
        ErrorString("Aotrun: an unhandled-exception handler is a static method with one parameter");
        return;
    }
    Aotrun::UnhandledHandlers& handlers = Aotrun::Handlers();
    std::lock_guard<std::mutex> lock(handlers.mutex);
    handlers.methods.push_back(staticHandler);
}

void aotrun_unhandled_exception(AotrunObject* exception)
{
    Aotrun::UnhandledHandlers& handlers = Aotrun::Handlers();
    std::vector<std::pair<AotrunUnhandledHook, void*>> hooks;
    std::vector<const RtMethod*> methods;
    {
        // The lists are copied so that handlers run without the lock and may add or remove
        // handlers themselves. Such changes take effect from the next exception on.
        std::lock_guard<std::mutex> lock(handlers.mutex);
        hooks = handlers.hooks;
        methods = handlers.methods;
    }
    // Native hooks run first, then managed methods, each group in the order of registration.
    for (const auto& [hook, userData] : hooks)
        hook(exception, userData);
    for (const RtMethod* method : methods)
    {
        void* args[1] = {exception};
        // Receives what the handler throws and is not read afterwards, so the remaining methods
        // still get their turn.
        AotrunObject* nested = nullptr;
        // A handler that throws is not handed to the handlers again.
        aotrun_runtime_invoke(method, nullptr, args, &nested);
    }
}

// Lists the calling thread's script frames, innermost first; native frames are not included.
std::vector<AotrunStackFrame> aotrun_get_stack_frames()
{
    std::vector<AotrunStackFrame> frames;
    for (const Aotrun::FrameRecord* frame = Aotrun::t_TopFrame; frame; frame = frame->parent)
        frames.push_back({frame->method, frame->className, frame->methodName});
    return frames;
}

// Unlike an exception's trace, this shows script frames alone and leaves generator MoveNext frames
// in.
std::string aotrun_get_stack_trace()
{
    return Aotrun::FormatStackTrace(Aotrun::t_TopFrame);
}

void aotrun_raise_exception(System::Exception* exception)
{
    Aotrun::Raise(exception);
}
