/*
 * Converts JSON text to boxed values, Hashtables and ArrayLists, and writes such values back as
 * text. Decode sets up a cursor and ReadValue picks a reader by the next token; tables and lists
 * share ReadSequence, which comes back to ReadValue through ReadMember or ReadElement. A reader
 * that cannot finish returns null or false, while bad numbers, bad hexadecimal digits and lone
 * surrogates raise exceptions. Encode walks a value in the same recursive way through WriteValue,
 * into one StringBuilder. Decode keeps its last input and error position in static state shared by
 * all callers.
 */
#include "Game/DataIO/JsonCodec.h"

#include "Game/DataIO/JsonCollections.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Decimal.h"
#include "Platform/Aotrun/System/Double.h"
#include "Platform/Aotrun/System/Formatting.h"
#include "Platform/Aotrun/System/Int64.h"
#include "Platform/Aotrun/System/Number.h"

#include <cmath>
#include <cstdio>

namespace Game
{
using System::String;
using System::Collections::ArrayList;
using System::Collections::Hashtable;
using System::Text::StringBuilder;

// The decoder's place in a copy of the text, and the nesting it is in.
// tooDeep ends every read once a value nests past MaxDepth; tooDeepAt is
// where that value began.
struct JsonCursor
{
    Ref<String> source; // keeps text alive
    const char16_t* text;
    int32_t length;
    // The next unit to read; it equals length once the text is used up.
    int32_t index;
    int32_t depth;
    bool tooDeep;
    int32_t tooDeepAt;

