// Composite formatting and the registration of the class library's String
// operations.
#include "Platform/Aotrun/String.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Formatting.h"
#include "Platform/Aotrun/System/IComparable.h"
#include "Platform/Aotrun/System/IFormattable.h"
#include "Platform/Aotrun/System/Number.h"

#include <string>

namespace Aotrun
{
// Never returns null: a null value and a ToString that yields null both become the empty string.
Aotrun::Ref<System::String> TextOf(System::Object* value)
{
    if (value == nullptr)
        return System::String::Empty();
    Aotrun::Ref<System::String> text = value->ToString();
    return text ? text : System::String::Empty();
}

// Tries the forms in order: null, String, PrimitiveText, IFormattable, then plain ToString. The
// format is dropped in the first two and the last.
Aotrun::Ref<System::String> TextOf(System::Object* value, std::u16string_view format)
{
    if (value == nullptr)
        return System::String::Empty();
    // A string is returned as it is, whatever the format: "{0:X}" with "ab" still gives "ab".
    if (value->GetRtClass() == System::String::GetClass())
        return static_cast<System::String*>(value);
    // A null result means PrimitiveText did not handle this value, and the search goes on.
    if (System::String* text = PrimitiveText(value, format))
        return text;
    if (IsInstanceOf(value, System::IFormattable::GetClass()))
    {
        // An empty format is passed as null, so an IFormattable can't tell "{0}" from "{0:}".
        System::String* formatText =
            format.empty() ? nullptr : System::String::FromUtf16(format.data(), static_cast<int32_t>(format.size()));
        // reinterpret_cast checks nothing at run time, so the IsInstanceOf test has to come first.
        // The second argument, the provider, is null here.
        Aotrun::Ref<System::String> text = reinterpret_cast<System::IFormattable*>(value)->ToString(formatText, nullptr);
        return text ? text : System::String::Empty();
    }
    return TextOf(value);
}
} // namespace Aotrun

