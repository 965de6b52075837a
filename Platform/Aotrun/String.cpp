// Managed strings and the UTF-8 / UTF-16 conversions.
#include "Platform/Aotrun/String.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/Utf8_Local.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace Aotrun
{
// Picks the shortest UTF-8 form by range and checks nothing else, so surrogate values pass through
// as three bytes. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80)
        out += static_cast<char>(codePoint);
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        // The lead byte carries the top three bits and each later byte six more: U+1F600 gives F0
        // 9F 98 80.
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}
} // namespace Aotrun

namespace System
{
using Aotrun::AppendUtf8;
namespace
{
constexpr char16_t kReplacement = 0xFFFD;


bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::string Utf16ToUtf8(const char16_t* units, size_t count)
{
    std::string out;
    // A lower bound: each unit yields at least one byte, and a surrogate pair yields four for its
    // two units.
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const char16_t unit = units[i];
        // The bound on i + 1 comes before the read of the next unit, so a high surrogate at the
        // very end falls to the lenient branch.
        if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units[i + 1]))
        {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            const uint32_t codePoint = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                                       (static_cast<uint32_t>(units[i + 1]) - 0xDC00);
            AppendUtf8(out, codePoint);
            // Skips the low half, which is already used; the loop's own step passes the high half.
            ++i;
        }
        else
            AppendUtf8(out, unit); // lenient: a lone surrogate keeps its own three-byte form
    }
    return out;
}

std::u16string Utf8ToUtf16(const char* bytes, size_t count)
{
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes, the densest being one
    // unit per byte.
    out.reserve(count);
    const auto in = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < count)
    {
        const unsigned char lead = in[i];
        if (lead < 0x80)
        {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        int length = 0;
        uint32_t codePoint = 0;
        uint32_t minimum = 0;
        // minimum is the smallest code point that needs this length. It exposes overlong forms: C0
        // 80 decodes to 0, which is below 0x80.
        if ((lead & 0xE0) == 0xC0)
            length = 2, codePoint = lead & 0x1F, minimum = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, codePoint = lead & 0x0F, minimum = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, codePoint = lead & 0x07, minimum = 0x10000;
        else
        {
            // A stray continuation byte (80 to BF) or F8 to FF cannot lead a sequence. One byte is
            // consumed, so decoding resumes at the next.
            out += kReplacement;
            ++i;
            continue;
        }
        int taken = 1;
        // Stops at the first byte that is not a continuation and leaves it to be decoded as a new
        // lead: E2 82 41 gives U+FFFD and then 'A'.
        while (taken < length && i + taken < count && (in[i + taken] & 0xC0) == 0x80)
        {
            codePoint = (codePoint << 6) | (in[i + taken] & 0x3F);
            ++taken;
        }
        // Advances before the validity test, because the rejecting branch continues the loop and
        // would otherwise read the same bytes forever.
        i += static_cast<size_t>(taken);
        // Truncated, overlong or out-of-range sequences become one U+FFFD.
        // Encoded surrogates are kept, so lenient UTF-8 round-trips.
        if (taken < length || codePoint < minimum || codePoint > 0x10FFFF)
        {
            out += kReplacement;
            continue;
        }
        if (codePoint >= 0x10000)
        {
            // Inverse of the pairing in Utf16ToUtf8: 0x1F600 leaves 0xF600, whose top ten bits
            // 0x3D give D83D and low ten bits 0x200 give DE00.
            codePoint -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        }
        else
            out += static_cast<char16_t>(codePoint);
    }
    return out;
}

char16_t String::get_Chars(int32_t index) const
{
    // An index equal to the length is rejected too, although the terminating unit is stored there.
    if (index < 0 || index >= m_Length)
        Aotrun::RaiseIndexOutOfRange();
    return Chars()[index];
}

std::string String::ToUtf8() const
{
    return Utf16ToUtf8(Chars(), static_cast<size_t>(m_Length));
}

String* String::Allocate(int32_t length)
{
    if (length < 0)
        Aotrun::RaiseOverflow();
    RtClass* klass = GetClass();
    // Computed in size_t so that the extra terminating unit cannot overflow int32_t. Three units
    // need 20 + 4 * 2 = 28 bytes.
    const size_t size = kCharsOffset + (static_cast<size_t>(length) + 1) * sizeof(char16_t);
    void* memory = Aotrun::AllocateInstance(klass, size);
    auto text = new (memory) String;
    Aotrun::FinishInstance(text, klass);
    text->m_Length = length;
    return text;
}