    bool AtEnd() const { return index >= length; }
    // Subtracts instead of adding count to index, so the sum cannot overflow. With length 10 and
    // index 6, four units are left but not five.
    bool HasLeft(int32_t count) const { return length - index >= count; }
};

// One level of objects and lists for as long as one is read, however its
// read ends; past MaxDepth the decode stops.
struct JsonNesting
{
    explicit JsonNesting(JsonCursor& cursor) : m_Cursor(cursor)
    {
        // Depth is raised before the test, so MaxDepth levels are read and the next one stops the
        // decode. Testing tooDeep keeps the place of the first value that went too far. The count
        // goes up even then, because the destructor lowers it in any case.
        if (++m_Cursor.depth > JsonCodec::MaxDepth && !m_Cursor.tooDeep)
        {
            m_Cursor.tooDeep = true;
            m_Cursor.tooDeepAt = m_Cursor.index;
        }
    }
    ~JsonNesting() { --m_Cursor.depth; }
    // A copy would lower depth a second time when it is destroyed.
    JsonNesting(const JsonNesting&) = delete;
    JsonNesting& operator=(const JsonNesting&) = delete;

private:
    JsonCursor& m_Cursor;
};

namespace
{
const char16_t* const kDecodeListPrefix = u"JsonCodec.DecodeList: ";
const char16_t* const kDecodeTablePrefix = u"JsonCodec.DecodeTable: ";

// Tests single characters, not their order: "1-2" is gathered as one piece and left for
// ParseDouble to judge.
bool IsNumberChar(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E';
}

// Leaves the cursor where it is. The bound is tested before each unit is read, so a word cut off
// by the end of the text does not match.
bool Matches(const JsonCursor& cursor, const char16_t* word)
{
    int32_t i = 0;
    for (; word[i] != 0; ++i)
        if (cursor.index + i >= cursor.length || cursor.text[cursor.index + i] != word[i])
            return false;
    return true;
}

int32_t WordLength(const char16_t* word)
{
    int32_t length = 0;
    while (word[length] != 0)
        ++length;
    return length;
}

// The four hexadecimal digits at text[at]; FormatException when one is not.
int32_t ReadHex4(const char16_t* text, int32_t at)
{
    // The caller makes sure that four units are left. "00e9" runs through 0, 0, 14 and 14 * 16 + 9
    // = 233; the result is at most 0xFFFF and so fits one char16_t.
    int32_t value = 0;
    for (int32_t i = 0; i < 4; ++i)
    {
        const int32_t digit = JsonCollections::HexDigitValue(text[at + i]);
        if (digit < 0)
            Raise<System::FormatException>("Could not find any recognizable digits.");
        value = value * 16 + digit;
    }
    return value;
}

[[noreturn]] void RaiseLoneSurrogate(int32_t unit)
{
    char message[160];
    std::snprintf(message, sizeof(message),
                  "A valid UTF32 value is between 0x000000 and 0x10ffff, inclusive, and should not include surrogate "
                  "codepoint values (0x%06x).",
                  static_cast<unsigned>(unit));
    RaiseArgumentOutOfRange("utf32", message);
}

void AppendWord(StringBuilder* builder, const char16_t* word)
{
    for (; *word != 0; ++word)
        builder->Append(*word);
}

void AppendEscape(StringBuilder* builder, char16_t letter)
{
    builder->Append(u'\\');
    builder->Append(letter);
}

// "\u" and the unit in four lower-case hexadecimal digits.
void AppendUnitEscape(StringBuilder* builder, char16_t unit)
{
    static const char16_t kHex[] = u"0123456789abcdef";
    AppendEscape(builder, u'u');
    builder->Append(kHex[(unit >> 12) & 0xF]);
    builder->Append(kHex[(unit >> 8) & 0xF]);
    builder->Append(kHex[(unit >> 4) & 0xF]);
    builder->Append(kHex[unit & 0xF]);
}

double NumberAsDouble(System::Object* value)
{
    const Aotrun::BoxedNumber number = Aotrun::ReadBoxedNumber(value);
    if (number.floating)
        return number.real;
    // Unsigned values go through uint64_t first, or those from 2^63 up would come out negative.
    // Integers beyond 2^53 may be rounded, since a double cannot hold all of them.
    return number.isUnsigned ? static_cast<double>(static_cast<uint64_t>(number.integer))
                             : static_cast<double>(number.integer);
}
} // namespace

void JsonCodec::cctor()
{
    // -1 stands for no error, so Succeeded is true before the first decode.
    Statics().errorPosition = -1;
    Statics().lastInput = String::Empty();
}

// ---- decoding ----

Ref<System::Object> JsonCodec::Decode(Ref<String> json)
{
    // Kept before reading starts, so that ErrorExcerpt can cut its piece from it.
    Statics().lastInput = json;
    if (!json)
        return nullptr;
    JsonCursor cursor{};
    cursor.source = json;
    cursor.text = json->Chars();
    cursor.length = json->Length();
    bool success = true;
    // Reads one value and does not look at what follows it: "1 2" gives 1.
    Ref<System::Object> value = ReadValue(cursor, success);
    // Tested apart from success, because ReadTable and ReadList return null on excess depth
    // without clearing success. Whatever was built up to then is dropped.
    if (cursor.tooDeep)
    {
        Statics().errorPosition = cursor.tooDeepAt;
        return nullptr;
    }
    Statics().errorPosition = success ? -1 : cursor.index;
    return value;
}

void JsonCodec::SkipSpace(JsonCursor& cursor)
{
    while (cursor.index < cursor.length && IsSpace(cursor.text[cursor.index]))
        ++cursor.index;
}

// Takes a whole mark or word, but just the first character of a text or number. ReadText and
// ReadNumber need that character, so ReadValue chooses them after PeekToken, which puts the cursor
// back. On None nothing but space has been passed.
JsonToken JsonCodec::TakeToken(JsonCursor& cursor)
{
    SkipSpace(cursor);
    if (cursor.AtEnd())
        return JsonToken::None;
    const char16_t c = cursor.text[cursor.index++];
    switch (c)
    {
    case u'{':
        return JsonToken::ObjectOpen;
    case u'}':
        return JsonToken::ObjectClose;
    case u'[':
        return JsonToken::ListOpen;
    case u']':
        return JsonToken::ListClose;
    case u':':
        return JsonToken::Colon;
    case u',':
        return JsonToken::Comma;
    case u'"':
        return JsonToken::Text;
    default:
        break;
    }
    // A number has to start with a minus or a digit; "+1" and ".5" give None, although those
    // characters are accepted further on in a number.
    if (c == u'-' || (c >= u'0' && c <= u'9'))
        return JsonToken::Number;
    // Steps back so that the words are matched from their first letter.
    --cursor.index;
    // Words by their letters alone: "truex" is true and an unread x.
    if (Matches(cursor, kFalseWord))
    {
        cursor.index += 5;
        return JsonToken::False;
    }
    if (Matches(cursor, kTrueWord))
    {
        cursor.index += 4;
        return JsonToken::True;
    }
    if (Matches(cursor, kNullWord))
    {
        cursor.index += 4;
        return JsonToken::Null;
    }
    return JsonToken::None;
}

JsonToken JsonCodec::PeekToken(JsonCursor& cursor)
{
    const int32_t saved = cursor.index;
    const JsonToken token = TakeToken(cursor);
    // Also gives back the space that was skipped, which is why the readers skip it again
    // themselves.
    cursor.index = saved;
    return token;
}

Ref<System::Object> JsonCodec::ReadValue(JsonCursor& cursor, bool& success)
{
    switch (PeekToken(cursor))
    {
    case JsonToken::Text:
        return ReadText(cursor);
    case JsonToken::Number:
        return ReadNumber(cursor);
    case JsonToken::ObjectOpen:
        return ReadTable(cursor);
    case JsonToken::ListOpen:
        return ReadList(cursor);
    case JsonToken::True:
        // No reader follows for the three words, so their token has to be taken here or the next
        // read would meet it again.
        TakeToken(cursor);
        return BoxValue(true);
    case JsonToken::False:
        TakeToken(cursor);
        return BoxValue(false);
    case JsonToken::Null:
        TakeToken(cursor);
        return nullptr;
    default:
        // Tells this case apart from the word null, which also returns a null reference but leaves
        // success as it was. Stray closing marks, colons and commas end here as well as None.
        success = false;
        return nullptr;
    }
}

Ref<System::Object> JsonCodec::ReadTable(JsonCursor& cursor)
{
    auto table = New<Hashtable>();
    // A table whose reading stops halfway is dropped, not returned with the members read so far.
    return ReadSequence(cursor, JsonToken::ObjectClose, table, &ReadMember) ? Ref<System::Object>(table) : nullptr;
}

Ref<System::Object> JsonCodec::ReadList(JsonCursor& cursor)
{
    auto list = New<ArrayList>();
    return ReadSequence(cursor, JsonToken::ListClose, list, &ReadElement) ? Ref<System::Object>(list) : nullptr;
}

// The loop common to tables and lists: close is the mark that ends it, and readOne reads one
// member or element and stores it in into. It returns true only when the closing mark has been
// taken.
bool JsonCodec::ReadSequence(JsonCursor& cursor, JsonToken close, Ref<System::Object> into,
                             bool (*readOne)(JsonCursor&, Ref<System::Object>))
{
    // Comes before the nesting is counted, so that tooDeepAt points at the opening mark and not at
    // space before it.
    SkipSpace(cursor);
    JsonNesting nesting(cursor);
    // Stopping here, before anything inside is read, bounds the recursion and with it the use of
    // the stack.
    if (cursor.tooDeep)
        return false;
    TakeToken(cursor); // the opening mark
    // Commas are neither needed nor counted.
    for (;;)
    {
        const JsonToken token = PeekToken(cursor);
        // Either the text ended before the closing mark or no token starts here.
        if (token == JsonToken::None)
            return false;
        // "[1,,2 3]" therefore gives the three elements 1, 2 and 3.
        if (token == JsonToken::Comma)
        {
            TakeToken(cursor);
            continue;
        }
        if (token == close)
        {
            TakeToken(cursor);
            return true;
        }
        // tooDeep needs its own test: a nested list that went too deep comes back as a null with
        // success still true, and would otherwise be kept as an element.
        if (!readOne(cursor, into) || cursor.tooDeep)
            return false;
    }
}

bool JsonCodec::ReadMember(JsonCursor& cursor, Ref<System::Object> table)
{
    Ref<String> key = As<String>(ReadText(cursor));
    // A null key means that the text had no closing quotation mark. The colon is consumed by the
    // test itself, which leaves the cursor at the value.
    if (!key || TakeToken(cursor) != JsonToken::Colon)
        return false;
    bool success = true;
    Ref<System::Object> value = ReadValue(cursor, success);
    // The member is stored after its value has been read; a value of null is stored as such. The
    // plain cast relies on ReadTable passing a Hashtable along with this function.
    if (success)
        static_cast<Hashtable*>(table.Get())->set_Item(key.Get(), value.Get()); // a repeated key replaces
    return success;
}

bool JsonCodec::ReadElement(JsonCursor& cursor, Ref<System::Object> list)
{
    bool success = true;
    Ref<System::Object> value = ReadValue(cursor, success);
    // Relies on ReadList passing an ArrayList along with this function.
    if (success)
        static_cast<ArrayList*>(list.Get())->Add(value.Get());
    return success;
}

// Returns the text between the quotation marks with its escapes resolved, or null when the input
// ends first. A text without escapes is cut out in one piece; the first backslash switches to a
// builder.
Ref<System::Object> JsonCodec::ReadText(JsonCursor& cursor)
{
    SkipSpace(cursor);
    if (!cursor.AtEnd())
        ++cursor.index; // the opening quotation mark, untested
    const char16_t* text = cursor.text;
    // Most texts hold no escape: they are one piece of the input.
    const int32_t first = cursor.index;
    while (cursor.index < cursor.length && text[cursor.index] != u'"' && text[cursor.index] != u'\\')
        ++cursor.index;
    if (cursor.AtEnd())
        return nullptr;
    if (text[cursor.index] == u'"')
        return cursor.source->Substring(first, cursor.index++ - first);
    auto builder = New<StringBuilder>(cursor.index - first + 16);
    // Carries over what was scanned before the first backslash; the loop starts at the backslash
    // itself.
    builder->Append(cursor.source.Get(), first, cursor.index - first);
    for (;;)
    {
        if (cursor.AtEnd())
            return nullptr;
        // The run of plain characters in one append.
        const int32_t start = cursor.index;
        while (cursor.index < cursor.length && text[cursor.index] != u'"' && text[cursor.index] != u'\\')
            ++cursor.index;
        if (cursor.index > start)
            builder->Append(cursor.source.Get(), start, cursor.index - start);
        if (cursor.AtEnd())
            return nullptr;
        const char16_t c = text[cursor.index++];
        if (c == u'"')
            return builder->ToString();
        // The backslash was the last unit, so there is no letter to read.
        if (cursor.AtEnd())
            return nullptr;
        const char16_t escaped = text[cursor.index++];
        // Zero means that the letter does not stand for a single character; the switch then deals
        // with it.
        if (const char16_t plain = JsonCollections::EscapedCharacter(escaped))
        {
            builder->Append(plain);
            continue;
        }
        switch (escaped)
        {
        case u'u':
        {
            // ReadHex4 does not check the length, so this must come first.
            if (!cursor.HasLeft(4))
                return nullptr;
            const int32_t unit = ReadHex4(text, cursor.index);
            cursor.index += 4;
            if (unit < 0xD800 || unit > 0xDFFF)
            {
                builder->Append(static_cast<char16_t>(unit));
                break;
            }
            // A surrogate is only a character with its partner: an escaped
            // high one followed by an escaped low one.
            if (unit > 0xDBFF || !cursor.HasLeft(6) || text[cursor.index] != u'\\' || text[cursor.index + 1] != u'u')
                RaiseLoneSurrogate(unit);
            // Two units on, past the backslash and the u of the second escape.
            const int32_t low = ReadHex4(text, cursor.index + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                RaiseLoneSurrogate(unit);
            // The whole second escape: backslash, u and four digits.
            cursor.index += 6;
            builder->Append(static_cast<char16_t>(unit));
            builder->Append(static_cast<char16_t>(low));
            break;
        }
        default:
            break; // an unknown escape drops both characters
        }
    }
}

// Returns the index of the number's last character, not the one after it. The first character is
// taken on trust from the token. For "-12," at index 0 the result is 2.
int32_t JsonCodec::NumberEnd(JsonCursor& cursor)
{
    int32_t last = cursor.index;
    while (last + 1 < cursor.length && IsNumberChar(cursor.text[last + 1]))
        ++last;
    return last;
}

Ref<System::Object> JsonCodec::ReadNumber(JsonCursor& cursor)
{
    SkipSpace(cursor);
    const int32_t last = NumberEnd(cursor);
    double value = 0;
    const Aotrun::Number::ParseResult result =
        Aotrun::Number::ParseDouble(std::u16string_view(cursor.text + cursor.index, static_cast<size_t>(last - cursor.index + 1)), value);
    // A piece that is no number raises instead of clearing success, so the exception leaves Decode
    // and no value is returned.
    if (result != Aotrun::Number::ParseResult::Ok)
        Aotrun::Number::RaiseParseFailure(result, "Double");
    cursor.index = last + 1;
    // Numbers come back as boxed doubles, whole ones too: "5" gives 5.0, not an integer.
    return BoxValue(value);
}

Ref<String> JsonCodec::WrittenNumber(double value)
{
    // Whole numbers below 10^15 are their digits in the general format.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return System::Int64::ToString(static_cast<int64_t>(value));
    // Fifteen digits round the largest doubles up past the double range,
    // where no decoder reads them back: those get the digits they need.
    if (std::fabs(value) > kLargestFifteenDigitDouble)
        return System::Double::ToString(value, "R"_s);
    return System::Double::ToString(value);
}

bool JsonCodec::Succeeded() { return Statics().errorPosition == -1; }

int32_t JsonCodec::ErrorPosition() { return Statics().errorPosition; }

Ref<String> JsonCodec::ErrorExcerpt()
{
    const int32_t position = Statics().errorPosition;
    Ref<String> input = Statics().lastInput;
    if (position == -1 || !input)
        return String::Empty();
    // The piece runs from 5 units before the position to 15 after it, cut to the input. For
    // position 10 in 12 units, start is 5 and end is 11, which gives 7 units.
    const int32_t start = position - 5 > 0 ? position - 5 : 0;
    const int32_t end = position + 15 < input->Length() - 1 ? position + 15 : input->Length() - 1;
    // An empty input has an end of -1; without this test Substring would be asked for an empty
    // piece by way of these odd bounds.
    if (end < start)
        return String::Empty();
    return input->Substring(start, end - start + 1);
}

Ref<ArrayList> JsonCodec::DecodeList(Ref<String> json)
{
    // The result is null when the text holds some other kind of value, such as a table, and not
    // just when nothing could be read.
    Ref<ArrayList> list = As<ArrayList>(Decode(json));
    if (KeltoEngine::Debug::get_isDebugBuild() && list)
    {
        Ref<String> prefix = String::FromUtf16(kDecodeListPrefix, WordLength(kDecodeListPrefix));
        for (int32_t i = 0; i < list->Count(); ++i)
            KeltoEngine::Debug::Log(String::Concat(prefix.Get(), Aotrun::TextOf(list->get_Item(i).Get()).Get()));
    }
    return list;
}

Ref<Hashtable> JsonCodec::DecodeTable(Ref<String> json)
{
    Ref<Hashtable> table = As<Hashtable>(Decode(json));
    if (KeltoEngine::Debug::get_isDebugBuild())
    {
        Ref<String> prefix = String::FromUtf16(kDecodeTablePrefix, WordLength(kDecodeTablePrefix));
        // Unlike DecodeList this logs one line for the whole table, and does so even when there is
        // none.
        KeltoEngine::Debug::Log(String::Concat(prefix.Get(), Aotrun::TextOf(table.Get()).Get()));
    }
    return table;
}

// ---- encoding ----

Ref<String> JsonCodec::Encode(Ref<System::Object> value)
{
    auto builder = New<StringBuilder>(BuilderCapacity);
    // One value that cannot be written, at whatever level, fails the whole text; the part already
    // in the builder is dropped.
    if (!WriteValue(value, builder, 0))
        return nullptr;
    return builder->ToString();
}

Ref<String> JsonCodec::ToJson(Ref<Hashtable> table) { return Encode(table); }

Ref<String> JsonCodec::ToJson(Ref<ArrayList> list) { return Encode(list); }

// Counts depth from 0 whatever builder already holds. Other values, null among them, return false
// with nothing written; a failure further inside leaves the text written so far in builder.
bool JsonCodec::WriteTableOrList(Ref<System::Object> value, Ref<StringBuilder> builder)
{
    if (Ref<Hashtable> table = As<Hashtable>(value))
        return WriteTable(table, builder, 0);
    if (Ref<ArrayList> list = As<ArrayList>(value))
        return WriteList(list, builder, 0);
    return false;
}

// Finds the form by the value's class and returns false for a class it has no form for. The
// callers pass that false up at once.
bool JsonCodec::WriteValue(Ref<System::Object> value, Ref<StringBuilder> builder, int32_t depth)
{
    System::Object* raw = value.Get();
    if (raw == nullptr)
    {
        AppendWord(builder.Get(), kNullWord);
        return true;
    }
    RtClass* klass = raw->GetRtClass();
    if (JsonCollections::IsArray(raw))
        return WriteList(JsonCollections::ElementsOf(raw), builder, depth);
    if (klass == String::GetClass())
    {
        WriteText(static_cast<String*>(raw), builder);
        return true;
    }
    if (klass == ClassOf<char16_t>())
    {
        // A single character has no form of its own in JSON and becomes a text of one unit.
        const char16_t unit = Unbox<char16_t>(raw);
        WriteText(String::FromUtf16(&unit, 1), builder);
        return true;
    }
    if (klass == ClassOf<System::Decimal>())
    {
        // Decimals are written in quotation marks, so Decode gives them back as a String and not
        // as a number.
        WriteText(Unbox<System::Decimal>(raw).ToString(), builder);
        return true;
    }
    if (Ref<Hashtable> table = As<Hashtable>(value))
        return WriteTable(table, builder, depth);
    if (JsonCollections::IsStringMap(raw))
    {
        WriteStringMap(value, builder);
        return true;
    }
    // A null here means that the value is no list, and the tests for bool and numbers follow.
    if (Ref<ArrayList> list = JsonCollections::ElementsOf(raw))
        return WriteList(list, builder, depth);
    if (klass == ClassOf<bool>())
    {
        AppendWord(builder.Get(), Unbox<bool>(raw) ? kTrueWord : kFalseWord);
        return true;
    }
    if (JsonCollections::IsPrimitiveNumber(raw))
    {
        WriteNumber(NumberAsDouble(raw), builder);
        return true;
    }
    return false;
}

bool JsonCodec::WriteTable(Ref<Hashtable> table, Ref<StringBuilder> builder, int32_t depth)
{
    // A table holding itself would never end.
    if (depth >= MaxDepth)
        return false;
    builder->Append(u'{');
    bool first = true;
    for (System::Collections::DictionaryEntry entry : *table)
    {
        if (!first)
            builder->Append(u',');
        first = false;
        // Names in JSON are texts, so a key of another class is written by its text form. The
        // order of members is that of the Hashtable's enumeration, not the order in which they
        // were added.
        WriteText(Aotrun::TextOf(entry.Key.Get()), builder);
        builder->Append(u':');
        if (!WriteValue(entry.Value, builder, depth + 1))
            return false;
    }
    builder->Append(u'}');
    return true;
}

// Keys and values are both texts, so nothing can nest or fail here: it takes no depth and returns
// nothing.
void JsonCodec::WriteStringMap(Ref<System::Object> map, Ref<StringBuilder> builder)
{
    builder->Append(u'{');
    JsonCollections::DictionaryView view(map.Get());
    bool first = true;
    for (int32_t slot = 0; slot < view.Slots(); ++slot)
    {
        // Slots that hold no entry are passed over before the comma is written, so they leave no
        // gap in the text.
        if (!view.IsLive(slot))
            continue;
        if (!first)
            builder->Append(u',');
        first = false;
        WriteText(As<String>(view.KeyAt(slot)), builder);
        builder->Append(u':');
        // A null value becomes an empty text here, whereas a null in a Hashtable is written as the
        // word null.
        WriteText(As<String>(view.ValueAt(slot)), builder);
    }
    builder->Append(u'}');
}

bool JsonCodec::WriteList(Ref<ArrayList> list, Ref<StringBuilder> builder, int32_t depth)
{
    // Depth starts at 0, so lists and tables may nest MaxDepth levels, the same number that the
    // decoder reads.
    if (depth >= MaxDepth)
        return false;
    builder->Append(u'[');
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        if (i > 0)
            builder->Append(u',');
        if (!WriteValue(list->get_Item(i), builder, depth + 1))
            return false;
    }
    builder->Append(u']');
    return true;
}

// Writes plain ASCII: units from 0x20 to 0x7E stand as they are, apart from the quotation mark and
// the backslash, and the rest are escaped. A null text is written as an empty one.
void JsonCodec::WriteText(Ref<String> text, Ref<StringBuilder> builder)
{
    builder->Append(u'"');
    if (text)
    {
        const char16_t* units = text->Chars();
        const int32_t length = text->Length();
        int32_t runStart = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            const char16_t c = units[i];
            if (c >= 0x20 && c <= 0x7E && c != u'"' && c != u'\\')
                continue;
            // Plain units are held back and appended as one run when an escape interrupts them. In
            // a"b the mark at 1 flushes the a, runStart becomes 2, and the b follows after the
            // loop.
            if (i > runStart)
                builder->Append(text.Get(), runStart, i - runStart);
            runStart = i + 1;
            switch (c)
            {
            case u'"':
                AppendEscape(builder.Get(), u'"');
                break;
            case u'\\':
                AppendEscape(builder.Get(), u'\\');
                break;
            case u'\b':
                AppendEscape(builder.Get(), u'b');
                break;
            case u'\f':
                AppendEscape(builder.Get(), u'f');
                break;
            case u'\n':
                AppendEscape(builder.Get(), u'n');
                break;
            case u'\r':
                AppendEscape(builder.Get(), u'r');
                break;
            case u'\t':
                AppendEscape(builder.Get(), u't');
                break;
            default:
            {
                // A pair is written as its two units; a surrogate without
                // its partner is no character, and its escape would not read
                // back: it is written as the replacement character.
                char16_t unit = c;
                const bool high = c >= 0xD800 && c <= 0xDBFF;
                if (high && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                {
                    AppendUnitEscape(builder.Get(), c);
                    unit = units[++i];
                    runStart = i + 1;
                }
                else if (c >= 0xD800 && c <= 0xDFFF)
                    unit = 0xFFFD;
                AppendUnitEscape(builder.Get(), unit);
                break;
            }
            }
        }
        // The run after the last escape, or the whole text when it needed none.
        if (length > runStart)
            builder->Append(text.Get(), runStart, length - runStart);
    }
    builder->Append(u'"');
}

void JsonCodec::WriteNumber(double value, Ref<StringBuilder> builder)
{
    // JSON has no words for these.
    if (!std::isfinite(value))
    {
        AppendWord(builder.Get(), kNullWord);
        return;
    }
    builder->Append(WrittenNumber(value).Get());
}
} // namespace Game

KELTO_REGISTER_VALUE_TYPE(Game::JsonToken, "Assembly-CSharp", "Game", "JsonToken") {}
KELTO_REGISTER_CLASS(Game::JsonCodec, "Assembly-CSharp", "Game", "JsonCodec")
{
    // Abstract and sealed together are how .NET marks a static class: it can be neither created
    // nor derived from.
    c.Abstract();
    c.Sealed();
}
