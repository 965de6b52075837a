// The core library image "mscorlib": Object, the primitives, value-type and
// enumeration bases, arrays, and the registration of everything else the
// runtime itself provides.
#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/CoreClasses.h"
#include "Platform/Aotrun/Coroutine.h"
#include "Platform/Aotrun/Exception.h"
#include "Platform/Aotrun/Interfaces.h"
#include "Platform/Aotrun/List.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Action.h"
#include "Platform/Aotrun/System/AppDomain.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Collections/IComparer.h"
#include "Platform/Aotrun/System/DateTime.h"
#include "Platform/Aotrun/System/Decimal.h"
#include "Platform/Aotrun/System/IComparable.h"
#include "Platform/Aotrun/System/IO/BinaryReader.h"
#include "Platform/Aotrun/System/IO/BinaryWriter.h"
#include "Platform/Aotrun/System/IO/FileStream.h"
#include "Platform/Aotrun/System/IO/IOException.h"
#include "Platform/Aotrun/System/IO/MemoryStream.h"
#include "Platform/Aotrun/System/IO/StreamReader.h"
#include "Platform/Aotrun/System/IO/StreamWriter.h"
#include "Platform/Aotrun/System/Net/Socket.h"
#include "Platform/Aotrun/System/Random.h"
#include "Platform/Aotrun/System/Security/DerNode.h"
#include "Platform/Aotrun/System/Reflection/MethodBase.h"
#include "Platform/Aotrun/System/Text/Encoding.h"
#include "Platform/Aotrun/System/Threading/Thread.h"
#include "Platform/Aotrun/System/IFormattable.h"
#include "Platform/Aotrun/System/Text/StringBuilder.h"
#include "Platform/Aotrun/Type.h"

using System::Object;

// These blocks describe the core types to the runtime by filling in the class record builder c,
// with the image, namespace and managed name given beside the C++ type. RegisterCorlib further
// down then calls the GetClass function of each listed type, so the records exist before managed
// code asks for them. The generic list definition has no single C++ type to register, so
// ListDefinitionClass assembles its record by hand. The small accessors in between hand out the
// same records that the registration pass obtains.
KELTO_REGISTER_CLASS(System::Object, "mscorlib", "System", "Object")
{
    c.Serializable();
}

KELTO_REGISTER_CLASS(System::ValueType, "mscorlib", "System", "ValueType")
{
    // Abstract because a box carries the class of its actual value type, never ValueType itself;
    // Object above leaves the flag out and can be instantiated.
    c.Abstract().Serializable();
}

KELTO_REGISTER_CLASS(System::Enum, "mscorlib", "System", "Enum")
{
    c.Abstract().Serializable();
}

KELTO_REGISTER_CLASS(System::Attribute, "mscorlib", "System", "Attribute")
{
    c.Abstract().Serializable();
}

KELTO_REGISTER_CLASS(System::Array, "mscorlib", "System", "Array")
{
    c.Abstract().Serializable();
    // The size counts only the part before the first element. AllocateArray starts from the same
    // offset and adds the elements, so ten 4-byte elements take kElementOffset + 40 bytes. Both
    // places must keep using this constant.
    c.InstanceSize(static_cast<int32_t>(System::Array::kElementOffset));
    KELTO_LIBRARY_METHOD(get_Length);
}

// The macro supplies the registration together with its body, so a use takes neither braces nor a
// semicolon. The kind is what tells one primitive from another in the record; everything else is
// the same for each use.
#define KELTO_REGISTER_PRIMITIVE(Type, name, kind)                                       \
    KELTO_REGISTER_VALUE_TYPE(Type, "mscorlib", "System", name)                        \
    {                                                                                  \
        c.Serializable().Primitive(kind);                                              \
    }

