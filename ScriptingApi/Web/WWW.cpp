// Each internal call resolves once, by full signature.
#include "ScriptingApi/Web/WWW.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/KeltoException.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Web/WWWEscaping.h"
#include "ScriptingApi/Web/WWWForm.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Text/Encoding.h"

#include <cctype>
#include <string>

namespace KeltoEngine
{
using namespace Aotrun;
using System::Text::Encoding;

namespace
{
using RawStrings = ArrayOf<Ref<System::String>>;

// Goes through the virtual ToString, so values of a Hashtable need not be strings: a boxed 5 is
// sent as "5". Null raises NullReferenceException.
Ref<System::String> TextOf(System::Object* value)
{
    if (!value)
        RaiseNullReference();
    return value->ToString();
}

std::string TrimmedOf(const std::string& text, const char* characters)
{
    // Text made up entirely of the given characters returns early; past that point a last kept
    // character exists and the length cannot wrap. Example: "utf-8" in double quotes starts at 1
    // and ends at 5, so 5 characters remain.
    const size_t start = text.find_first_not_of(characters);
    if (start == std::string::npos)
        return std::string();
    return text.substr(start, text.find_last_not_of(characters) - start + 1);
}

// substr shortens itself on a line of fewer than five characters, so a short or empty line
// compares unequal instead of throwing.
bool StartsWithStatusLine(std::u16string_view line) { return line.substr(0, 5) == u"HTTP/"; }
} // namespace

void WWW::ctor(Ref<String> url) { InitWWW(url, nullptr, nullptr); }

void WWW::ctor(Ref<String> url, Ref<WWWForm> form)
{
    // A null form raises NullReferenceException here, before the engine is asked to start
    // anything.
    Ref<Strings> headers = FlattenHeaders(form->get_requestHeaders());
    Ref<Bytes> body = form->get_body();
    InitWWW(url, body, headers);
}

void WWW::ctor(Ref<String> url, Ref<Bytes> postData, Ref<Headers> headers)
{
    // Null headers stay null all the way to the engine, as does a null body.
    InitWWW(url, postData, FlattenHeaders(headers));
}

void WWW::InitWWW(Ref<String> url, Ref<Bytes> postData, Ref<Strings> headers)
{
    // The signature string and the function pointer type have to be changed together, since the
    // compiler cannot check one against the other. The headers arrive as one array of alternating
    // names and values.
    KELTO_ICALL(void (*)(System::Object*, System::String*, ArrayOf<uint8_t>*, RawStrings*),
                "KeltoEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])")(this, url.Get(),
                                                                                         postData.Get(), headers.Get());
}

void WWW::DestroyWWW(bool cancel)
{
    KELTO_ICALL(void (*)(System::Object*, bool), "KeltoEngine.WWW::DestroyWWW(System.Boolean)")(this, cancel);
}

// Finalization is not suppressed, so DestroyWWW can run a second time from Finalize and has to
// accept a request that is already released.
void WWW::Dispose() { DestroyWWW(true); }

void WWW::Finalize()
{
    // The base finalizer runs also when the release raises.
    try
    {
        DestroyWWW(false);
    }
    catch (const ManagedException&)
    {
    }
    System::Object::Finalize();
}

bool WWW::get_isDone()
{
    return KELTO_ICALL(bool (*)(System::Object*), "KeltoEngine.WWW::get_isDone()")(this);
}

Ref<System::String> WWW::get_error()
{
    return KELTO_ICALL(System::String * (*)(System::Object*), "KeltoEngine.WWW::get_error()")(this);
}

Ref<Texture2D> WWW::GetTexture(bool markNonReadable)
{
    // The cast is unchecked and relies on the engine returning a Texture2D or null. Nothing is
    // kept here, so each call asks the engine again.
    return Ref<Texture2D>(static_cast<Texture2D*>(KELTO_ICALL(System::Object * (*)(System::Object*, bool),
                                                              "KeltoEngine.WWW::GetTexture(System.Boolean)")(
        this, markNonReadable)));
}

Ref<Texture2D> WWW::get_texture() { return GetTexture(false); }

Ref<Array<uint8_t>> WWW::get_bytes()
{
    return KELTO_ICALL(ArrayOf<uint8_t> * (*)(System::Object*), "KeltoEngine.WWW::get_bytes()")(this);
}

Ref<System::String> WWW::get_responseHeadersString()
{
    return KELTO_ICALL(System::String * (*)(System::Object*), "KeltoEngine.WWW::get_responseHeadersString()")(this);
}

Ref<WWW::Headers> WWW::get_responseHeaders()
{
    // Also raises for a disposed request, through get_isDone. The table is parsed anew on each
    // call, so changes a caller makes to it do not reach the request.
    if (!get_isDone())
        Raise<KeltoException>(kNotDoneHeadersMessage);
    return ParseHeaderString(get_responseHeadersString());
}

Ref<System::String> WWW::get_text()
{
    if (!get_isDone())
        Raise<KeltoException>(kNotDoneTextMessage);
    // Decodes the whole body on each call. A failed request has an empty body and therefore gives
    // empty text.
    Ref<Encoding> encoding = GetTextEncoding();
    Ref<Bytes> bytes = get_bytes();
    return encoding->GetString(bytes.Get(), 0, bytes->Length());
}

Ref<Encoding> WWW::GetTextEncoding()
{
    Ref<Headers> headers = get_responseHeaders();
    Ref<String> contentType;
    // ParseHeaderString stores names in upper case, hence the spelling of the key.
    if (!headers->TryGetValue("CONTENT-TYPE"_s, &contentType) || !contentType)
        return Encoding::get_UTF8();
    std::string value = contentType->ToUtf8();
    std::string lower = value;
    // Lowering byte by byte keeps the length, so a position found in the copy is valid in the
    // original, from which the charset is then read in its own case. The cast to unsigned char is
    // needed because tolower is undefined for negative values.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("charset");
    if (at == std::string::npos)
        return Encoding::get_UTF8();
    const size_t equals = value.find('=', at);
    if (equals == std::string::npos)
        return Encoding::get_UTF8();
    // Blanks are trimmed outside the quotes, then the quotes, then blanks inside them: " utf-8 "
    // in quotes ends up as utf-8.
    std::string name = TrimmedOf(value.substr(equals + 1), " \t\r\n");
    name = TrimmedOf(name, "'\"");
    name = TrimmedOf(name, " \t\r\n");
    // Drops further parameters: ISO-8859-1; format=flowed leaves ISO-8859-1.
    const size_t semicolon = name.find(';');
    if (semicolon != std::string::npos)
        name = name.substr(0, semicolon);
    Ref<Encoding> found;
    Ref<String> charset = String::New(name);
    // An unknown name makes GetEncoding raise. That is turned into null, so a server naming an odd
    // charset costs a log line and a UTF-8 fallback, not the text.
    TryCatch<System::Exception>([&] { found = Encoding::GetEncoding(charset.Get()); },
                                [&](Ref<System::Exception>) { found = nullptr; });
    if (found)
        return found;
    Debug::Log(String::Concat("Unsupported encoding: '"_s, charset, "'"_s));
    return Encoding::get_UTF8();
}

Ref<WWW::Strings> WWW::FlattenHeaders(Ref<System::Collections::Hashtable> headers)
{
    if (!headers)
        return nullptr;
    Ref<Strings> flat = Array<System::String>::New(2 * headers->Count());
    int32_t at = 0;
    // The order of the pairs is whatever the table enumerates; what counts is that a value
    // directly follows its name.
    for (const System::Collections::DictionaryEntry entry : *headers)
    {
        flat->Data()[at++] = TextOf(entry.Key.Get());
        flat->Data()[at++] = TextOf(entry.Value.Get());
    }
    return flat;
}

Ref<WWW::Strings> WWW::FlattenHeaders(Ref<Headers> headers)
{
    if (!headers)
        return nullptr;
    // Two slots per entry, matching the two writes in the loop.
    Ref<Strings> flat = Array<System::String>::New(2 * headers->Count());
    int32_t at = 0;
    for (auto [key, value] : *headers)
    {
        flat->Data()[at++] = TextOf(key.Get());
        flat->Data()[at++] = TextOf(value.Get());
    }
    return flat;
}

Ref<WWW::Headers> WWW::ParseHeaderString(Ref<String> text)
{
    if (!text)
        Raise<System::ArgumentException>("input was null to the parsing function.");
    Ref<Headers> headers = New<Headers>();
    const std::u16string_view all = text->View();
    size_t start = 0;
    bool first = true;
    while (start < all.size())
    {
        // Ends a line at CR or LF, whichever comes first. The code after it then steps over one
        // break, taking CRLF as a single one, so the loop moves forward even on blank lines.
        size_t end = all.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos)
            end = all.size();
        const std::u16string_view line = all.substr(start, end - start);
        start = end;
        if (start < all.size() && all[start] == u'\r')
        {
            ++start;
            if (start < all.size() && all[start] == u'\n')
                ++start;
        }
        else if (start < all.size())
            ++start;
        const bool isFirst = first;
        first = false;
        // A status line is recognised in first place alone; a first line that does not start with
        // HTTP/ is read as an ordinary header.
        if (isFirst && StartsWithStatusLine(line))
        {
            headers->set_Item("STATUS"_s, String::FromUtf16(line.data(), static_cast<int32_t>(line.size())));
            continue;
        }
        // The first ": " splits the line, so a value may contain further ones. Lines without it
        // are skipped silently.
        const size_t separator = line.find(u": ");
        if (separator == std::u16string_view::npos)
            continue;
        Ref<String> name = String::FromUtf16(line.data(), static_cast<int32_t>(separator))->ToUpperInvariant();
        // set_Item replaces an earlier value of the same name, where Add would raise. In "A: 1"
        // the separator is at 1, the value starts at 3 and is 4 - 1 - 2 = 1 character long;
        // "X-Empty: " gives length 0.
        headers->set_Item(name, String::FromUtf16(line.data() + separator + 2,
                                                  static_cast<int32_t>(line.size() - separator - 2)));
    }
    return headers;
}

