/*
 * Collects form fields and turns them into a request's content type and body. Four parallel lists
 * hold the fields, one index per field, so each add must append to all four. The adds only store;
 * get_requestHeaders and get_body pick the format from hasBinaryFields when they are called. Both
 * settle the boundary first, and a boundary that collides with nothing is kept, so header and body
 * agree as long as the fields stay the same between the two calls. Add every field before asking
 * for either.
 */
#include "ScriptingApi/Web/WWWForm.h"

#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Web/WWWEscaping.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Text/Encoding.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace KeltoEngine
{
using namespace Aotrun;
using System::Text::Encoding;

namespace
{
constexpr int32_t kBoundaryLength = 40;
constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

void Append(std::vector<uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void Append(std::vector<uint8_t>& out, Array<uint8_t>* bytes)
{
    out.insert(out.end(), bytes->Data(), bytes->Data() + bytes->Length());
}

// Raises for a null string, so a field added with a null name fails when the multipart body is
// built, not when it is added.
std::string Utf8Of(System::String* text)
{
    if (!text)
        RaiseArgumentNull("s");
    return text->ToUtf8();
}

// RFC 2047: a name that is not plain printable ASCII goes as an encoded word.
std::string HeaderName(System::String* text)
{
    const std::string utf8 = Utf8Of(text);
    // Line breaks and other control characters fail the seven-bit test too, so they are written
    // escaped and cannot end the header line. A plain name holding "=?" is encoded as well, since
    // a reader could take it for an encoded word. The name U+00E9 becomes "=?utf-8?Q?=C3=A9?=".
    if (WWWEscaping::IsSevenBitClean(text, Encoding::get_UTF8()) && utf8.find("=?") == std::string::npos)
        return utf8;
    return "=?utf-8?Q?" + WWWEscaping::EncodeQ(text, Encoding::get_UTF8())->ToUtf8() + "?=";
}

bool Contains(const uint8_t* data, size_t size, const std::vector<uint8_t>& needle)
{
    // The search returns the end of the data when nothing matches, so empty data never counts as a
    // collision.
    return std::search(data, data + size, needle.begin(), needle.end()) != data + size;
}
} // namespace

void WWWForm::ctor()
{
    values = New<System::Collections::Generic::List<Bytes>>();
    names = New<System::Collections::Generic::List<String>>();
    fileNames = New<System::Collections::Generic::List<String>>();
    contentTypes = New<System::Collections::Generic::List<String>>();
    boundary = Array<uint8_t>::New(kBoundaryLength);
    DrawBoundary();
}

void WWWForm::DrawBoundary()
{
    for (int32_t i = 0; i < kBoundaryLength; ++i)
    {
        // Draws one of 62 values, 48 to 109, and closes the gaps between digits, capitals and
        // small letters in ASCII. 48 to 57 stay digits; 58 becomes 65 ("A"); 84 becomes 91 and
        // then 97 ("a"); 109 becomes 116 and then 122 ("z"). The second test must see the already
        // shifted value.
        int32_t c = Random::Range(48, 110);
        if (c > 57)
            c += 7;
        if (c > 90)
            c += 6;
        boundary->Data()[i] = static_cast<uint8_t>(c);
    }
}

void WWWForm::MakeBoundaryUnique()
{
    // URL-encoded bodies use no boundary, so there is nothing to compare.
    if (!hasBinaryFields)
        return;
    for (;;)
    {
        // Copied anew on each pass, because DrawBoundary overwrites the array in place. After a
        // redraw every field is checked again, as the new boundary could occur in one that passed
        // before.
        const std::vector<uint8_t> needle(boundary->Data(), boundary->Data() + kBoundaryLength);
        bool collides = false;
        for (int32_t i = 0; i < values->Count() && !collides; ++i)
        {
            Bytes* value = values->get_Item(i).Get();
            collides = value && Contains(value->Data(), static_cast<size_t>(value->Length()), needle);
            for (System::String* text :
                 {names->get_Item(i).Get(), fileNames->get_Item(i).Get(), contentTypes->get_Item(i).Get()})
                if (text && !collides)
                {
                    const std::string utf8 = text->ToUtf8();
                    collides = Contains(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), needle);
                }
        }
        if (!collides)
            return;
        DrawBoundary();
    }
}

void WWWForm::AddTextField(Ref<String> fieldName, Ref<String> value)
{
    AddTextField(fieldName, value, Encoding::get_UTF8());
}

void WWWForm::AddTextField(Ref<String> fieldName, Ref<String> value, Ref<Encoding> e)
{
    // The bytes and the type are made before the first list is touched, so an exception from the
    // encoding leaves the four lists equally long.
    Ref<Bytes> bytes = e->GetBytes(value.Get());
    Ref<String> type = String::Concat(String::Concat("text/plain; charset=\""_s, e->get_WebName()), "\""_s);
    names->Add(fieldName);
    // The null keeps the indexes aligned and makes get_body leave out the filename parameter.
    fileNames->Add(nullptr);
    values->Add(bytes);
    contentTypes->Add(type);
}

void WWWForm::AddBinaryField(Ref<String> fieldName, Ref<Bytes> contents)
{
    AddBinaryField(fieldName, contents, nullptr, nullptr);
}

void WWWForm::AddBinaryField(Ref<String> fieldName, Ref<Bytes> contents, Ref<String> fileName, Ref<String> mimeType)
{
    hasBinaryFields = true;
    // Only data longer than the signature counts as PNG. The result merely fills in what the
    // caller left null: a field "shot" with PNG data gets "shot.png" and "image/png", other data
    // "shot.dat" and "application/octet-stream".
    const bool isPng = contents->Length() > 8 && std::memcmp(contents->Data(), kPngSignature, 8) == 0;
    if (!fileName)
        fileName = String::Concat(fieldName, isPng ? ".png"_s : ".dat"_s);
    if (!mimeType)
        mimeType = isPng ? "image/png"_s : "application/octet-stream"_s;
    // The type is written into the part's head as given: a line break would
    // let the caller's text add headers or parts of its own.
    if (mimeType->ToUtf8().find_first_of("\r\n") != std::string::npos)
        Raise<System::ArgumentException>("The content type of a form field cannot contain a line break.");
    names->Add(fieldName);
    fileNames->Add(fileName);
    values->Add(contents);
    contentTypes->Add(mimeType);
}

Ref<System::Collections::Hashtable> WWWForm::get_requestHeaders()
{
    Ref<System::Collections::Hashtable> headers = New<System::Collections::Hashtable>();
    if (!hasBinaryFields)
        headers->set_Item("Content-Type"_s.Get(), "application/x-www-form-urlencoded"_s.Get());
    else
    {
        MakeBoundaryUnique();
        Ref<String> type = String::Concat(
            String::Concat("multipart/form-data; boundary=\""_s, Encoding::get_UTF8()->GetString(boundary.Get())),
            "\""_s);
        headers->set_Item("Content-Type"_s.Get(), type.Get());
    }
    return headers;
}

Ref<Array<uint8_t>> WWWForm::get_body()
{
    std::vector<uint8_t> out;
    out.reserve(1024);
    if (!hasBinaryFields)
    {
        for (int32_t i = 0; i < values->Count(); ++i)
        {
            if (i > 0)
                Append(out, "&");
            Ref<String> name = names->get_Item(i);
            if (!name)
                RaiseArgumentNull("s");
            // Names always go as UTF-8, while values were turned into bytes when added, in the
            // encoding chosen then. A name "a b" with the value "1&2" gives "a+b=1%262". The
            // stored content types are not written in this format.
            Append(out, WWWEscaping::EncodeUrlBytes(Encoding::get_UTF8()->GetBytes(name.Get())).Get());
            Append(out, "=");
            Append(out, WWWEscaping::EncodeUrlBytes(values->get_Item(i)).Get());
        }
    }
    else
    {
        MakeBoundaryUnique();
        // A view into the boundary array, not a copy, so it is taken after MakeBoundaryUnique has
        // finished redrawing.
        const std::string_view boundaryText(reinterpret_cast<const char*>(boundary->Data()), kBoundaryLength);
        for (int32_t i = 0; i < values->Count(); ++i)
        {
            // The line break belongs to the delimiter, not to the preceding value, so values are
            // sent byte for byte. Text fields become parts as well, with their charset in the
            // content type.
            Append(out, "\r\n--");
            Append(out, boundaryText);
            Append(out, "\r\nContent-Type: ");
            Append(out, Utf8Of(contentTypes->get_Item(i).Get()));
            Append(out, "\r\nContent-Disposition: form-data; name=\"");
            Append(out, HeaderName(names->get_Item(i).Get()));
            Append(out, "\"");
            if (Ref<String> fileName = fileNames->get_Item(i))
            {
                Append(out, "; filename=\"");
                Append(out, HeaderName(fileName.Get()));
                Append(out, "\"");
            }
            Append(out, "\r\n\r\n");
            Append(out, values->get_Item(i).Get());
        }
        // The two dashes after the boundary mark the end of the last part.
        Append(out, "\r\n--");
        Append(out, boundaryText);
        Append(out, "--\r\n");
    }
    Ref<Bytes> body = Array<uint8_t>::New(static_cast<int32_t>(out.size()));
    if (!out.empty())
        std::memcpy(body->Data(), out.data(), out.size());
    return body;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::WWWForm, "KeltoEngine", "KeltoEngine", "WWWForm") {}