// Written out instead of using the macro above because that would also mark Void as serializable,
// and no value of this type can exist to be stored.
KELTO_REGISTER_VALUE_TYPE(void, "mscorlib", "System", "Void")
{
    c.Primitive(kRtTypeVoid);
}
// The C++ type selects the record, so each row needs a distinct type. char16_t and uint16_t are
// both 16 bits wide yet are different types in C++, which lets Char and UInt16 have separate
// classes. IntPtr uses void*, so its size follows the platform's pointer size.
KELTO_REGISTER_PRIMITIVE(bool, "Boolean", kRtTypeBoolean)
KELTO_REGISTER_PRIMITIVE(char16_t, "Char", kRtTypeChar)
KELTO_REGISTER_PRIMITIVE(int8_t, "SByte", kRtTypeI1)
KELTO_REGISTER_PRIMITIVE(uint8_t, "Byte", kRtTypeU1)
KELTO_REGISTER_PRIMITIVE(int16_t, "Int16", kRtTypeI2)
KELTO_REGISTER_PRIMITIVE(uint16_t, "UInt16", kRtTypeU2)
KELTO_REGISTER_PRIMITIVE(int32_t, "Int32", kRtTypeI4)
KELTO_REGISTER_PRIMITIVE(uint32_t, "UInt32", kRtTypeU4)
KELTO_REGISTER_PRIMITIVE(int64_t, "Int64", kRtTypeI8)
KELTO_REGISTER_PRIMITIVE(uint64_t, "UInt64", kRtTypeU8)
KELTO_REGISTER_PRIMITIVE(float, "Single", kRtTypeR4)
KELTO_REGISTER_PRIMITIVE(double, "Double", kRtTypeR8)
KELTO_REGISTER_PRIMITIVE(void*, "IntPtr", kRtTypeI)

KELTO_REGISTER_INTERFACE(System::IComparable, "mscorlib", "System", "IComparable")
{
}

// The empty body means that no methods or flags are added here; the record has only what the
// interface macro itself provides.
KELTO_REGISTER_INTERFACE(System::Collections::IComparer, "mscorlib", "System.Collections", "IComparer")
{
}

KELTO_REGISTER_INTERFACE(System::IDisposable, "mscorlib", "System", "IDisposable")
{
}

KELTO_REGISTER_INTERFACE(System::IAsyncResult, "mscorlib", "System", "IAsyncResult")
{
}

// A delegate type takes its description from the shared helper, so nothing about its shape is
// spelled out in the body.
KELTO_REGISTER_CLASS(System::AsyncCallback, "mscorlib", "System", "AsyncCallback")
{
    Aotrun::DescribeDelegate(c);
}

KELTO_REGISTER_INTERFACE(System::Collections::IEnumerator, "mscorlib", "System.Collections", "IEnumerator")
{
}

KELTO_REGISTER_INTERFACE(System::Collections::IEnumerable, "mscorlib", "System.Collections", "IEnumerable")
{
}