// Copies the units into a new string. Null units with a zero count give an empty string, not null;
// a negative count reaches Allocate and raises there.
Aotrun::Ref<String> String::FromUtf16(const char16_t* units, int32_t count)
{
    if (units == nullptr && count > 0)
        return nullptr;
    String* text = Allocate(count);
    if (count > 0)
        std::memcpy(text->MutableChars(), units, static_cast<size_t>(count) * sizeof(char16_t));
    return text;
}

Aotrun::Ref<String> String::New(const char* utf8)
{
    if (utf8 == nullptr)
        return nullptr;
    return New(utf8, std::strlen(utf8));
}

// Pure ASCII is widened in place without a temporary; anything else goes through Utf8ToUtf16 and
// is copied once more. A null pointer gives null even when byteCount is 0, so a
// default-constructed string_view gives null rather than an empty string.
Aotrun::Ref<String> String::New(const char* utf8, size_t byteCount)
{
    if (utf8 == nullptr)
        return nullptr;
    // ASCII (most engine text) widens straight into the new string.
    size_t ascii = 0;
    while (ascii < byteCount && static_cast<unsigned char>(utf8[ascii]) < 0x80)
        ++ascii;
    // The size limit protects the narrowing to int32_t. Longer ASCII text takes the general path
    // and is refused there by the check on units.size().
    if (ascii == byteCount && byteCount <= 0x7fffffff)
    {
        String* text = Allocate(static_cast<int32_t>(byteCount));
        char16_t* out = text->MutableChars();
        for (size_t i = 0; i < byteCount; ++i)
            out[i] = static_cast<char16_t>(utf8[i]);
        return text;
    }
    const std::u16string units = Utf8ToUtf16(utf8, byteCount);
    if (units.size() > 0x7fffffff)
        Aotrun::RaiseOutOfMemory();
    return FromUtf16(units.data(), static_cast<int32_t>(units.size()));
}

Aotrun::Ref<String> String::Empty()
{
    // Allocated once, on the first call; later calls resolve the same strong handle, which keeps
    // the object alive. Other calls, such as New(""), create separate empty strings, so test for
    // emptiness by length and not by pointer.
    static uint32_t s_EmptyHandle = Aotrun::NewStrongHandle(Allocate(0));
    return static_cast<String*>(Aotrun::HandleTarget(s_EmptyHandle));
}

bool String::Equals(String* a, String* b)
{
    // Identity comes first, which also settles two nulls; the next test can then treat a single
    // null as unequal.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->m_Length != b->m_Length)
        return false;
    // The byte comparison decides equality only. Its sign would not follow code unit order on a
    // little-endian machine, so CompareOrdinal loops instead.
    return std::memcmp(a->Chars(), b->Chars(), static_cast<size_t>(a->m_Length) * sizeof(char16_t)) == 0;
}

// Orders by the first differing code unit, then by length, with null before any string. Only the
// sign is meaningful: "a" against "c" gives -2, "ab" against "abc" gives -1.
int32_t String::CompareOrdinal(String* a, String* b)
{
    if (a == b)
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    const int32_t count = a->m_Length < b->m_Length ? a->m_Length : b->m_Length;
    for (int32_t i = 0; i < count; ++i)
        if (a->Chars()[i] != b->Chars()[i])
            return static_cast<int32_t>(a->Chars()[i]) - static_cast<int32_t>(b->Chars()[i]);
    // Cannot overflow, as both lengths are non-negative.
    return a->m_Length - b->m_Length;
}

Aotrun::Ref<String> String::Concat(String* a, String* b)
{
    return Concat(a, b, nullptr);
}

Aotrun::Ref<String> String::Concat(String* a, String* b, String* c)
{
    // Summed in 64 bits, since two long operands can already exceed int32_t and would slip past
    // the limit below as a negative number.
    const int64_t total = int64_t(a ? a->m_Length : 0) + (b ? b->m_Length : 0) + (c ? c->m_Length : 0);
    if (total > 0x7fffffff)
        Aotrun::RaiseOutOfMemory();
    String* text = Allocate(static_cast<int32_t>(total));
    char16_t* out = text->MutableChars();
    for (String* part : {a, b, c})
    {
        if (part == nullptr)
            continue;
        // out moves on by each part's length, so the parts land end to end and exactly fill the
        // allocated units.
        std::memcpy(out, part->Chars(), static_cast<size_t>(part->m_Length) * sizeof(char16_t));
        out += part->m_Length;
    }
    return text;
}

