// The script-side web request, form, escaping and header parsing; the
// requests run through the platform's download object against a loopback
// server.
#include "ScriptingApi/Core/KeltoException.h"
#include "ScriptingApi/Web/WWW.h"
#include "ScriptingApi/Web/WWWEscaping.h"
#include "ScriptingApi/Web/WWWForm.h"

#include "Runtime/PlatformServices/iPhoneWWW.h"
#include "Runtime/Serialization/Tests/ScriptedDownload.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Text/Encoding.h"
#include "Platform/Net/Tests/LoopbackServer.h"
#include "Platform/Net/UrlConnection.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

using namespace Aotrun;
using ScriptWWW = KeltoEngine::WWW;
using KeltoEngine::WWWEscaping;
using KeltoEngine::WWWForm;
using System::Text::Encoding;

namespace
{
// The length comes from the view, so zero bytes inside the text survive. The empty case skips the
// copy because an empty view may carry a null pointer, which memcpy must not be given even for
// zero bytes.
Ref<Array<uint8_t>> BytesOf(std::string_view text)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(text.size()));
    if (!text.empty())
        std::memcpy(bytes->Data(), text.data(), text.size());
    return bytes;
}

// A null array reads as "<null>" and an empty one as "", so an expectation can tell the two apart.
// The explicit length keeps embedded zero bytes, which the multipart echo below relies on.
std::string TextOf(Array<uint8_t>* bytes)
{
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->Data()), bytes->Length()) : "<null>";
}

std::string TextOf(System::String* text) { return text ? text->ToUtf8() : "<null>"; }

// "Type: message" of what body raised, or "" when it raised nothing.
template <class Body> std::string Raised(Body body)
{
    // Guard hands back what the body raised, or null. Tests that care about the message compare
    // the whole string; the others use rfind(kind, 0) == 0, which holds when the string starts
    // with that kind.
    System::Exception* exception = Guard(body);
    if (!exception)
        return "";
    const char* kind = Is<KeltoEngine::KeltoException>(exception)    ? "KeltoException"
                       : Is<System::NullReferenceException>(exception) ? "NullReferenceException"
                       : Is<System::OverflowException>(exception)      ? "OverflowException"
                       : Is<System::ArgumentException>(exception)      ? "ArgumentException"
                                                                       : "other";
    return std::string(kind) + ": " + TextOf(exception->get_Message().Get());
}

std::string HeaderOf(ScriptWWW::Headers* headers, const char* name)
{
    Ref<System::String> value;
    return headers->TryGetValue(System::String::New(name), &value) ? TextOf(value.Get()) : "<none>";
}

std::string BoundaryOf(WWWForm* form)
{
    const std::string type = TextOf(Cast<System::String>(form->get_requestHeaders()->get_Item("Content-Type"_s.Get())).Get());
    // The searched text, quote included, is 10 characters long, so at + 10 is the first character
    // of the boundary, and 40 is the length the form draws. A URL-encoded form has no boundary and
    // yields "".
    const size_t at = type.find("boundary=\"");
    return at == std::string::npos ? std::string() : type.substr(at + 10, 40);
}

// ASSERT_TRUE returns from this helper alone: after a timeout the failure is recorded but the
// calling test carries on with an unfinished request.
void RunUntilDone(ScriptWWW* request)
{
    ASSERT_TRUE(NetTest::PumpUntil([&] { return request->get_isDone(); })) << "the request never ended";
}

// A finished download that claims more bytes than a managed array holds.
class OversizedDownload : public ScriptedDownload
{
public:
    // Finished from the start, so a request built on it reports done without any pumping.
    OversizedDownload() { finished = true; }
    const uint8_t* GetData() override { return bytes; }
    // 2^32 + 16: cut to 32 bits this would be 16, exactly the real buffer's size, so a wrapping
    // length would pass unnoticed and return 16 plausible bytes. The shift needs a 64-bit size_t.
    size_t GetSize() override { return (size_t(1) << 32) + sizeof(bytes); }
    uint8_t bytes[16] = {};
};

::WWW* CreateOversizedDownload(const char*, const void*, size_t, const WWWHeaders&, bool, int32_t, uint32_t)
{
    return new OversizedDownload();
}

