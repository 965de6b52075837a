/*
 * Turns property-list XML into a PropertyValue tree and back. Reading is a single forward pass by
 * recursive descent: ParsePropertyList checks the size, then XmlReader moves one cursor through
 * the text, and its read steps return false up the call chain as soon as one fails. Writing walks
 * the tree with WriteValue, which appends to one string. The base64 helpers serve data elements in
 * both directions.
 */
#include "Platform/ShellKit/PropertyList.h"

#include "Platform/ShellKit/PropertyValue.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ShellKit
{
namespace
{
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters of six bits; a tail of one or two bytes is padded with '=' to
// four. For example "Ma" is 0x4D 0x61, giving indices 19, 22 and 4 and the text "TWE=".
std::string EncodeBase64(const std::string& bytes)
{
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3)
    {
        // A plain char may be signed, so without the casts a byte of 0x80 or above would spread
        // its sign bits over the other two.
        const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    if (i < bytes.size())
    {
        uint32_t v = uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= uint8_t(bytes[i + 1]) << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Appends to bytes, which can hold a decoded part after a failure. Whitespace is skipped, and
// trailing '=' may be absent because the leftover character count alone decides the final bytes.
bool DecodeBase64(const std::string& text, std::string& bytes)
{
    uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (char ch : text)
    {
        if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t')
            continue;
        if (ch == '=')
        {
            ++padding;
            continue;
        }
        const char* at = std::strchr(kBase64, ch);
        // strchr also matches the zero that terminates the alphabet, so a zero character needs its
        // own test.
        if (!at || ch == 0 || padding > 0)
            return false;
        bits = (bits << 6) | uint32_t(at - kBase64);
        if (++count == 4)
        {
            bytes += char(bits >> 16);
            bytes += char(bits >> 8);
            bytes += char(bits);
            bits = 0;
            count = 0;
        }
    }
    // One leftover character carries only six bits, too few for a byte. Two carry 12 bits and
    // yield one byte, three carry 18 and yield two; the spare low bits are dropped.
    if (count == 1 || padding > 2)
        return false;
    if (count == 2)
        bytes += char(bits >> 4);
    else if (count == 3)
    {
        bytes += char(bits >> 10);
        bytes += char(bits >> 2);
    }
    return true;
}

// Writes one to four bytes by the size of cp, which ReadText has already limited to 0x10FFFF
// without surrogates. For example 0xE9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3
// A9.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80)
        out += char(cp);
    else if (cp < 0x800)
    {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    else
    {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Reads from a string it only refers to, so that string must outlive the reader. m_Pos never
// passes the end of the text, and StartsWith relies on this: compare throws for a start beyond the
// size.
class XmlReader
{
public:
    explicit XmlReader(const std::string& text) : m_Text(text) {}

    // Returns false so that callers can return its result directly. Later messages do not replace
    // the first, and the line is one plus the newlines before the cursor at the time of the call.
    bool Fail(const char* why)
    {
        if (m_Error.empty())
        {
            int line = 1;
            for (size_t i = 0; i < m_Pos && i < m_Text.size(); ++i)
                line += m_Text[i] == '\n';
            m_Error = "property list line " + std::to_string(line) + ": " + why;
        }
        return false;
    }

    bool ReadDocument(PropertyValue& value)
    {
        if (!SkipMisc())
            return false;
        std::string name;
        bool empty = false;
        if (!ReadOpenTag(name, empty))
            return false;
        // A root other than plist is taken as the value itself. Its start tag is already consumed
        // by then, hence ReadValueBody rather than ReadValueElement.
        if (name == "plist")
        {
            if (empty)
                return Fail("empty plist element");
            if (!SkipMisc() || !ReadValueElement(value, 1) || !SkipMisc() || !ReadCloseTag("plist"))
                return false;
        }
        else if (!ReadValueBody(name, empty, value, 1))
            return false;
        if (!SkipMisc())
            return false;
        if (m_Pos != m_Text.size())
            return Fail("content after the document");
        return true;
    }

    const std::string& Error() const { return m_Error; }

private:
    bool StartsWith(const char* s) const { return m_Text.compare(m_Pos, std::strlen(s), s) == 0; }

    void SkipSpace()
    {
        while (m_Pos < m_Text.size() && (m_Text[m_Pos] == ' ' || m_Text[m_Pos] == '\n' || m_Text[m_Pos] == '\r' || m_Text[m_Pos] == '\t'))
            ++m_Pos;
    }

    // Whitespace, comments, the declaration and the document type.
    bool SkipMisc()
    {
        for (;;)
        {
            SkipSpace();
            const char* end = nullptr;
            if (StartsWith("<!--"))
                end = "-->";
            else if (StartsWith("<?"))
                end = "?>";
            else if (StartsWith("<!DOCTYPE"))
                end = ">";
            else
                return true;
            // Searching from two characters in keeps the '?' that opens a declaration from also
            // counting as the start of its end mark. On failure m_Pos stays at the opening, so the
            // error names the line where the markup began.
            const size_t at = m_Text.find(end, m_Pos + 2);
            if (at == std::string::npos)
                return Fail("unterminated markup");
            m_Pos = at + std::strlen(end);
        }
    }

    bool ReadName(std::string& name)
    {
        const size_t start = m_Pos;
        while (m_Pos < m_Text.size() && (std::isalnum(uint8_t(m_Text[m_Pos])) || m_Text[m_Pos] == '_' || m_Text[m_Pos] == '-'))
            ++m_Pos;
        if (m_Pos == start)
            return Fail("element name expected");
        name.assign(m_Text, start, m_Pos - start);
        return true;
    }

    // "<name attr="...">" or "<name/>"; attributes are skipped.
    bool ReadOpenTag(std::string& name, bool& empty)
    {
        if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '<' || StartsWith("</"))
            return Fail("start tag expected");
        ++m_Pos;
        if (!ReadName(name))
            return false;
        for (;;)
        {
            SkipSpace();
            if (m_Pos >= m_Text.size())
                return Fail("unterminated tag");
            const char ch = m_Text[m_Pos];
            if (ch == '>')
            {
                ++m_Pos;
                empty = false;
                return true;
            }
            if (ch == '/' && m_Pos + 1 < m_Text.size() && m_Text[m_Pos + 1] == '>')
            {
                m_Pos += 2;
                empty = true;
                return true;
            }
            std::string attribute;
            if (!ReadName(attribute))
                return false;
            SkipSpace();
            if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '=')
                return Fail("attribute value expected");
            ++m_Pos;
            SkipSpace();
            if (m_Pos >= m_Text.size() || (m_Text[m_Pos] != '"' && m_Text[m_Pos] != '\''))
                return Fail("quoted attribute value expected");
            // Looking for the same quote that opened the value lets it contain '>' or the other
            // kind of quote without ending the tag.
            const size_t close = m_Text.find(m_Text[m_Pos], m_Pos + 1);
            if (close == std::string::npos)
                return Fail("unterminated attribute value");
            m_Pos = close + 1;
        }
    }

    bool ReadCloseTag(const char* name)
    {
        SkipSpace();
        const std::string tag = std::string("</") + name;
        if (!StartsWith(tag.c_str()))
            return Fail("end tag expected");
        m_Pos += tag.size();
        SkipSpace();
        if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '>')
            return Fail("unterminated end tag");
        ++m_Pos;
        return true;
    }

    // Character data up to the next '<', entities decoded.
    bool ReadText(std::string& text)
    {
        // Stops in front of '<' without consuming it, so that the caller's ReadCloseTag finds it.
        // Markup other than the expected end tag, such as a comment inside a string, therefore
        // fails there.
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '<')
        {
            const char ch = m_Text[m_Pos];
            if (ch != '&')
            {
                text += ch;
                ++m_Pos;
                continue;
            }
            const size_t semi = m_Text.find(';', m_Pos);
            // At most 11 characters may stand between '&' and ';', which is enough for "#x10FFFF"
            // and keeps a stray '&' from pairing with a distant ';'.
            if (semi == std::string::npos || semi - m_Pos > 12)
                return Fail("bad entity");
            const std::string entity = m_Text.substr(m_Pos + 1, semi - m_Pos - 1);
            if (entity == "amp")
                text += '&';
            else if (entity == "lt")
                text += '<';
            else if (entity == "gt")
                text += '>';
            else if (entity == "quot")
                text += '"';
            else if (entity == "apos")
                text += '\'';
            else if (entity.size() > 1 && entity[0] == '#')
            {
                const bool hex = entity[1] == 'x';
                char* end = nullptr;
                errno = 0;
                const unsigned long cp = std::strtoul(entity.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
                // Surrogates and values above 0x10FFFF have no UTF-8 form. The zero test also
                // rejects "&#x;", where no digit is converted and strtoul returns 0.
                if (*end != 0 || errno != 0 || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
                    return Fail("bad character reference");
                AppendUtf8(text, uint32_t(cp));
            }
            else
                return Fail("unknown entity");
            m_Pos = semi + 1;
        }
        if (m_Pos >= m_Text.size())
            return Fail("unterminated element");
        return true;
    }

    bool ReadValueElement(PropertyValue& value, int depth)
    {
        std::string name;
        bool empty = false;
        return ReadOpenTag(name, empty) && ReadValueBody(name, empty, value, depth);
    }

    bool ReadKey(std::string& key)
    {
        std::string name;
        bool empty = false;
        if (!ReadOpenTag(name, empty))
            return false;
        if (name != "key")
            return Fail("key expected in dict");
        return empty || (ReadText(key) && ReadCloseTag("key"));
    }

    // Reads the rest of an element whose start tag is already consumed. When empty is true the tag
    // closed itself, so neither content nor an end tag follows.
    bool ReadValueBody(const std::string& name, bool empty, PropertyValue& value, int depth)
    {
        // The root has depth 1 and each container adds one, which bounds the recursion between
        // this method and ReadValueElement. A value inside 63 nested arrays is at depth 64 and
        // still passes.
        if (depth > kMaxPropertyListDepth)
            return Fail("nested too deeply");
        if (name == "true" || name == "false")
        {
            value = PropertyValue(name == "true");
            return empty || ReadCloseTag(name.c_str());
        }
        if (name == "dict" || name == "array")
        {
            const bool dict = name == "dict";
            value = dict ? PropertyValue::MakeDictionary() : PropertyValue::MakeArray();
            if (empty)
                return true;
            for (;;)
            {
                if (!SkipMisc())
                    return false;
                // An end tag ends the loop whatever its name, but ReadCloseTag accepts only this
                // container's, so a dict closed as an array fails. A key with no value fails in
                // ReadValueElement, which refuses end tags.
                if (StartsWith("</"))
                    return ReadCloseTag(name.c_str());
                std::string key;
                if (dict && (!ReadKey(key) || !SkipMisc()))
                    return false;
                PropertyValue item;
                if (!ReadValueElement(item, depth + 1))
                    return false;
                // Set would silently replace an earlier entry, so a duplicate has to be caught
                // before it.
                if (!dict)
                    value.Append(std::move(item));
                else if (value.Find(key))
                    return Fail("duplicate key in dict");
                else
                    value.Set(key, std::move(item));
            }
        }
        // Scalars take their text without trimming. A self-closing element leaves it empty, which
        // makes an empty string or empty data but is an error for integer and real.
        std::string text;
        if (!empty && (!ReadText(text) || !ReadCloseTag(name.c_str())))
            return false;
        if (name == "string" || name == "date")
        {
            value = PropertyValue(std::move(text));
            return true;
        }
        if (name == "data")
        {
            std::string bytes;
            if (!DecodeBase64(text, bytes))
                return Fail("bad base64 data");
            value = PropertyValue::MakeData(std::move(bytes));
            return true;
        }
        if (name == "integer")
        {
            char* end = nullptr;
            errno = 0;
            const long long number = std::strtoll(text.c_str(), &end, 10);
            // strtoll skips leading space but stops at trailing characters, so "12 " fails. Empty
            // text needs its own test because end then points at the terminator, and errno reports
            // numbers outside the 64-bit range.
            if (text.empty() || *end != 0 || errno != 0)
                return Fail("bad integer");
            value = PropertyValue(int64_t(number));
            return true;
        }
        if (name == "real")
        {
            char* end = nullptr;
            const double number = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != 0)
                return Fail("bad real");
            value = PropertyValue(number);
            return true;
        }
        return Fail("unknown element");
    }

    const std::string& m_Text;
    size_t m_Pos = 0;
    std::string m_Error;
};

// Escapes for element content only: quotes stay as they are, so the result does not suit an
// attribute value.
void AppendEscaped(std::string& out, const std::string& text)
{
    for (char ch : text)
    {
        switch (ch)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += ch; break;
        }
    }
}

// Appends one element and, for containers, recurses one tab deeper. A value read from a date
// element has kind String, so it is written back as a string element.
void WriteValue(std::string& out, const PropertyValue& value, int indent)
{
    const std::string pad(size_t(indent), '\t');
    char number[64];
    switch (value.GetKind())
    {
    case PropertyValue::Kind::None:
    case PropertyValue::Kind::Dictionary:
        if (value.Count() == 0)
        {
            out += pad + "<dict/>\n";
            return;
        }
        out += pad + "<dict>\n";
        for (size_t i = 0; i < value.Count(); ++i)
        {
            out += pad + "\t<key>";
            AppendEscaped(out, value.KeyAt(i));
            out += "</key>\n";
            WriteValue(out, value.At(i), indent + 1);
        }
        out += pad + "</dict>\n";
        return;
    case PropertyValue::Kind::Array:
        if (value.Count() == 0)
        {
            out += pad + "<array/>\n";
            return;
        }
        out += pad + "<array>\n";
        for (size_t i = 0; i < value.Count(); ++i)
            WriteValue(out, value.At(i), indent + 1);
        out += pad + "</array>\n";
        return;
    case PropertyValue::Kind::Boolean:
        out += pad + (value.AsBool() ? "<true/>\n" : "<false/>\n");
        return;
    case PropertyValue::Kind::Integer:
        std::snprintf(number, sizeof(number), "%" PRId64, value.AsInteger());
        out += pad + "<integer>" + number + "</integer>\n";
        return;
    case PropertyValue::Kind::Real:
        // 17 significant digits read back to the same double.
        std::snprintf(number, sizeof(number), "%.17g", value.AsReal());
        out += pad + "<real>" + number + "</real>\n";
        return;
    case PropertyValue::Kind::String:
        out += pad + "<string>";
        AppendEscaped(out, value.AsString());
        out += "</string>\n";
        return;
    case PropertyValue::Kind::Data:
        out += pad + "<data>" + EncodeBase64(value.AsString()) + "</data>\n";
        return;
    }
}
} // namespace

bool ParsePropertyList(const std::string& text, PropertyValue& value, std::string& error)
{
    // Checked before any scanning; exactly 16777216 bytes still pass.
    if (text.size() > kMaxPropertyListBytes)
    {
        error = "property list larger than " + std::to_string(kMaxPropertyListBytes) + " bytes";
        return false;
    }
    XmlReader reader(text);
    // Containers fill up while they are read, so a failed parse leaves a partial tree. Parsing
    // into a local keeps that tree away from the caller's value, which changes only on success.
    PropertyValue result;
    if (!reader.ReadDocument(result))
    {
        error = reader.Error();
        return false;
    }
    value = std::move(result);
    return true;
}

std::string WritePropertyList(const PropertyValue& value)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    WriteValue(out, value, 0);
    out += "</plist>\n";
    return out;
}
} // namespace ShellKit