Aotrun::Ref<String> String::Substring(int32_t start)
{
    // start may equal the length, which gives an empty string.
    if (start < 0 || start > m_Length)
        Aotrun::RaiseArgumentOutOfRange("startIndex");
    return Substring(start, m_Length - start);
}

Aotrun::Ref<String> String::Substring(int32_t start, int32_t length)
{
    if (start < 0 || start > m_Length)
        Aotrun::RaiseArgumentOutOfRange("startIndex");
    // Written as a subtraction because start + length could overflow: start 2 with length
    // 0x7fffffff. The check on start above keeps the difference non-negative.
    if (length < 0 || length > m_Length - start)
        Aotrun::RaiseArgumentOutOfRange("length");
    // The whole text needs no copy, so callers may receive this same object; its units must
    // therefore never be modified afterwards.
    if (start == 0 && length == m_Length)
        return this;
    return FromUtf16(Chars() + start, length);
}

int32_t String::IndexOf(char16_t unit) const
{
    for (int32_t i = 0; i < m_Length; ++i)
        if (Chars()[i] == unit)
            return i;
    return -1;
}

int32_t String::IndexOf(String* value) const
{
    if (value == nullptr)
        Aotrun::RaiseArgumentNull("value");
    // An empty value is found at 0, so Contains is true for it.
    const size_t found = View().find(value->View());
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

bool String::StartsWith(String* value) const
{
    if (value == nullptr)
        Aotrun::RaiseArgumentNull("value");
    // substr clamps its count, so a value longer than this text compares against a shorter view
    // and fails without a separate length check.
    return View().substr(0, static_cast<size_t>(value->m_Length)) == value->View();
}

bool String::EndsWith(String* value) const
{
    if (value == nullptr)
        Aotrun::RaiseArgumentNull("value");
    // Needed here, unlike in StartsWith: a negative difference cast to size_t would be a huge
    // offset, for which substr throws.
    if (value->m_Length > m_Length)
        return false;
    return View().substr(static_cast<size_t>(m_Length - value->m_Length)) == value->View();
}

Aotrun::Ref<String> String::Replace(String* oldValue, String* newValue)
{
    if (oldValue == nullptr)
        Aotrun::RaiseArgumentNull("oldValue");
    // An empty pattern would match without moving position, and the loop below would never end.
    if (oldValue->m_Length == 0)
        Aotrun::RaiseArgument("String cannot be of zero length.", "oldValue");
    std::u16string result;
    const std::u16string_view source = View();
    // A null newValue acts as empty text, so matches are deleted.
    const std::u16string_view replacement = newValue ? newValue->View() : std::u16string_view();
    size_t position = 0;
    for (;;)
    {
        const size_t found = source.find(oldValue->View(), position);
        if (found == std::u16string_view::npos)
            break;
        result.append(source.substr(position, found - position));
        result.append(replacement);
        // Resumes after the match, so matches do not overlap and inserted text is not searched
        // again: replacing "aa" by "b" in "aaa" gives "ba".
        position = found + static_cast<size_t>(oldValue->m_Length);
    }
    // Each match moves position by at least one, so 0 means nothing matched and the original can
    // be returned.
    if (position == 0)
        return this;
    result.append(source.substr(position));
    return FromUtf16(result.data(), static_cast<int32_t>(result.size()));
}

bool String::Equals(Aotrun::Ref<Object> otherRef)
{
    Object* other = otherRef.Get();
    // The class test must precede the cast. Comparing for the exact class is enough because String
    // is final.
    return other != nullptr && other->GetRtClass() == GetClass() && Equals(this, static_cast<String*>(other));
}

int32_t String::GetHashCode()
{
    // Ordinal hash over the code units (FNV-1a): equal strings hash alike.
    uint32_t hash = 2166136261u;
    for (int32_t i = 0; i < m_Length; ++i)
    {
        // Mixes in a whole 16-bit unit per step, so results differ from a byte-wise FNV-1a over
        // the same text.
        hash ^= Chars()[i];
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}
} // namespace System

namespace Aotrun
{
bool StringEquals(const System::String* a, const System::String* b)
{
    // The casts only fit the signature; Equals does not write to either string.
    return System::String::Equals(const_cast<System::String*>(a), const_cast<System::String*>(b));
}

System::String* InternLiteral(const char* utf8, size_t byteCount)
{
    // The literals are uncollectable: the one native table that may hold raw
    // managed pointers (the wrapper says so to the allocator check).
    struct Uncollectable
    {
        System::String* text = nullptr;
    };
    static std::mutex s_Mutex;
    static auto* s_Literals = new std::unordered_map<std::string, Uncollectable>;
    // Held through lookup, allocation and fill, so two threads asking for one new literal get the
    // same object.
    std::lock_guard<std::mutex> lock(s_Mutex);
    // A new key starts with a null text. If the allocation below fails, the entry stays null and a
    // later call tries again.
    System::String*& interned = (*s_Literals)[std::string(utf8, byteCount)].text;
    if (interned == nullptr)
    {
        // Uncollectable: literals live for the program, and the table here
        // (native memory) holds the only pointer.
        const std::u16string units = System::Utf8ToUtf16(utf8, byteCount);
        const size_t size = System::String::kCharsOffset + (units.size() + 1) * sizeof(char16_t);
        EnsureCollector();
        void* memory = GC_MALLOC_ATOMIC_UNCOLLECTABLE(size);
        if (memory == nullptr)
            RaiseOutOfMemory();
        // Atomic blocks are not cleared by the collector, so this provides the terminating zero
        // unit.
        std::memset(memory, 0, size);
        auto* text = new (memory) System::String;
        // This path bypasses Allocate, so the class and the length are set by hand.
        ObjectAccess::SetClass(text, System::String::GetClass());
        text->SetLength(static_cast<int32_t>(units.size()));
        std::memcpy(text->MutableChars(), units.data(), units.size() * sizeof(char16_t));
        // Stored last, so an entry is non-null only once its string is complete.
        interned = text;
    }
    return interned;
}
} // namespace Aotrun

using System::String;

namespace System
{
void DescribeStringLibrary(Aotrun::ClassBuilder<String>& c);
}

KELTO_REGISTER_CLASS(System::String, "mscorlib", "System", "String")
{
    c.Sealed().Serializable().Primitive(kRtTypeString);
    // The body holds just a length and code units, no references to other objects.
    c.Class()->bits |= kRtClassPointerFree;
    KELTO_LIBRARY_METHOD(get_Length);
    KELTO_LIBRARY_METHOD(get_Chars);
    // The casts choose one overload, since the bare name is ambiguous. The macro lines are for
    // names with a single overload.
    c.Method<static_cast<Aotrun::Ref<String> (*)(String*, String*)>(&String::Concat)>("Concat");
    c.Method<static_cast<Aotrun::Ref<String> (*)(String*, String*, String*)>(&String::Concat)>("Concat");
    c.Method<static_cast<bool (*)(String*, String*)>(&String::Equals)>("Equals");
    // Same function as the static Equals above, registered under the operator's name.
    c.Method<static_cast<bool (*)(String*, String*)>(&String::Equals)>("op_Equality");
    c.Method<&String::IsNullOrEmpty>("IsNullOrEmpty");
    c.Method<&String::CompareOrdinal>("CompareOrdinal");
    c.Method<static_cast<Aotrun::Ref<String> (String::*)(int32_t)>(&String::Substring)>("Substring");
    c.Method<static_cast<Aotrun::Ref<String> (String::*)(int32_t, int32_t)>(&String::Substring)>("Substring");
    c.Method<static_cast<int32_t (String::*)(char16_t) const>(&String::IndexOf)>("IndexOf");
    c.Method<static_cast<int32_t (String::*)(String*) const>(&String::IndexOf)>("IndexOf");
    KELTO_LIBRARY_METHOD(Contains);
    c.Method<static_cast<bool (String::*)(String*) const>(&String::StartsWith)>("StartsWith");
    c.Method<static_cast<bool (String::*)(String*) const>(&String::EndsWith)>("EndsWith");
    KELTO_LIBRARY_METHOD(ToLowerInvariant);
    KELTO_LIBRARY_METHOD(ToUpperInvariant);
    c.Method<static_cast<Aotrun::Ref<String> (String::*)(String*, String*)>(&String::Replace)>("Replace");
    c.Method<static_cast<Aotrun::Ref<String> (String::*)()>(&String::Trim)>("Trim");
    c.Method<static_cast<Aotrun::Ref<String> (String::*)()>(&String::ToString)>("ToString");
    c.Method<static_cast<bool (String::*)(Aotrun::Ref<Object>)>(&String::Equals)>("Equals");
    KELTO_LIBRARY_METHOD(GetHashCode);
    System::DescribeStringLibrary(c); // the class library's operations
}