namespace Aotrun
{
// The lookup runs once, on the first call, and C++ makes that initialisation safe between threads;
// later calls return the stored pointer. The name has to match the image string in the
// registrations above, or the classes would be filed under another image.
RtImage* CorlibImage()
{
    static RtImage* s_Image = FindOrAddImage("mscorlib");
    return s_Image;
}

RtClass* ObjectClass() { return System::Object::GetClass(); }
RtClass* StringClass() { return System::String::GetClass(); }
RtClass* ArrayClass() { return System::Array::GetClass(); }
RtClass* ValueTypeClass() { return System::ValueType::GetClass(); }
RtClass* EnumClass() { return System::Enum::GetClass(); }
// void is not a class and cannot have a static GetClass member, so its record is reached through
// the type-keyed lookup.
RtClass* VoidClass() { return ClassOf<void>(); }
RtClass* EnumeratorInterfaceClass() { return System::Collections::IEnumerator::GetClass(); }

// Runs in three steps: the image, then the classes that belong to it, then the shared exception
// that needs one of those classes.
void RegisterCorlib()
{
    CorlibImage();
    // An array of plain function pointers, which works because GetClass is static. Types without a
    // GetClass of their own, such as primitives and enumerations, go through ValueTypeTraits, and
    // the list definition is a free function with the same signature. Rows are not sorted with
    // bases first: IOException stands before System::Exception, so a class must be able to obtain
    // its parent on demand. A class added to the library needs its own row to be covered by this
    // pass.
    RtClass* (*const classes[])() = {
        &System::Object::GetClass,
        &System::ValueType::GetClass,
        &System::Enum::GetClass,
        &System::Attribute::GetClass,
        &System::String::GetClass,
        &System::Array::GetClass,
        &System::Type::GetClass,
        &ValueTypeTraits<void>::GetClass,
        &ValueTypeTraits<bool>::GetClass,
        &ValueTypeTraits<char16_t>::GetClass,
        &ValueTypeTraits<int8_t>::GetClass,
        &ValueTypeTraits<uint8_t>::GetClass,
        &ValueTypeTraits<int16_t>::GetClass,
        &ValueTypeTraits<uint16_t>::GetClass,
        &ValueTypeTraits<int32_t>::GetClass,
        &ValueTypeTraits<uint32_t>::GetClass,
        &ValueTypeTraits<int64_t>::GetClass,
        &ValueTypeTraits<uint64_t>::GetClass,
        &ValueTypeTraits<float>::GetClass,
        &ValueTypeTraits<double>::GetClass,
        &ValueTypeTraits<void*>::GetClass,
        &System::IDisposable::GetClass,
        &System::IFormattable::GetClass,
        &System::Text::StringBuilder::GetClass,
        &System::IComparable::GetClass,
        &System::Delegate::GetClass,
        &System::MulticastDelegate::GetClass,
        &System::Action<>::GetClass,
        &System::Random::GetClass,
        &System::Security::DerNode::GetClass,
        &System::UnhandledExceptionEventArgs::GetClass,
        &System::UnhandledExceptionEventHandler::GetClass,
        &System::AppDomain::GetClass,
        &System::Threading::ThreadStateException::GetClass,
        &System::Threading::ThreadStart::GetClass,
        &System::Threading::Thread::GetClass,
        &System::Text::Encoding::GetClass,
        &System::Text::UTF8Encoding::GetClass,
        &System::Text::UnicodeEncoding::GetClass,
        &System::Text::ASCIIEncoding::GetClass,
        &System::UnauthorizedAccessException::GetClass,
        &System::IO::IOException::GetClass,
        &System::IO::FileNotFoundException::GetClass,
        &System::IO::DirectoryNotFoundException::GetClass,
        &System::IO::EndOfStreamException::GetClass,
        &System::IO::Stream::GetClass,
        &System::IO::FileStream::GetClass,
        &System::IO::MemoryStream::GetClass,
        &System::IO::BinaryReader::GetClass,
        &System::IO::BinaryWriter::GetClass,
        &System::IO::StreamReader::GetClass,
        &System::IO::StreamWriter::GetClass,
        &System::IAsyncResult::GetClass,
        &System::AsyncCallback::GetClass,
        &System::Net::IPAddress::GetClass,
        &System::Net::IPEndPoint::GetClass,
        &ValueTypeTraits<System::Net::Sockets::SocketError>::GetClass,
        &System::Net::Sockets::SocketException::GetClass,
        &ValueTypeTraits<System::Net::Sockets::AddressFamily>::GetClass,
        &ValueTypeTraits<System::Net::Sockets::SocketType>::GetClass,
        &ValueTypeTraits<System::Net::Sockets::ProtocolType>::GetClass,
        &ValueTypeTraits<System::Net::Sockets::SocketFlags>::GetClass,
        &ValueTypeTraits<System::Net::Sockets::SelectMode>::GetClass,
        &ValueTypeTraits<System::Net::Sockets::SocketShutdown>::GetClass,
        &System::Net::Sockets::Socket::GetClass,
        &System::Net::Sockets::SocketAsyncResult::GetClass,
        &ValueTypeTraits<System::IO::FileMode>::GetClass,
        &ValueTypeTraits<System::IO::FileAccess>::GetClass,
        &ValueTypeTraits<System::IO::FileShare>::GetClass,
        &ValueTypeTraits<System::IO::SeekOrigin>::GetClass,
        &System::TimeSpan::GetClass,
        &System::Decimal::GetClass,
        &System::DateTime::GetClass,
        &ValueTypeTraits<System::DateTimeKind>::GetClass,
        &ValueTypeTraits<System::DayOfWeek>::GetClass,
        &System::Collections::IComparer::GetClass,
        &System::Collections::Hashtable::GetClass,
        &System::Collections::ArrayList::GetClass,
        &System::Collections::DictionaryEntry::GetClass,
        &ValueTypeTraits<System::StringComparison>::GetClass,
        &ValueTypeTraits<System::StringSplitOptions>::GetClass,
        &System::Collections::IEnumerator::GetClass,
        &System::Collections::IEnumerable::GetClass,
        &System::Exception::GetClass,
        &System::SystemException::GetClass,
        &System::ArgumentException::GetClass,
        &System::ArgumentNullException::GetClass,
        &System::ArgumentOutOfRangeException::GetClass,
        &System::ArithmeticException::GetClass,
        &System::DivideByZeroException::GetClass,
        &System::OverflowException::GetClass,
        &System::FormatException::GetClass,
        &System::IndexOutOfRangeException::GetClass,
        &System::InvalidCastException::GetClass,
        &System::InvalidOperationException::GetClass,
        &System::ObjectDisposedException::GetClass,
        &System::NotSupportedException::GetClass,
        &System::NotImplementedException::GetClass,
        &System::NullReferenceException::GetClass,
        &System::OutOfMemoryException::GetClass,
        &System::ArrayTypeMismatchException::GetClass,
        &System::MemberAccessException::GetClass,
        &System::MissingMemberException::GetClass,
        &System::MissingMethodException::GetClass,
        &System::MissingFieldException::GetClass,
        &System::TypeInitializationException::GetClass,
        &System::Collections::Generic::KeyNotFoundException::GetClass,
        &System::Security::SecurityException::GetClass,
        &System::ApplicationException::GetClass,
        &System::Reflection::TargetException::GetClass,
        &System::Reflection::AmbiguousMatchException::GetClass,
        &ValueTypeTraits<System::Reflection::BindingFlags>::GetClass,
        &System::Reflection::ParameterInfo::GetClass,
        &System::Reflection::MethodBase::GetClass,
        &System::Reflection::MethodInfo::GetClass,
        &System::Reflection::ConstructorInfo::GetClass,
        &Generator::GetClass,
        &System::Collections::Generic::ListDefinitionClass,
    };
    // The returned records are dropped; the calls are made for their effect of bringing each class
    // into being.
    for (auto getClass : classes)
        getClass();
    // Comes after the loop, when the OutOfMemoryException class has been obtained. The result is
    // unused: asking now means the shared object is first requested at start-up and not at a
    // moment when memory has already run out.
    SharedOutOfMemoryException();
}
} // namespace Aotrun