// The download factory is shared by the whole process. Tests that talk to the loopback server get
// the platform's factory before they start, and it is cleared afterwards so that no later test
// inherits it.
class WebApiTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallIPhoneWWW(); }
    void TearDown() override { SetWWWFactory(nullptr); }
};
} // namespace

TEST(WebEscaping, BytesEscapeAndUnescapeAsSpecified)
{
    // Hex digits count in either case: 4a and 4A are both 74, "J". An escape whose two characters
    // are not hex becomes "?", while a percent sign with fewer than two characters after it stays
    // as it is.
    const struct
    {
        const char* input;
        const char* unescaped;
    } kUnescapes[] = {{"%41", "A"}, {"%G1", "?"}, {"ab%4", "ab%4"}, {"ab%", "ab%"}, {"a+b", "a b"}, {"%4a%4A", "JJ"}};
    for (const auto& testCase : kUnescapes)
        EXPECT_EQ(TextOf(WWWEscaping::UnescapeBytes(BytesOf(testCase.input), '%', '+').Get()), testCase.unescaped)
            << testCase.input;

    Ref<Array<uint8_t>> high = Array<uint8_t>::New(1);
    high->Data()[0] = 254;
    // 254 is FE in hex. This call writes upper-case digits behind "=", whereas the URL encoding on
    // the next line writes lower-case ones behind "%".
    EXPECT_EQ(TextOf(WWWEscaping::EscapeBytes(high, '=', '_', BytesOf("?=_"), true).Get()), "=FE");
    // A space turns into "+", so a literal plus has to be escaped as %2b or it would come back as
    // a space. The control bytes 01 and 7f are escaped as well.
    EXPECT_EQ(TextOf(WWWEscaping::EncodeUrlBytes(BytesOf("a b%&=+\x01\x7f")).Get()), "a+b%25%26%3d%2b%01%7f");
    EXPECT_TRUE(WWWEscaping::IsSevenBitClean(BytesOf("")));
    // A tab is code 9 and fits in seven bits, yet it does not pass: the check asks for more than a
    // clear top bit.
    EXPECT_FALSE(WWWEscaping::IsSevenBitClean(BytesOf("tab\t")));

    // Null gives null and empty gives empty; a null encoding with text to escape gives null
    // instead of raising.
    EXPECT_EQ(ScriptWWW::EscapeUrlString(nullptr).Get(), nullptr);
    EXPECT_EQ(TextOf(ScriptWWW::EscapeUrlString(""_s).Get()), "");
    EXPECT_EQ(ScriptWWW::EscapeUrlString("x"_s, nullptr).Get(), nullptr);
    // Escaping works on the encoded bytes, not on characters: in UTF-8 é is C3 A9 and ü is C3 BC,
    // so each becomes two escapes.
    EXPECT_EQ(TextOf(ScriptWWW::EscapeUrlString("é & ü"_s).Get()), "%c3%a9+%26+%c3%bc");
    Ref<System::String> plain = System::String::New("plain");
    EXPECT_EQ(ScriptWWW::UnescapeUrlString(plain).Get(), plain.Get()) << "the same instance";
    EXPECT_EQ(TextOf(ScriptWWW::UnescapeUrlString("a+b"_s).Get()), "a b");
    EXPECT_EQ(TextOf(ScriptWWW::UnescapeUrlString("%c3%a9"_s).Get()), "é");
    // The percent sign matters here. Text with nothing to unescape is returned before the encoding
    // is used, and a null one would then go unnoticed.
    EXPECT_EQ(Raised([] { ScriptWWW::UnescapeUrlString("%41"_s, nullptr); }).rfind("NullReferenceException", 0), 0u);
}