namespace System
{
namespace
{
[[noreturn]] void RaiseBadFormat()
{
    Aotrun::RaiseFormat(Aotrun::Number::kBadFormatMessage);
}

// Accepts ASCII digits only, which keeps the unit - u'0' arithmetic in Format within 0 to 9.
bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
} // namespace

// Alternates between two phases until the text ends: copy literal text up to an opening brace,
// then read one item of the form {index,width:format} and append its padded text. With "[{0,4}]"
// and the argument "ab", the literal "[" is copied, index 0 and width 4 are read, two spaces and
// "ab" are added, and the next round copies "]".
Aotrun::Ref<String> String::Format(String* format, ObjectArray* args)
{
    if (format == nullptr)
        Aotrun::RaiseArgumentNull("format");
    if (args == nullptr)
        Aotrun::RaiseArgumentNull("args");
    const std::u16string_view text = format->View();
    const size_t length = text.size();
    std::u16string out;
    size_t pos = 0;
    char16_t ch = 0;
    for (;;)
    {
        // Literal phase. A doubled brace adds one brace to the output, and a lone closing brace is
        // an error.
        while (pos < length)
        {
            ch = text[pos++];
            if (ch == u'}')
            {
                if (pos < length && text[pos] == u'}')
                    ++pos;
                else
                    RaiseBadFormat();
            }
            else if (ch == u'{')
            {
                if (pos < length && text[pos] == u'{')
                    ++pos;
                else
                {
                    // Steps back onto the brace, so that pos == length below can only mean the
                    // text is finished. For "a{" pos returns to 1 of 2, and the check after the
                    // brace then raises.
                    --pos;
                    break;
                }
            }
            out += ch;
        }
        if (pos == length)
            break;
        ++pos; // past "{"
        // The index must follow the brace directly, so "{}" and "{ 0}" are both rejected.
        if (pos == length || !IsDigit(ch = text[pos]))
            RaiseBadFormat();
        int32_t index = 0;
        // The limit is tested before another digit is taken, so index starts a round at 999999 at
        // most and ends at 9999999 at most, well inside int32_t.
        do
        {
            index = index * 10 + (ch - u'0');
            if (++pos == length)
                RaiseBadFormat();
            ch = text[pos];
        } while (IsDigit(ch) && index < 1000000);
        // Checked before the rest of the item is read, so a bad index is reported ahead of a
        // syntax error later in the same item.
        if (index >= args->Length())
            Aotrun::RaiseFormat(
                "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        // Spaces may follow the index. If they run to the end of the text, ch stays a space and
        // the closing brace test below raises.
        while (pos < length && (ch = text[pos]) == u' ')
            ++pos;
        bool leftJustify = false;
        int32_t width = 0;
        // Optional width. "{0,-8}" sets leftJustify and width 8, which puts the padding after the
        // item; without the minus it goes in front.
        if (ch == u',')
        {
            ++pos;
            while (pos < length && text[pos] == u' ')
                ++pos;
            if (pos == length)
                RaiseBadFormat();
            ch = text[pos];
            if (ch == u'-')
            {
                leftJustify = true;
                if (++pos == length)
                    RaiseBadFormat();
                ch = text[pos];
            }
            if (!IsDigit(ch))
                RaiseBadFormat();
            // Same cap as for the index. A digit left over after it is neither a space, a colon
            // nor a closing brace, so the item is rejected.
            do
            {
                width = width * 10 + (ch - u'0');
                if (++pos == length)
                    RaiseBadFormat();
                ch = text[pos];
            } while (IsDigit(ch) && width < 1000000);
        }
        while (pos < length && (ch = text[pos]) == u' ')
            ++pos;
        std::u16string itemFormat;
        // Everything after the colon up to a single closing brace is the item's format, spaces
        // included. Doubled braces stand for one: "{0:a}}b}" gives the format "a}b".
        if (ch == u':')
        {
            ++pos;
            for (;;)
            {
                if (pos == length)
                    RaiseBadFormat();
                ch = text[pos++];
                if (ch == u'{')
                {
                    if (pos < length && text[pos] == u'{')
                        ++pos;
                    else
                        RaiseBadFormat();
                }
                else if (ch == u'}')
                {
                    if (pos < length && text[pos] == u'}')
                        ++pos;
                    else
                    {
                        // Leaves pos on the closing brace, so items with and without a format
                        // share the check and the step below.
                        --pos;
                        break;
                    }
                }
                itemFormat += ch;
            }
            ch = text[pos];
        }
        // Also catches stray characters after the index or width, such as the x in "{0x}".
        if (ch != u'}')
            RaiseBadFormat();
        ++pos;
        String* item = Aotrun::TextOf(args->Data()[index].Get(), itemFormat);
        // Counted in UTF-16 units. Width 5 with "abc" gives 2 spaces; width 2 gives -1, and the
        // item is appended whole, never cut.
        const int32_t pad = width - item->Length();
        if (!leftJustify && pad > 0)
            out.append(static_cast<size_t>(pad), u' ');
        out.append(item->View());
        if (leftJustify && pad > 0)
            out.append(static_cast<size_t>(pad), u' ');
    }
    return FromUtf16(out.data(), static_cast<int32_t>(out.size()));
}

Aotrun::Ref<String> String::Format(String* format, Object* arg0)
{
    // The fixed-argument overloads only pack an array. A null argument is stored as it is and
    // prints as empty text, whereas a null array passed to the main overload raises.
    ObjectArray* args = ObjectArray::New(1);
    args->Data()[0] = arg0;
    return Format(format, args);
}

Aotrun::Ref<String> String::Format(String* format, Object* arg0, Object* arg1)
{
    ObjectArray* args = ObjectArray::New(2);
    args->Data()[0] = arg0;
    args->Data()[1] = arg1;
    return Format(format, args);
}

Aotrun::Ref<String> String::Format(String* format, Object* arg0, Object* arg1, Object* arg2)
{
    ObjectArray* args = ObjectArray::New(3);
    args->Data()[0] = arg0;
    args->Data()[1] = arg1;
    args->Data()[2] = arg2;
    return Format(format, args);
}

// Both arguments are ignored, since a string is already its own text.
Aotrun::Ref<String> String::ToString(Aotrun::Ref<String>, Aotrun::Ref<Object>)
{
    return this;
}

// Overloads share one managed name and are told apart by signature. The casts select the C++
// overload, because &C::IndexOf alone would be ambiguous; (C::*) marks instance methods and (*)
// static ones. A new overload of a name registered without a cast, such as ToLower, makes that
// line need one.
void DescribeStringLibrary(Aotrun::ClassBuilder<String>& c)
{
    using C = String;
    using CharArray = String::CharArray;
    using StringArray = String::StringArray;
    using ObjectArray = String::ObjectArray;
    c.Method<static_cast<int32_t (C::*)(char16_t, int32_t) const>(&C::IndexOf)>("IndexOf");
    c.Method<static_cast<int32_t (C::*)(String*, int32_t) const>(&C::IndexOf)>("IndexOf");
    c.Method<static_cast<int32_t (C::*)(CharArray*) const>(&C::IndexOfAny)>("IndexOfAny");
    c.Method<static_cast<int32_t (C::*)(char16_t) const>(&C::LastIndexOf)>("LastIndexOf");
    c.Method<static_cast<int32_t (C::*)(String*) const>(&C::LastIndexOf)>("LastIndexOf");
    c.Method<&C::ToLower>("ToLower");
    c.Method<&C::ToUpper>("ToUpper");
    c.Method<static_cast<Aotrun::Ref<String> (C::*)(char16_t, char16_t)>(&C::Replace)>("Replace");
    c.Method<&C::Insert>("Insert");
    c.Method<static_cast<Aotrun::Ref<String> (C::*)(int32_t)>(&C::Remove)>("Remove");
    c.Method<static_cast<Aotrun::Ref<String> (C::*)(int32_t, int32_t)>(&C::Remove)>("Remove");
    c.Method<static_cast<Aotrun::Ref<String> (C::*)(CharArray*)>(&C::Trim)>("Trim");
    c.Method<static_cast<Aotrun::Ref<String> (C::*)(CharArray*)>(&C::TrimStart)>("TrimStart");
    c.Method<static_cast<Aotrun::Ref<String> (C::*)(CharArray*)>(&C::TrimEnd)>("TrimEnd");
    c.Method<static_cast<Aotrun::Ref<String> (C::*)(int32_t)>(&C::PadLeft)>("PadLeft");
    c.Method<static_cast<Aotrun::Ref<String> (C::*)(int32_t, char16_t)>(&C::PadLeft)>("PadLeft");
    c.Method<static_cast<Aotrun::Ref<String> (C::*)(int32_t)>(&C::PadRight)>("PadRight");
    c.Method<static_cast<Aotrun::Ref<String> (C::*)(int32_t, char16_t)>(&C::PadRight)>("PadRight");
    c.Method<static_cast<Aotrun::Ref<CharArray> (C::*)()>(&C::ToCharArray)>("ToCharArray");
    c.Method<static_cast<Aotrun::Ref<StringArray> (C::*)(CharArray*)>(&C::Split)>("Split");
    c.Method<static_cast<Aotrun::Ref<StringArray> (C::*)(CharArray*, int32_t)>(&C::Split)>("Split");
    c.Method<static_cast<Aotrun::Ref<StringArray> (C::*)(CharArray*, StringSplitOptions)>(&C::Split)>("Split");
    c.Method<static_cast<Aotrun::Ref<StringArray> (C::*)(StringArray*, StringSplitOptions)>(&C::Split)>("Split");
    c.Method<static_cast<Aotrun::Ref<String> (*)(String*, StringArray*)>(&C::Join)>("Join");
    c.Method<static_cast<Aotrun::Ref<String> (*)(String*, StringArray*, int32_t, int32_t)>(&C::Join)>("Join");
    c.Method<static_cast<Aotrun::Ref<String> (*)(StringArray*)>(&C::Concat)>("Concat");
    c.Method<static_cast<Aotrun::Ref<String> (*)(Object*, Object*)>(&C::Concat)>("Concat");
    c.Method<static_cast<Aotrun::Ref<String> (*)(Object*, Object*, Object*)>(&C::Concat)>("Concat");
    // Registered under the managed name Concat, although the C++ method is called ConcatObjects.
    c.Method<&C::ConcatObjects>("Concat");
    c.Method<static_cast<int32_t (*)(String*, String*)>(&C::Compare)>("Compare");
    c.Method<static_cast<int32_t (*)(String*, String*, bool)>(&C::Compare)>("Compare");
    c.Method<static_cast<int32_t (*)(String*, String*, StringComparison)>(&C::Compare)>("Compare");
    c.Method<static_cast<bool (*)(String*, String*, StringComparison)>(&C::Equals)>("Equals");
    // CompareTo(object) first: it is the one IComparable finds.
    c.Method<static_cast<int32_t (C::*)(Object*)>(&C::CompareTo)>("CompareTo");
    c.Method<static_cast<int32_t (C::*)(String*)>(&C::CompareTo)>("CompareTo");
    c.Implements<IComparable>();
    c.Method<static_cast<Aotrun::Ref<String> (*)(String*, ObjectArray*)>(&C::Format)>("Format");
    c.Method<static_cast<Aotrun::Ref<String> (*)(String*, Object*)>(&C::Format)>("Format");
    c.Method<static_cast<Aotrun::Ref<String> (*)(String*, Object*, Object*)>(&C::Format)>("Format");
    c.Method<static_cast<Aotrun::Ref<String> (*)(String*, Object*, Object*, Object*)>(&C::Format)>("Format");
}
} // namespace System

KELTO_REGISTER_VALUE_TYPE(System::StringComparison, "mscorlib", "System", "StringComparison")
{
    c.Serializable();
}

KELTO_REGISTER_VALUE_TYPE(System::StringSplitOptions, "mscorlib", "System", "StringSplitOptions")
{
    c.Serializable();
}

// Registered with no members; TextOf needs the class object for its IsInstanceOf test.
KELTO_REGISTER_INTERFACE(System::IFormattable, "mscorlib", "System", "IFormattable")
{
}