Ref<Encoding> WWW::get_asciiEncoding() { return Encoding::get_ASCII(); }

Ref<System::String> WWW::EscapeUrlString(Ref<String> s) { return EscapeUrlString(s, Encoding::get_UTF8()); }

Ref<System::String> WWW::EscapeUrlString(Ref<String> s, Ref<Encoding> e)
{
    if (!s)
        return nullptr;
    // Tested before the encoding, so an empty string with a null encoding still gives an empty
    // string, not null.
    if (s->Length() == 0)
        return String::Empty();
    if (!e)
        return nullptr;
    return WWWEscaping::EncodeUrl(s, e);
}

Ref<System::String> WWW::UnescapeUrlString(Ref<String> s) { return UnescapeUrlString(s, Encoding::get_UTF8()); }

Ref<System::String> WWW::UnescapeUrlString(Ref<String> s, Ref<Encoding> e)
{
    if (!s)
        return nullptr;
    // With neither character present there is nothing to decode, and the caller gets the same
    // instance back without a copy; the encoding is not looked at.
    if (s->IndexOf(u'%') < 0 && s->IndexOf(u'+') < 0)
        return s;
    return WWWEscaping::DecodeUrl(s, e);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::WWW, "KeltoEngine", "KeltoEngine", "WWW") { c.Implements<System::IDisposable>(); }