TEST(WebHeaders, ParseKeepsTheStatusAndTheLastValueOfEachUpperCasedName)
{
    // The text mixes CRLF, lone LF and lone CR as line ends. Three entries remain: the status, one
    // content type (the later text/b replaces text/a) and X-EMPTY with an empty value. The lines
    // without ": ", among them the blank one and "X-Colon:no-blank", are dropped.
    Ref<ScriptWWW::Headers> headers =
        ScriptWWW::ParseHeaderString("HTTP/1.1 200 OK\r\ncontent-type: text/a\nContent-Type: text/b\r\nno separator\n\n"
                               "X-Empty: \rX-Colon:no-blank"_s);
    EXPECT_EQ(headers->Count(), 3);
    EXPECT_EQ(HeaderOf(headers.Get(), "STATUS"), "HTTP/1.1 200 OK");
    EXPECT_EQ(HeaderOf(headers.Get(), "CONTENT-TYPE"), "text/b");
    EXPECT_EQ(HeaderOf(headers.Get(), "X-EMPTY"), "");
    EXPECT_NE(Raised([] { ScriptWWW::ParseHeaderString(nullptr); }), "");

    Ref<ScriptWWW::Headers> table = New<ScriptWWW::Headers>();
    table->Add("A"_s, "1"_s);
    table->Add("B"_s, "2"_s);
    // Two entries become four strings, each name directly followed by its value. The comparison
    // also relies on the table enumerating in the order of insertion.
    Ref<ScriptWWW::Strings> flat = ScriptWWW::FlattenHeaders(table);
    ASSERT_EQ(flat->Length(), 4);
    EXPECT_EQ(TextOf(flat->Data()[0].Get()) + TextOf(flat->Data()[1].Get()) + TextOf(flat->Data()[2].Get()) +
                  TextOf(flat->Data()[3].Get()),
              "A1B2");
    // A null value cannot be turned into text, so flattening raises rather than sending a header
    // without a value.
    table->set_Item("C"_s, nullptr);
    EXPECT_EQ(Raised([&] { ScriptWWW::FlattenHeaders(table); }).rfind("NullReferenceException", 0), 0u);
    // The typed empty reference picks the overload; a bare nullptr would fit the Hashtable one
    // just as well. No table gives no array, not an empty one.
    EXPECT_EQ(ScriptWWW::FlattenHeaders(Ref<ScriptWWW::Headers>()).Get(), nullptr);
}

TEST(WebForm, UrlEncodedUntilTheFirstBinaryFieldThenMultipart)
{
    Ref<WWWForm> form = New<WWWForm>();
    EXPECT_EQ(TextOf(Cast<System::String>(form->get_requestHeaders()->get_Item("Content-Type"_s.Get())).Get()),
              "application/x-www-form-urlencoded");
    EXPECT_EQ(form->get_body()->Length(), 0);
    form->AddTextField("name"_s, "Kelto Player"_s);
    form->AddTextField("odd"_s, "50%&more"_s);
    EXPECT_EQ(TextOf(form->get_body().Get()), "name=Kelto+Player&odd=50%25%26more");

    const std::string boundary = BoundaryOf(form.Get()); // empty: still URL-encoded
    EXPECT_EQ(boundary, "");
    // The eight signature bytes of a PNG file. With one byte more the field is taken for an image
    // and named shot.png; the signature alone is not enough and becomes application/octet-stream
    // with the name sig.dat.
    const std::string png = "\x89PNG\r\n\x1a\n";
    form->AddBinaryField("shot"_s, BytesOf(png + "!"));
    form->AddBinaryField("sig"_s, BytesOf(png));
    // The field name is not ASCII, so it goes out as a quoted-printable encoded word (å is C3 A5).
    // The file name is plain ASCII but starts with "=?", which would read as such a word itself,
    // so it is encoded too.
    form->AddBinaryField("bl\xc3\xa5"_s, BytesOf("x"), "=?odd.bin"_s, "application/x-test"_s);
    const std::string parted = BoundaryOf(form.Get());
    ASSERT_EQ(parted.size(), 40u);
    for (char c : parted)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << parted;
    const std::string body = TextOf(form->get_body().Get());
    // Fields keep the order in which they were added. The text fields from before the switch
    // become text/plain parts with their raw text, so "50%&more" is no longer escaped. A line
    // break and the delimiter precede every part, the first included, and the last delimiter ends
    // in two more dashes.
    const std::string expected =
        "\r\n--" + parted + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\nContent-Disposition: form-data; "
        "name=\"name\"\r\n\r\nKelto Player" +
        "\r\n--" + parted + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\nContent-Disposition: form-data; "
        "name=\"odd\"\r\n\r\n50%&more" +
        "\r\n--" + parted + "\r\nContent-Type: image/png\r\nContent-Disposition: form-data; name=\"shot\"; "
        "filename=\"shot.png\"\r\n\r\n" + png + "!" +
        "\r\n--" + parted + "\r\nContent-Type: application/octet-stream\r\nContent-Disposition: form-data; "
        "name=\"sig\"; filename=\"sig.dat\"\r\n\r\n" + png +
        "\r\n--" + parted + "\r\nContent-Type: application/x-test\r\nContent-Disposition: form-data; "
        "name=\"=?utf-8?Q?bl=C3=A5?=\"; filename=\"=?utf-8?Q?=3D=3Fodd.bin?=\"\r\n\r\nx" +
        "\r\n--" + parted + "--\r\n";
    EXPECT_TRUE(body == expected) << body;

    Ref<WWWForm> other = New<WWWForm>();
    other->AddBinaryField("f"_s, BytesOf("1"));
    EXPECT_NE(BoundaryOf(other.Get()), parted) << "two forms draw two boundaries";
}

