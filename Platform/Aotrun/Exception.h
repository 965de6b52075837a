#pragma once
// System.Exception and the exception classes the runtime and the engine
// raise. Raise one with Aotrun::Raise<E>("message") (Managed.h) or the
// Raise* helpers of Runtime.h; a raise unwinds to the nearest managed
// boundary, which stores the exception in its exception slot.

#include "Platform/Aotrun/Object.h"
#include "Platform/Aotrun/Ref.h"

#include <string>

namespace System
{
class Exception : public Object
{
    KELTO_MANAGED_CLASS(Exception, Object)

    // Constructors run after the default constructor chain (Aotrun::New).
    KELTO_CTOR(public, (Aotrun::Ref<String> message));
    KELTO_CTOR(public, (Aotrun::Ref<String> message, Aotrun::Ref<Exception> innerException));

    // The message, or the class's default message when none was given.
    KELTO_METHOD(public_virtual, Aotrun::Ref<String>, get_Message, ());
    // Where the first raise happened (put into words when first read).
    KELTO_METHOD(public, Aotrun::Ref<String>, get_StackTrace, ());
    KELTO_METHOD(public, Aotrun::Ref<Exception>, get_InnerException, ()) { return m_InnerException; }
    // "Full.ClassName: message" then the stack trace lines.
    Aotrun::Ref<String> ToString() override;

    KELTO_FIELD(internal, Aotrun::Ref<String>, m_Message);
    KELTO_FIELD(internal, Aotrun::Ref<Exception>, m_InnerException);
    KELTO_FIELD(internal, Aotrun::Ref<String>, m_StackTrace); // recorded by the first raise
    KELTO_FIELD(internal, Aotrun::Ref<String>, m_Source);
    KELTO_FIELD(internal, int32_t, m_HResult);
    // The first raise's native return addresses and script frames, not yet
    // put into words (an Aotrun::RaiseCapture, in collected memory that this
    // object keeps alive): get_StackTrace makes m_StackTrace of them when
    // first read, so an exception that no one reads costs no symbol look-ups.
    KELTO_FIELD(internal, void*, m_RaiseCapture);
};

class SystemException : public Exception
{
    KELTO_MANAGED_CLASS(SystemException, Exception)
};

class ArgumentException : public SystemException
{
    KELTO_MANAGED_CLASS(ArgumentException, SystemException)
    // The message, then "\nParameter name: " and the name when there is one.
    Aotrun::Ref<String> get_Message() override;
    KELTO_METHOD(public, Aotrun::Ref<String>, get_ParamName, ()) { return m_ParamName; }
    KELTO_FIELD(internal, Aotrun::Ref<String>, m_ParamName);
};

#define KELTO_DECLARE_EXCEPTION(Name, Base)                                              \
    class Name : public Base                                                           \
    {                                                                                  \
        KELTO_MANAGED_CLASS(Name, Base)                                                \
    };

KELTO_DECLARE_EXCEPTION(ArgumentNullException, ArgumentException)
KELTO_DECLARE_EXCEPTION(ArgumentOutOfRangeException, ArgumentException)
KELTO_DECLARE_EXCEPTION(ArithmeticException, SystemException)
KELTO_DECLARE_EXCEPTION(DivideByZeroException, ArithmeticException)
KELTO_DECLARE_EXCEPTION(OverflowException, ArithmeticException)
KELTO_DECLARE_EXCEPTION(FormatException, SystemException)
KELTO_DECLARE_EXCEPTION(IndexOutOfRangeException, SystemException)
KELTO_DECLARE_EXCEPTION(InvalidCastException, SystemException)
KELTO_DECLARE_EXCEPTION(InvalidOperationException, SystemException)
KELTO_DECLARE_EXCEPTION(ObjectDisposedException, InvalidOperationException)
KELTO_DECLARE_EXCEPTION(NotSupportedException, SystemException)
KELTO_DECLARE_EXCEPTION(NotImplementedException, SystemException)
KELTO_DECLARE_EXCEPTION(NullReferenceException, SystemException)
KELTO_DECLARE_EXCEPTION(OutOfMemoryException, SystemException)
KELTO_DECLARE_EXCEPTION(ArrayTypeMismatchException, SystemException)
KELTO_DECLARE_EXCEPTION(MemberAccessException, SystemException)
KELTO_DECLARE_EXCEPTION(MissingMemberException, MemberAccessException)
KELTO_DECLARE_EXCEPTION(MissingMethodException, MissingMemberException)
KELTO_DECLARE_EXCEPTION(MissingFieldException, MissingMemberException)
KELTO_DECLARE_EXCEPTION(TypeInitializationException, SystemException)
KELTO_DECLARE_EXCEPTION(ApplicationException, Exception)
namespace Reflection
{
KELTO_DECLARE_EXCEPTION(TargetException, ApplicationException)
KELTO_DECLARE_EXCEPTION(AmbiguousMatchException, SystemException)
} // namespace Reflection

namespace Collections::Generic
{
KELTO_DECLARE_EXCEPTION(KeyNotFoundException, SystemException)
}
namespace Security
{
KELTO_DECLARE_EXCEPTION(SecurityException, SystemException)
}
} // namespace System

namespace Aotrun
{
// A new exception of klass (a System.Exception class) with message (null:
// the class's default message). No constructor runs. Never raises: when
// memory runs out the shared OutOfMemoryException comes back.
System::Exception* NewException(RtClass* klass, const char* message);
// "Full.ClassName: message" of any exception, for logs.
std::string DescribeException(System::Object* exception);
} // namespace Aotrun