namespace System::Collections::Generic
{
// Builds the record of the open generic type, the List of no particular element type. List<T> is a
// template, so there is no C++ type for the definition itself, and List<Object> stands in wherever
// a size or constant is needed.
RtClass* ListDefinitionClass()
{
    // One thread could otherwise hold the guard of the static and wait for the registry, while
    // another holds the registry lock and waits for the guard, and both would hang. Taking the
    // lock first gives every caller the same order.
    Aotrun::RegistryLock lock; // taken before the guard of the local below
    // The lambda runs on the first call only. If it throws, the static stays uninitialised and the
    // next call tries again.
    static RtClass* s_Definition = [] {
        Aotrun::ClassInfo info;
        info.imageName = "mscorlib";
        info.nameSpace = "System.Collections.Generic";
        // The backtick and digit are the .NET form for a generic type's name and its number of
        // type parameters, here one.
        info.name = "List`1";
        info.parent = System::Object::GetClass();
        // The element type does not change the size, because the items sit in a separate array and
        // the list holds just a reference to it.
        info.instanceSize = static_cast<int32_t>(sizeof(List<System::Object>));
        // Assigned outright, so this is the only bit set, while the type attributes on the next
        // line are merged into their defaults.
        info.bits = kRtClassGenericDefinition;
        info.typeAttributes |= kRtTypeAttrSerializable;
        // Fields are added between BeginClass and EndClass, so new ones belong before the closing
        // call.
        RtClass* klass = Aotrun::BeginClass(info);
        // The same fields as every instance; the items are typed as object[].
        RtField* constant = Aotrun::AddField(klass, "DefaultCapacity", Aotrun::RtTypeOf<int32_t>(), -1,
                                             kRtFieldPrivate | kRtFieldStatic | kRtFieldLiteral | kRtFieldHasDefault,
                                             nullptr);
        // A literal has no storage, hence the offset of -1 above; its value is kept in the field
        // record and read from the C++ constant, so the two cannot drift apart.
        constant->literalValue = List<System::Object>::DefaultCapacity;
        // The offsets are written by hand and must follow the layout of List. With 8-byte
        // references, _items covers bytes 16 to 23, _size 24 to 27 and _version 28 to 31. If a
        // member is moved or added there without changing these numbers, access through the field
        // records would reach the wrong bytes.
        Aotrun::AddField(klass, "_items", &Aotrun::ArrayOf<Aotrun::Ref<System::Object>>::GetClass()->byvalType, 16,
                         kRtFieldPrivate, nullptr);
        Aotrun::AddField(klass, "_size", Aotrun::RtTypeOf<int32_t>(), 24, kRtFieldPrivate, nullptr);
        Aotrun::AddField(klass, "_version", Aotrun::RtTypeOf<int32_t>(), 28, kRtFieldPrivate, nullptr);
        Aotrun::EndClass(klass);
        return klass;
    }();
    return s_Definition;
}
} // namespace System::Collections::Generic