// A field that holds the boundary makes the form draw another one, which the
// headers and the body then share.
TEST(WebForm, ABoundaryThatOccursInAFieldIsDrawnAgain)
{
    Ref<WWWForm> form = New<WWWForm>();
    form->AddBinaryField("f"_s, BytesOf("1"));
    // Reading the headers makes the form draw its boundary. That has to happen before the next
    // field is added, since the field is built to contain that very boundary.
    const std::string first = BoundaryOf(form.Get());
    form->AddBinaryField("g"_s, BytesOf("--" + first + "--"));
    const std::string second = BoundaryOf(form.Get());
    EXPECT_NE(second, first);
    EXPECT_NE(TextOf(form->get_body().Get()).find("--" + second + "--\r\n"), std::string::npos);
    // Reading the headers again must not draw again, or headers sent earlier would name a boundary
    // the body no longer uses.
    EXPECT_EQ(BoundaryOf(form.Get()), second) << "stable once unique";
    // This time the field's bytes are harmless and the current boundary sits in the content type,
    // which is also written into the body.
    form->AddBinaryField("h"_s, BytesOf("2"), "h.bin"_s, System::String::New("x/y; --" + second));
    const std::string third = BoundaryOf(form.Get());
    EXPECT_NE(third, second) << "a content type counts too";
    EXPECT_NE(TextOf(form->get_body().Get()).find("--" + third + "--\r\n"), std::string::npos);
}

// A content type goes into the part's head as given: one with a line break
// is refused before it could add headers or parts of its own.
TEST(WebForm, AContentTypeWithALineBreakIsRefused)
{
    // CRLF, a lone LF and a lone CR are all refused.
    for (const char* type : {"text/plain\r\nX-Injected: 1", "a\nb", "a\rb"})
    {
        SCOPED_TRACE(type);
        Ref<WWWForm> form = New<WWWForm>();
        EXPECT_EQ(Raised([&] { form->AddBinaryField("f"_s, BytesOf("1"), "f.bin"_s, System::String::New(type)); }),
                  "ArgumentException: The content type of a form field cannot contain a line break.");
        // The form stays usable after the refusal and holds no trace of the refused field.
        EXPECT_EQ(TextOf(form->get_body().Get()).find("X-Injected"), std::string::npos);
    }
}

TEST(WebRequestBytes, ABodyLargerThanAnArrayRaisesInsteadOfWrapping)
{
    // This test does not use the fixture, so it installs its own factory and has to clear it
    // itself at the end. It uses no ASSERT, which could return before that.
    SetWWWFactory(&CreateOversizedDownload);
    Ref<ScriptWWW> request = New<ScriptWWW>("http://127.0.0.1/huge"_s);
    EXPECT_TRUE(request->get_isDone());
    // The size is checked when the bytes are asked for; creating the request and asking whether it
    // is done raise nothing.
    EXPECT_EQ(Raised([&] { request->get_bytes(); }).rfind("OverflowException", 0), 0u);
    request->Dispose();
    SetWWWFactory(nullptr);
}

