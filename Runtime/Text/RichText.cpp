// Rich-text markup parsing.
#include "Runtime/Text/RichText.h"

#include "Runtime/Text/UTF16String.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace
{
// Names are lower case because NameAt folds only the text. A kind of 0 marks a name that has
// meaning only inside a quad tag.
struct RichTextTag
{
    const char* name;
    int32_t kind;
};

// Values index kRichTextTags, so both lists must keep the same order; the code compares indices to
// tell tags apart.
enum RichTextTagIndex
{
    kTagBold,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kRichTextTagCount
};

const RichTextTag kRichTextTags[kRichTextTagCount] = {
    {"b", kFormatBold},     {"i", kFormatItalic},         {"color", kFormatColor}, {"size", kFormatSize},
    {"material", kFormatMaterial}, {"quad", kFormatQuad}, {"x", 0},                {"y", 0},
    {"width", 0},           {"height", 0},
};

struct NamedColor
{
    const char* name;
    Color32 color;
};

const NamedColor kNamedColors[] = {
    {"red", {0xff, 0x00, 0x00, 0xff}},       {"cyan", {0x00, 0xff, 0xff, 0xff}},
    {"blue", {0x00, 0x00, 0xff, 0xff}},      {"darkblue", {0x00, 0x00, 0xa0, 0xff}},
    {"lightblue", {0xad, 0xd8, 0xe6, 0xff}}, {"purple", {0x80, 0x00, 0x80, 0xff}},
    {"yellow", {0xff, 0xff, 0x00, 0xff}},    {"lime", {0x00, 0xff, 0x00, 0xff}},
    {"fuchsia", {0xff, 0x00, 0xff, 0xff}},   {"white", {0xff, 0xff, 0xff, 0xff}},
    {"silver", {0xc0, 0xc0, 0xc0, 0xff}},    {"grey", {0x80, 0x80, 0x80, 0xff}},
    {"black", {0x00, 0x00, 0x00, 0xff}},     {"orange", {0xff, 0xa5, 0x00, 0xff}},
    {"brown", {0xa5, 0x2a, 0x2a, 0xff}},     {"maroon", {0x80, 0x00, 0x00, 0xff}},
    {"green", {0x00, 0x80, 0x00, 0xff}},     {"olive", {0x80, 0x80, 0x00, 0xff}},
    {"navy", {0x00, 0x00, 0x80, 0xff}},      {"teal", {0x00, 0x80, 0x80, 0xff}},
    {"aqua", {0x00, 0xff, 0xff, 0xff}},      {"magenta", {0xff, 0x00, 0xff, 0xff}},
};

uint16_t LowerAscii(uint16_t c) { return (c >= 'A' && c <= 'Z') ? uint16_t(c + ('a' - 'A')) : c; }

// Whether name is spelled at position (ASCII case ignored) with a character after it.
bool NameAt(const UTF16String& text, int32_t position, const char* name)
{
    const int32_t length = int32_t(std::strlen(name));
    // The >= demands one more unit after the name, so callers can read the unit behind a match
    // without their own bounds check.
    if (position + length >= text.length)
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (LowerAscii(text.data[position + i]) != uint16_t(uint8_t(name[i])))
            return false;
    return true;
}

struct TagMatch
{
    int32_t tag = -1;
    bool closing = false;
    int32_t position = 0; // right after the name
};

// Needs index inside the text. Tries the names in table order and accepts one only when the unit
// behind it ends the name: '>' for any tag, '=' for an opening one, a space for quad. A tag
// spelled bold is therefore plain text, because 'o' follows the name b. match is written only on
// success.
bool MatchTag(const UTF16String& text, int32_t index, TagMatch& match)
{
    if (text.data[index] != '<' || index + 1 >= text.length)
        return false;
    const bool closing = text.data[index + 1] == '/';
    const int32_t nameStart = index + (closing ? 2 : 1);
    for (int32_t k = 0; k < kRichTextTagCount; ++k)
    {
        if (!NameAt(text, nameStart, kRichTextTags[k].name))
            continue;
        const int32_t p = nameStart + int32_t(std::strlen(kRichTextTags[k].name));
        const uint16_t next = text.data[p];
        if ((!closing && next == '=') || (k == kTagQuad && next == ' ') || next == '>')
        {
            match.tag = k;
            match.closing = closing;
            match.position = p;
            return true;
        }
    }
    return false;
}

// The value after '=' at position (low bytes of the units), up to '>' or
// the end (or a space); position is left on the character that stopped it.
std::string ReadValue(const UTF16String& text, int32_t& position, bool stopAtSpaces)
{
    std::string value;
    if (position >= text.length || text.data[position] != '=')
        return value;
    ++position;
    while (position < text.length && text.data[position] != '>' && !(stopAtSpaces && text.data[position] == ' '))
        value.push_back(char(text.data[position++] & 0xFF));
    // Quotes go only when both ends match and something lies between them: a quoted red becomes
    // red, while a value of two bare quotes is kept.
    if (value.size() > 2 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

// Reads an optional sign, then digits up to the first other character: 12px gives 12, and empty or
// non-numeric text gives 0.
int32_t ParseDecimal(const std::string& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    int64_t result = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    {
        result = result * 10 + (value[i] - '0');
        // Pinned to one above INT32_MAX after each digit, so a long run of digits can't overflow
        // the int64, while a negative value can still reach INT32_MIN.
        if (result > INT32_MAX)
            result = int64_t(INT32_MAX) + 1;
    }
    result = negative ? -result : result;
    return int32_t(result < INT32_MIN ? INT32_MIN : result > INT32_MAX ? INT32_MAX : result);
}

// Leaves out as it was when no number can be read, so a quad keeps its default, such as width 1.
void ParseFloatValue(const std::string& value, float& out)
{
    float parsed;
    if (std::sscanf(value.c_str(), "%f", &parsed) == 1)
        out = parsed;
}

// The quad's attributes from position until '>' or the end.
void ReadQuadAttributes(const UTF16String& text, int32_t& position, FormatChange& change)
{
    // Moves one unit at a time until a known name followed by '=' starts here, passing over spaces
    // and unknown words. No space is needed before a name: in max=3 the scan reaches x=3 and sets
    // x.
    while (position < text.length && text.data[position] != '>')
    {
        int32_t attribute = -1;
        for (int32_t k = 0; k < kRichTextTagCount && attribute < 0; ++k)
        {
            const int32_t after = position + int32_t(std::strlen(kRichTextTags[k].name));
            if (NameAt(text, position, kRichTextTags[k].name) && text.data[after] == '=')
                attribute = k;
        }
        if (attribute < 0)
        {
            ++position;
            continue;
        }
        position += int32_t(std::strlen(kRichTextTags[attribute].name));
        if (attribute == kTagBold || attribute == kTagItalic || attribute == kTagQuad)
            continue; // matched but ignored: the value is scanned on
        // Stopping at a space leaves the next attribute to the outer loop. size=20 material=1 sets
        // both values and turns the flags from 0x20 into 0x38.
        const std::string value = ReadValue(text, position, true);
        switch (attribute)
        {
        case kTagColor: change.color = ParseColorValue(value); change.flags |= kFormatColor; break;
        case kTagSize: change.size = ParseDecimal(value); change.flags |= kFormatSize; break;
        case kTagMaterial: change.material = ParseDecimal(value); change.flags |= kFormatMaterial; break;
        case kTagX: ParseFloatValue(value, change.x); break;
        case kTagY: ParseFloatValue(value, change.y); break;
        case kTagWidth: ParseFloatValue(value, change.width); break;
        case kTagHeight: ParseFloatValue(value, change.height); break;
        default: break;
        }
    }
}

// Works as a stack: an opening record pushes its flags, and a closing one must equal the top once
// its closing bit is removed. Opening b (1) and i (2), then closing b, fails because 2 is on top.
// Anything left open also fails.
bool IsBalanced(const std::vector<FormatChange>& changes)
{
    std::vector<int32_t> open;
    for (const FormatChange& change : changes)
    {
        if (!(change.flags & kFormatClosing))
        {
            open.push_back(change.flags);
            continue;
        }
        if (open.empty() || open.back() != (change.flags & ~kFormatClosing))
            return false;
        open.pop_back();
    }
    return open.empty();
}

// Expects a hex digit. The ranges are tested from the highest character codes down: f gives 15, B
// gives 11.
uint8_t HexNibble(char c)
{
    if (c >= 'a')
        return uint8_t(c - 'a' + 10);
    if (c >= 'A')
        return uint8_t(c - 'A' + 10);
    return uint8_t(c - '0');
}
} // namespace

Color32 ParseColorValue(const std::string& value)
{
    Color32 color(255, 255, 255, 255);
    if (value.empty() || value[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            if (value.size() != std::strlen(named.name))
                continue;
            bool equal = true;
            for (size_t i = 0; i < value.size() && equal; ++i)
                equal = char(LowerAscii(uint8_t(value[i]))) == named.name[i];
            if (equal)
                return named.color;
        }
        return color;
    }
    std::string digits = value;
    if (digits.size() == 4 || digits.size() == 5)
    {
        // Each short digit is doubled: #f80 becomes #ff8800 and #f808 becomes #ff880088.
        std::string doubled = "#";
        for (size_t i = 1; i < digits.size(); ++i)
            doubled += std::string(2, digits[i]);
        digits = doubled;
    }
    if (digits.size() != 7 && digits.size() != 9)
        return color;
    uint8_t bytes[4] = {255, 255, 255, 255};
    // Six digits fill three bytes and leave alpha at 255; eight fill alpha too.
    const size_t count = (digits.size() - 1) / 2;
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(HexNibble(digits[1 + i * 2]) * 16 + HexNibble(digits[2 + i * 2]));
    return Color32(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Scans once from left to right, adding one record per tag (two for a quad) and resuming behind
// the tag, so records come in text order. Balance is checked only at the end, when a single stray
// tag empties the whole list.
bool ParseRichText(const UTF16String& text, std::vector<FormatChange>& changes)
{
    changes.clear();
    int32_t index = 0;
    while (index < text.length)
    {
        TagMatch match;
        if (!MatchTag(text, index, match))
        {
            ++index;
            continue;
        }
        FormatChange change;
        change.start = index;
        const int32_t kind = kRichTextTags[match.tag].kind;
        // A bare attribute name such as x has kind 0 and becomes a closing record for nothing. No
        // opening record has flags 0, so IsBalanced then rejects the text.
        change.flags = match.closing || kind == 0 ? (kFormatClosing | kind) : kind;
        int32_t position = match.position;
        if (!match.closing)
        {
            if (match.tag == kTagQuad)
                ReadQuadAttributes(text, position, change);
            else
            {
                const std::string value = ReadValue(text, position, false);
                if (match.tag == kTagColor)
                    change.color = ParseColorValue(value);
                else if (match.tag == kTagSize)
                    change.size = ParseDecimal(value);
                else if (match.tag == kTagMaterial)
                    change.material = ParseDecimal(value);
            }
        }
        // A tag cut off by the end of the text ends at its last character.
        const int32_t stop = position < text.length ? position : text.length - 1;
        // With one letter before an opening b tag, start is 1 and stop is 3, so length is 3 and
        // scanning resumes at 4.
        change.length = stop - change.start + 1;
        changes.push_back(change);
        if (match.tag == kTagQuad)
        {
            // A quad has no end tag, so a zero-length copy closes it at once. The copy keeps the
            // attribute flags, because IsBalanced compares them with the opening record. A written
            // closing quad tag finds nothing left to close and fails the balance check.
            FormatChange closing = change;
            closing.flags |= kFormatClosing;
            closing.length = 0;
            changes.push_back(closing);
        }
        index = stop + 1;
    }
    if (!IsBalanced(changes))
    {
        changes.clear();
        return false;
    }
    return true;
}
