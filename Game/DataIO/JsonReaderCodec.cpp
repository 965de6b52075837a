/*
 * Decodes JSON text by recursive descent and encodes values by their runtime class. Each Decode
 * makes one Parser, whose position moves forward through the text: TakeToken names what comes
 * next, and ReadByToken hands over to the reader for that kind, which calls back for nested
 * values. Each Encode makes one Writer, whose methods append to one builder and pass the depth
 * down as an argument. Readers depend on what TakeToken has consumed, so the two must be changed
 * together. Nesting is limited both ways by JsonCodec::MaxDepth.
 */
#include "Game/DataIO/JsonReaderCodec.h"

#include "Game/DataIO/JsonCollections.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"
#include "Platform/Aotrun/System/Decimal.h"
#include "Platform/Aotrun/System/Formatting.h"
#include "Platform/Aotrun/System/Number.h"

#include <cmath>

namespace Game
{
using System::String;
using System::Collections::ArrayList;
using System::Collections::Hashtable;
using System::Text::StringBuilder;
using JsonTable = System::Collections::Generic::Dictionary<String, System::Object>;
using JsonList = System::Collections::Generic::List<System::Object>;

// One level of objects and lists for as long as one is read, however its
// read ends; past MaxDepth the decode stops.
struct JsonReaderNesting
{
    explicit JsonReaderNesting(JsonReaderCodec::Parser* parser) : m_Parser(parser)
    {
        // The value at depth 512 is still read; the 513th level sets tooDeep. Nothing clears the
        // flag again, so each enclosing reader sees it after its nested read and returns null too.
        if (++m_Parser->depth > JsonCodec::MaxDepth)
            m_Parser->tooDeep = true;
    }
    // Runs on each return and on a raised exception, so siblings do not add up: a list of 1000
    // empty lists reaches depth 2.
    ~JsonReaderNesting() { --m_Parser->depth; }
    JsonReaderNesting(const JsonReaderNesting&) = delete;
    JsonReaderNesting& operator=(const JsonReaderNesting&) = delete;

private:
    Ref<JsonReaderCodec::Parser> m_Parser;
};

namespace
{
// Where a word (a number, a keyword, anything else) ends.
bool IsWordBreak(int32_t c)
{
    switch (c)
    {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'{':
    case u'}':
    case u'[':
    case u']':
    case u',':
    case u':':
    case u'"':
        return true;
    default:
        return false;
    }
}

bool SameText(String* text, const char16_t* word)
{
    // The whole word must match, in the same case: "True" and "nullx" are not keywords.
    const std::u16string_view view = text->View();
    return view == std::u16string_view(word);
}

[[noreturn]] void RaiseBadEscape() { Raise<System::FormatException>("Could not find any recognizable digits."); }

// Closes the parser however its decode ends.
struct CloseOnExit
{
    JsonReaderCodec::Parser* parser;
    ~CloseOnExit() { parser->Close(); }
};

} // namespace

Ref<System::Object> JsonReaderCodec::Decode(Ref<String> json)
{
    if (!json)
        return nullptr;
    return Parser::Parse(json);
}

Ref<String> JsonReaderCodec::Encode(Ref<System::Object> value) { return Writer::Write(value); }

// ---- Parser ----

Ref<System::Object> JsonReaderCodec::Parser::Parse(Ref<String> json)
{
    auto parser = New<Parser>();
    parser->json = json;
    // Declared after parser, so it is destroyed first and the raw pointer still points to a live
    // object when Close runs, even if a bad escape raises.
    CloseOnExit closer{parser.Get()};
    Ref<System::Object> value = parser->ReadValue();
    return parser->tooDeep ? nullptr : value;
}

void JsonReaderCodec::Parser::Close() { json = nullptr; }

int32_t JsonReaderCodec::Parser::Peek() const
{
    String* text = json.Get();
    // A closed parser has no text and answers like one at its end, so callers need a single test
    // for -1.
    return text != nullptr && position < text->Length() ? text->Chars()[position] : -1;
}

int32_t JsonReaderCodec::Parser::Read()
{
    const int32_t c = Peek();
    // The position stays put at the end, so repeated reads keep giving -1 and lengths computed as
    // position - start stay right.
    if (c >= 0)
        ++position;
    return c;
}

void JsonReaderCodec::Parser::SkipSpace()
{
    for (int32_t c = Peek(); c >= 0 && JsonCodec::IsSpace(static_cast<char16_t>(c)); c = Peek())
        Read();
}

// Commas, closing marks and words are consumed here. Quotation marks, colons, opening marks and
// the first character of a number are left for the caller, which must read them itself.
JsonToken JsonReaderCodec::Parser::TakeToken()
{
    SkipSpace();
    const int32_t c = Peek();
    if (c < 0)
        return JsonToken::None;
    switch (c)
    {
    case u'"':
        return JsonToken::Text;
    case u',':
        Read();
        return JsonToken::Comma;
    case u':':
        return JsonToken::Colon;
    case u'[':
        return JsonToken::ListOpen;
    case u']':
        Read();
        return JsonToken::ListClose;
    case u'{':
        return JsonToken::ObjectOpen;
    case u'}':
        Read();
        return JsonToken::ObjectClose;
    default:
        break;
    }
    if (c == u'-' || (c >= u'0' && c <= u'9'))
        return JsonToken::Number;
    // Every word break was skipped as white space or handled by the switch, so the word has at
    // least one character and the position moves on even when the word is unknown.
    Ref<String> word = NextWord();
    if (SameText(word.Get(), JsonCodec::kFalseWord))
        return JsonToken::False;
    if (SameText(word.Get(), JsonCodec::kTrueWord))
        return JsonToken::True;
    if (SameText(word.Get(), JsonCodec::kNullWord))
        return JsonToken::Null;
    return JsonToken::None;
}

Ref<String> JsonReaderCodec::Parser::NextWord()
{
    const int32_t start = position;
    while (Peek() >= 0 && !IsWordBreak(Peek()))
        Read();
    return json->Substring(start, position - start);
}

Ref<System::Object> JsonReaderCodec::Parser::ReadValue() { return ReadByToken(TakeToken()); }

Ref<System::Object> JsonReaderCodec::Parser::ReadByToken(JsonToken token)
{
    switch (token)
    {
    case JsonToken::Text:
        return ReadText();
    case JsonToken::Number:
        return ReadNumber();
    case JsonToken::ObjectOpen:
        return ReadTable();
    case JsonToken::ListOpen:
        return ReadList();
    case JsonToken::True:
        return BoxValue(true);
    case JsonToken::False:
        return BoxValue(false);
    default:
        // An unknown word lands here as None, so the member in {"a":abc} is stored with a null
        // value and the object goes on.
        return nullptr;
    }
}

Ref<System::Object> JsonReaderCodec::Parser::ReadTable()
{
    Read(); // "{"
    JsonReaderNesting nesting(this);
    if (tooDeep)
        return nullptr;
    auto table = New<JsonTable>();
    for (;;)
    {
        // Commas are skipped wherever a member could begin, so {,,} reads as an empty table.
        const JsonToken token = TakeToken();
        if (token == JsonToken::None)
            return nullptr;
        if (token == JsonToken::ObjectClose)
            return table;
        if (token == JsonToken::Comma)
            continue;
        Ref<String> key = As<String>(ReadText());
        if (TakeToken() != JsonToken::Colon)
            return nullptr;
        // TakeToken recognises the colon without consuming it; left in place, it would be the
        // first token of the value and read as null.
        Read(); // ":"
        Ref<System::Object> value = ReadValue();
        // Checked before storing, so a decode that went too deep unwinds at once instead of
        // reading on from the middle of the nested value.
        if (tooDeep)
            return nullptr;
        // A repeated key replaces the earlier value: {"a":1,"a":2} keeps 2.
        table->set_Item(key, value);
    }
}

Ref<System::Object> JsonReaderCodec::Parser::ReadList()
{
    Read(); // "["
    JsonReaderNesting nesting(this);
    if (tooDeep)
        return nullptr;
    auto list = New<JsonList>();
    for (;;)
    {
        const JsonToken token = TakeToken();
        // None is also the answer for an unknown word, so [1,abc] makes the whole list null,
        // unlike an unknown word as an object's value.
        if (token == JsonToken::None)
            return nullptr;
        if (token == JsonToken::ListClose)
            return list;
        if (token == JsonToken::Comma)
            continue;
        // A colon is never read as an element: the list fails.
        if (token == JsonToken::Colon)
            return nullptr;
        // The token already taken is passed on. ReadValue would take another one, and a keyword,
        // being consumed already, would be lost.
        Ref<System::Object> value = ReadByToken(token);
        if (tooDeep)
            return nullptr;
        list->Add(value);
    }
}

Ref<System::Object> JsonReaderCodec::Parser::ReadText()
{
    Read(); // the opening quotation mark
    auto builder = New<StringBuilder>();
    for (;;)
    {
        // The run of plain characters in one append.
        const int32_t start = position;
        for (int32_t c = Peek(); c >= 0 && c != u'"' && c != u'\\'; c = Peek())
            Read();
        if (position > start)
            builder->Append(json.Get(), start, position - start);
        const int32_t c = Read();
        // A text without its closing mark is kept as far as it goes: "abc cut off there still
        // gives abc.
        if (c != u'\\')
            break; // the closing quotation mark, or the end of the text
        const int32_t escaped = Read();
        // A backslash that ends the input is dropped, and the text before it is returned.
        if (escaped < 0)
            break;
        if (const char16_t plain = JsonCollections::EscapedCharacter(escaped))
        {
            builder->Append(plain);
            continue;
        }
        switch (escaped)
        {
        case u'u':
        {
            int32_t unit = 0;
            for (int32_t i = 0; i < 4; ++i)
            {
                const int32_t digit = JsonCollections::HexDigitValue(Read()); // the end of the text is no digit either
                if (digit < 0)
                    RaiseBadEscape();
                unit = unit * 16 + digit;
            }
            builder->Append(static_cast<char16_t>(unit));
            break;
        }
        default:
            break; // an unknown escape appends nothing
        }
    }
    return builder->ToString();
}

Ref<System::Object> JsonReaderCodec::Parser::ReadNumber()
{
    // The number's first character is still unread, so the word holds all of it, sign included.
    Ref<String> word = NextWord();
    const std::u16string_view text = word->View();
    // The spelling decides the type, not the value: 1000 is boxed as a 64-bit integer, 1e3 as a
    // double.
    if (text.find_first_of(u".eE") == std::u16string_view::npos)
    {
        int64_t integer = 0;
        // An integer outside the 64-bit range becomes 0 and is not retried as a double.
        if (Aotrun::Number::ParseInt64(text, INT64_MIN, INT64_MAX, integer) != Aotrun::Number::ParseResult::Ok)
            integer = 0;
        return BoxValue(integer);
    }
    double real = 0;
    if (Aotrun::Number::ParseDouble(text, real) != Aotrun::Number::ParseResult::Ok)
        real = 0;
    return BoxValue(real);
}

// ---- Writer ----

Ref<String> JsonReaderCodec::Writer::Write(Ref<System::Object> value)
{
    auto writer = New<Writer>();
    writer->builder = New<StringBuilder>();
    writer->WriteValue(value, 0);
    return writer->builder->ToString();
}

// Classes with a form of their own are tested first, and WriteOther takes the rest, so a new kind
// needs its branch before that last one.
void JsonReaderCodec::Writer::WriteValue(Ref<System::Object> value, int32_t depth)
{
    System::Object* raw = value.Get();
    if (raw == nullptr)
    {
        builder->Append("null");
        return;
    }
    RtClass* klass = raw->GetRtClass();
    if (klass == String::GetClass())
        WriteText(static_cast<String*>(raw));
    else if (klass == ClassOf<bool>())
        builder->Append(Unbox<bool>(raw) ? "true" : "false");
    else if (JsonCollections::IsArray(raw) || JsonCollections::IsGenericList(raw) || Is<ArrayList>(raw))
        WriteList(value, depth);
    else if (Is<Hashtable>(raw) || JsonCollections::IsGenericDictionary(raw))
        WriteTable(value, depth);
    else if (klass == ClassOf<char16_t>())
    {
        // A character is written as a text of length one, quoted and escaped like any other.
        const char16_t unit = Unbox<char16_t>(raw);
        WriteText(String::FromUtf16(&unit, 1));
    }
    else
        WriteOther(value);
}

void JsonReaderCodec::Writer::WriteList(Ref<System::Object> list, int32_t depth)
{
    // The outermost list has depth 0, so 512 levels are written and the next one raises. This also
    // ends the recursion for a list that contains itself.
    if (depth >= JsonCodec::MaxDepth)
        RaiseArgument("The value nests more lists and dictionaries than JSON is written for (512).", "value");
    Ref<ArrayList> elements = JsonCollections::ElementsOf(list.Get());
    builder->Append(u'[');
    for (int32_t i = 0; i < elements->Count(); ++i)
    {
        if (i > 0)
            builder->Append(u',');
        WriteValue(elements->get_Item(i), depth + 1);
    }
    builder->Append(u']');
}

void JsonReaderCodec::Writer::WriteTable(Ref<System::Object> table, int32_t depth)
{
    if (depth >= JsonCodec::MaxDepth)
        RaiseArgument("The value nests more lists and dictionaries than JSON is written for (512).", "value");
    builder->Append(u'{');
    bool first = true;
    // Both branches below write through this, sharing first, so the comma goes before each member
    // but the first. Keys become text whatever their type: an integer key 7 is written as "7".
    auto member = [&](Ref<System::Object> key, Ref<System::Object> value) {
        if (!first)
            builder->Append(u',');
        first = false;
        WriteText(Aotrun::TextOf(key.Get()));
        builder->Append(u':');
        WriteValue(value, depth + 1);
    };
    if (Ref<Hashtable> hashtable = As<Hashtable>(table))
    {
        for (System::Collections::DictionaryEntry entry : *hashtable)
            member(entry.Key, entry.Value);
    }
    else
    {
        // WriteValue sends only hashtables and generic dictionaries here, so what is no Hashtable
        // fits the view. Free slots are passed over before member runs and leave no stray comma.
        JsonCollections::DictionaryView view(table.Get());
        for (int32_t slot = 0; slot < view.Slots(); ++slot)
            if (view.IsLive(slot))
                member(view.KeyAt(slot), view.ValueAt(slot));
    }
    builder->Append(u'}');
}

void JsonReaderCodec::Writer::WriteText(Ref<String> text) { JsonCodec::WriteText(text, builder); }

void JsonReaderCodec::Writer::WriteOther(Ref<System::Object> value)
{
    System::Object* raw = value.Get();
    // Decimals are caught before the primitive test, which does not list them and would have them
    // written in quotation marks.
    if (raw->GetRtClass() == ClassOf<System::Decimal>())
    {
        builder->Append(Unbox<System::Decimal>(raw).ToString().Get());
        return;
    }
    // Enumerations and objects of other classes end up as their quoted text.
    if (!JsonCollections::IsPrimitiveNumber(raw))
    {
        WriteText(Aotrun::TextOf(raw));
        return;
    }
    // The order matters: NaN and the infinities must be caught before the double branch, since
    // WrittenNumber takes finite values. Float and unsigned values fall to the last branch.
    const Aotrun::BoxedNumber number = Aotrun::ReadBoxedNumber(raw);
    // JSON has no words for these.
    if (number.floating && !std::isfinite(number.real))
        builder->Append("null");
    else if (raw->GetRtClass() == ClassOf<double>())
        builder->Append(JsonCodec::WrittenNumber(number.real).Get());
    else if (!number.floating && !number.isUnsigned)
        builder->Append(number.integer);
    else
        builder->Append(Aotrun::PrimitiveText(raw, {}).Get());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::JsonReaderCodec, "Assembly-CSharp", "Game", "JsonReaderCodec")
{
    // Abstract and sealed together mark a static class in the runtime's terms: it has no
    // instances, while Parser and Writer below are created per call.
    c.Abstract();
    c.Sealed();
}
KELTO_REGISTER_CLASS(Game::JsonReaderCodec::Parser, "Assembly-CSharp", "Game", "JsonReaderCodec/Parser") {}
KELTO_REGISTER_CLASS(Game::JsonReaderCodec::Writer, "Assembly-CSharp", "Game", "JsonReaderCodec/Writer") {}