TEST_F(WebApiTest, FormsArePostedAndParsedBackByTheServer)
{
    NetTest::LoopbackServer server;
    server.Routes().Post("/form", [](const httplib::Request& request, httplib::Response& response) {
        // Nineteen characters hold "multipart/form-data" exactly and cut off the boundary, which
        // differs from form to form. The URL-encoded type is cut to "application/x-www-f".
        std::string echo = request.get_header_value("Content-Type").substr(0, 19) + "|";
        if (request.is_multipart_form_data())
            echo += request.get_file_value("who").content + "|" + request.get_file_value("blob").filename + "|" +
                    request.get_file_value("blob").content;
        else
            echo += request.get_param_value("who") + "|" + request.get_param_value("what");
        response.set_content(echo, "text/plain");
    });
    server.Start();
    Ref<System::String> url = System::String::New(server.Url("/form"));

    Ref<WWWForm> encoded = New<WWWForm>();
    encoded->AddTextField("who"_s, "Kelto & co"_s);
    encoded->AddTextField("what"_s, "100% é"_s);
    Ref<ScriptWWW> first = New<ScriptWWW>(url, encoded);
    RunUntilDone(first.Get());
    EXPECT_EQ(TextOf(first->get_error().Get()), "<null>");
    EXPECT_EQ(TextOf(first->get_text().Get()), "application/x-www-f|Kelto & co|100% é");

    Ref<WWWForm> multipart = New<WWWForm>();
    multipart->AddTextField("who"_s, "Kelto"_s);
    // The explicit length 10 is needed because the data starts with a zero byte, at which a plain
    // C string would end. The null content type leaves the choice to the form.
    multipart->AddBinaryField("blob"_s, BytesOf(std::string("\0\x01\x02 binary", 10)), "data.bin"_s, nullptr);
    Ref<ScriptWWW> second = New<ScriptWWW>(url, multipart);
    RunUntilDone(second.Get());
    EXPECT_EQ(TextOf(second->get_error().Get()), "<null>");
    // 45 is 19 for the type, 5 for "Kelto", 8 for "data.bin", 3 separators and the 10 data bytes.
    EXPECT_EQ(TextOf(second->get_text().Get()), std::string("multipart/form-data|Kelto|data.bin|\0\x01\x02 binary", 45));
    first->Dispose();
    second->Dispose();
    // The constructor reads the form before it starts a download, so a null form raises at once.
    EXPECT_EQ(Raised([&] { New<ScriptWWW>(url, Ref<WWWForm>()); }).rfind("NullReferenceException", 0), 0u);
}

TEST_F(WebApiTest, TextIsDecodedByTheCharsetTheResponseNames)
{
    NetTest::LoopbackServer server;
    server.Routes().Get("/text", [](const httplib::Request& request, httplib::Response& response) {
        const std::string type = request.get_param_value("type");
        // "é" as Latin-1 for the Latin-1 case, as UTF-8 otherwise.
        response.set_content(type.find("8859") != std::string::npos ? "caf\xe9" : "caf\xc3\xa9", type.c_str());
    });
    server.Start();
    // The body decodes to the same word in all cases. What differs is whether the charset was
    // recognised or UTF-8 was used as a fallback with a log line; a type without a charset falls
    // back silently.
    const struct
    {
        const char* type;
        bool logged;
    } kCases[] = {
        {"text/plain; charset=ISO-8859-1", false},
        {"text/plain; CHARSET=\"utf-8\"", false},
        {"text/plain", false},
        {"text/plain; charset=klingon", true},
        {"text/plain; charset=\"utf-8\"; format=flowed", true}, // keeps its closing quote
    };
    for (const auto& testCase : kCases)
    {
        // A new capture for each case, so a message logged by one does not count for the next.
        ConsoleCapture console;
        // The type is escaped because its blanks, quotes and semicolons have to travel inside a
        // query parameter; the server decodes it and answers with it.
        Ref<ScriptWWW> request =
            New<ScriptWWW>(System::String::New(server.Url("/text?type=" + ScriptWWW::EscapeUrlString(System::String::New(testCase.type))->ToUtf8())));
        // These three checks must come before the pumping, while the request is still running:
        // text and headers raise then, but the bytes are merely empty.
        EXPECT_EQ(Raised([&] { request->get_text(); }), std::string("KeltoException: ") + ScriptWWW::kNotDoneTextMessage);
        EXPECT_EQ(Raised([&] { request->get_responseHeaders(); }),
                  std::string("KeltoException: ") + ScriptWWW::kNotDoneHeadersMessage);
        EXPECT_EQ(request->get_bytes()->Length(), 0) << "empty while running";
        RunUntilDone(request.Get());
        EXPECT_EQ(TextOf(request->get_text().Get()), "café") << testCase.type;
        EXPECT_EQ(console.Contains("Unsupported encoding"), testCase.logged) << testCase.type;
        request->Dispose();
    }
}

TEST_F(WebApiTest, RequestsCarryHeadersBodiesAndErrorsAndDisposeOnce)
{
    NetTest::LoopbackServer server;
    server.Routes().Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("GET " + request.get_header_value("A") + " " + request.get_header_value("X-Kelto-Version"),
                             "text/plain");
    });
    server.Routes().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("POST " + request.get_header_value("Content-Length") + " " + request.body, "text/plain");
    });
    server.Start();
    Ref<System::String> url = System::String::New(server.Url("/echo"));
    Ref<ScriptWWW::Headers> headers = New<ScriptWWW::Headers>();
    headers->Add("A"_s, "2"_s);
    headers->Add("Content-Type"_s, "application/octet-stream"_s);

    // An empty body array is sent as a GET, one byte or more as a POST. The test sets no version
    // header, so the one echoed by the GET was added by the engine.
    const struct
    {
        std::string post;
        const char* answer;
    } kCases[] = {{"", "GET 2 3.8.2p3"}, {"x", "POST 1 x"}, {"body", "POST 4 body"}};
    for (const auto& testCase : kCases)
    {
        Ref<ScriptWWW> request = New<ScriptWWW>(url, BytesOf(testCase.post), headers);
        RunUntilDone(request.Get());
        EXPECT_EQ(TextOf(request->get_text().Get()), testCase.answer);
        // The raw header text keeps the names as they were received; it is the parsed table that
        // upper-cases them.
        EXPECT_NE(TextOf(request->get_responseHeadersString().Get()).find("Content-Length: "), std::string::npos);
        request->Dispose();
    }

    Ref<ScriptWWW> missing = New<ScriptWWW>(System::String::New(server.Url("/missing")));
    RunUntilDone(missing.Get());
    // An HTTP error is reported through the error text. Bytes and text are then empty, and reading
    // them does not raise.
    EXPECT_EQ(TextOf(missing->get_error().Get()), "404: not found");
    EXPECT_EQ(missing->get_bytes()->Length(), 0);
    EXPECT_EQ(TextOf(missing->get_text().Get()), "");
    missing->Dispose();

    // A header that would smuggle another line never leaves.
    const int before = server.RequestCount();
    Ref<ScriptWWW::Headers> injected = New<ScriptWWW::Headers>();
    injected->Add("A"_s, "1\r\nX-Injected: 2"_s);
    // The constructor does not raise for the bad header. The request ends with an error instead,
    // and the unchanged request count shows that nothing reached the server.
    Ref<ScriptWWW> refused = New<ScriptWWW>(url, Ref<Array<uint8_t>>(), injected);
    RunUntilDone(refused.Get());
    EXPECT_EQ(TextOf(refused->get_error().Get()), Net::kInvalidHeaderError);
    EXPECT_EQ(server.RequestCount(), before);
    refused->Dispose();

    Ref<ScriptWWW> disposed = New<ScriptWWW>(url);
    disposed->Dispose();
    // The second call must do nothing; using the request after it has been disposed raises.
    disposed->Dispose();
    EXPECT_EQ(Raised([&] { disposed->get_isDone(); }),
              "NullReferenceException: WWW class has already been disposed.");
}
