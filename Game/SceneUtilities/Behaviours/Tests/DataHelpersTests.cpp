// The web JSON probe against a loopback HTTP server (game time on the test's
// clock, replies held until the test releases them), the public key reader
// against keys OpenSSL makes, and the data objects' conversions.
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/SceneUtilities/Behaviours/EncodedData.h"
#include "Game/SceneUtilities/Behaviours/PublicKeyReader.h"
#include "Game/SceneUtilities/Behaviours/WebJsonProbe.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Web/WWW.h"

#include "Runtime/PlatformServices/iPhoneWWW.h"
#include "Runtime/Serialization/WebStream/WWW.h"

#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Net/Tests/LoopbackServer.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace SceneBehavioursTest
{
namespace
{
using Game::EncodedBlob;
using Game::JsonRecord;
using Game::PublicKeyReader;
using Game::WebJsonProbe;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// Replies of "/held" wait until the test releases them.
struct HeldReplies
{
    // Guards released, which the test sets while a server handler may be waiting for it.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;

    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock, so a waiter cannot check the old value and then miss the
        // notification. It is never set back: one release also lets later requests through.
        released = true;
        changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition makes a wait that begins after the release return at once, and sends a
        // spurious wakeup back to sleep.
        changed.wait(lock, [this] { return released; });
    }
};

// Runs one probe at a time against local routes. A test calls NewProbe, runs frames to start the
// probe and pass game time, lets FinishDownload complete the transfer, and reads the outcome from
// the log through ProbeLines.
class WebJsonProbeTest : public SceneBehavioursTest
{
protected:
    void SetUp() override
    {
        SceneBehavioursTest::SetUp();
        // Installs the implementation behind WWW that the probe loads through; TearDown removes it
        // again by setting a null factory.
        InstallIPhoneWWW();
        m_Server = std::make_unique<NetTest::LoopbackServer>();
        // The three entries differ in entrySecond: a number, a boolean and none at all. They are
        // logged as "1", "True" and an empty text.
        m_Server->Routes().Get("/entries", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"entries":[{"entryFirst":"gate","entrySecond":1},)"
                                 R"({"entryFirst":"tower","entrySecond":true},{"entryFirst":"yard"}]})",
                                 "application/json");
        });
        m_Server->Routes().Get("/empty", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"entries":[]})", "application/json");
        });
        // Valid JSON, but its root is an array. The text is therefore logged as a success before
        // the cast of the root raises.
        m_Server->Routes().Get("/list", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"([1,2])", "application/json");
        });
        m_Server->Routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
        });
        m_Server->Routes().Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            m_Held.Wait();
            response.set_content(R"({"entries":[{"entryFirst":"late","entrySecond":2}]})", "application/json");
        });
        m_Server->Start();
    }
    void TearDown() override
    {
        // Comes first, because a handler still blocked in Wait could keep the server from shutting
        // down.
        m_Held.Release();
        // m_Probe tests false once its object is destroyed, so a request is disposed here only if
        // the test left its probe alive.
        if (m_Probe && m_Probe->request)
            m_Probe->request->Dispose();
        // Ended here while m_Held still exists, since the "/held" handler uses it. Left to the
        // destructor, m_Held would go first, being declared after m_Server.
        m_Server.reset();
        SetWWWFactory(nullptr);
        // One test sets the scale to 0, which would keep game time standing in the tests after it.
        KeltoEngine::Time::set_timeScale(1.0f);
        SceneBehavioursTest::TearDown();
    }
    // A probe on its own object fetching path; its start comes with the
    // next frame.
    void NewProbe(const std::string& path)
    {
        // The address is a static of the class, shared by its instances, so it is set before the
        // probe exists and overwritten by the next NewProbe.
        WebJsonProbe::Statics().probeUrl = System::String::New(m_Server->Url(path));
        m_Object = NewObject("Probe", Vector3(0, 0, 0), {});
        m_Probe = m_Object->AddComponent<WebJsonProbe>();
    }
    // Lets the transfer finish, then runs the frame that sees it.
    void FinishDownload()
    {
        // A failed ASSERT leaves only this function; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(m_Probe->request);
        // Pumping runs no frame, so game time stands still however long the transfer takes. The
        // probe notices the end in the frame below.
        ASSERT_TRUE(NetTest::PumpUntil([&] { return m_Probe->request->get_isDone(); })) << "the request never ended";
        Frame(0.02f, {});
    }
    // The log's lines that the probe wrote, in order.
    std::vector<std::string> ProbeLines()
    {
        std::vector<std::string> lines;
        for (const auto& write : Log().Writes())
        {
            const std::string& text = write.text;
            for (const char* mark : {"entry ", " s: ", "Probe download failed: "})
                if (text.find(mark) != std::string::npos)
                {
                    // Only the first line of a write is kept. The break then adds a write once,
                    // even if it contains several of the marks.
                    lines.push_back(text.substr(0, text.find('\n')));
                    break;
                }
        }
        return lines;
    }

    std::unique_ptr<NetTest::LoopbackServer> m_Server;
    HeldReplies m_Held;
    Ref<GameObject> m_Object;
    Ref<WebJsonProbe> m_Probe;
};

TEST_F(WebJsonProbeTest, LogsTheEntriesOfTheDocumentInOrder)
{
    const struct
    {
        const char* path;
        std::vector<std::string> lines; // after the success line, or the error alone
        const char* raised;             // in the log; "" for none
    } kCases[] = {
        {"/entries", {"entry gate: 1", "entry tower: True", "entry yard: "}, ""},
        {"/empty", {}, ""},
        {"/list", {}, "InvalidCastException"},
        {"/missing", {"Probe download failed: 404: not found"}, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        Log().Clear();
        NewProbe(c.path);
        Frame(0.02f, {});
        FinishDownload();
        std::vector<std::string> lines = ProbeLines();
        // A failed download logs its error and nothing else. In the other cases the success line
        // is checked by its prefix and removed, so that what remains can be compared with c.lines.
        const bool failed = std::string(c.path) == "/missing";
        if (!failed)
        {
            ASSERT_FALSE(lines.empty());
            // The game time waited (the first frame's), then the text.
            EXPECT_EQ(lines[0].rfind("0.02 s: ", 0), 0u) << lines[0];
            lines.erase(lines.begin());
        }
        EXPECT_EQ(lines, c.lines);
        if (*c.raised)
        {
            EXPECT_TRUE(Log().Contains(c.raised)) << Log().Text();
        }
        // The next round's NewProbe replaces both members, so this round's request and object are
        // ended here while they can still be reached.
        m_Probe->request->Dispose();
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
}

TEST_F(WebJsonProbeTest, WaitsTenSecondsOfGameTime)
{
    // 39 frames of a quarter second and one of 0.15: 9.9 s, still waiting.
    NewProbe("/held");
    for (int i = 0; i < 39; ++i)
        Frame(0.25f, {});
    Frame(0.15f, {});
    EXPECT_TRUE(ProbeLines().empty());
    // Up to here neither a result nor a failure is logged. The release lets the reply arrive just
    // within the limit.
    m_Held.Release();
    FinishDownload();
    // The frame that sees the end adds nothing to the time waited: 39 * 0.25 + 0.15 is 9.9,
    // without the 0.02 of FinishDownload.
    EXPECT_EQ(ProbeLines(), (std::vector<std::string>{"9.9 s: " + std::string(R"({"entries":[{"entryFirst":"late","entrySecond":2}]})"),
                                                      "entry late: 2"}));
}

TEST_F(WebJsonProbeTest, APendingRequestFailsAtTenSecondsUnlessTimeStands)
{
    NewProbe("/held");
    for (int i = 0; i < 39; ++i)
        Frame(0.25f, {});
    // 39 frames make 9.75 s. A quarter second is exact in binary, so the next frame brings the sum
    // to exactly 10 with no rounding.
    EXPECT_TRUE(ProbeLines().empty());
    Frame(0.25f, {}); // 10.0 s
    // The request is still pending and has no error text, so nothing follows the prefix, unlike
    // the 404 case.
    EXPECT_EQ(ProbeLines(), std::vector<std::string>{"Probe download failed: "});

    // With time scale 0 the wait never ends.
    Log().Clear();
    m_Probe->request->Dispose();
    KeltoEngine::Object::DestroyImmediate(m_Object);
    KeltoEngine::Time::set_timeScale(0.0f);
    NewProbe("/held");
    // At scale 1 these frames would make 50 s, five times the limit.
    for (int i = 0; i < 200; ++i)
        Frame(0.25f, {});
    EXPECT_TRUE(ProbeLines().empty());
    // Shows that the silence comes from a reply still held back, not from a download that ended
    // unnoticed.
    EXPECT_FALSE(m_Probe->request->get_isDone());
}

// base64 of bytes.
Ref<System::String> Base64(const std::vector<uint8_t>& bytes)
{
    // Each started group of three bytes takes four characters, and EVP_EncodeBlock adds a
    // terminating zero. Five bytes need 4 * 2 + 1 = 9. The returned length leaves out the zero,
    // and the resize below cuts it off.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), int(bytes.size()));
    text.resize(size_t(length));
    return System::String::New(text);
}

// The content bytes of a DER integer holding the non-negative value.
std::vector<uint8_t> IntegerContent(const BIGNUM* value)
{
    std::vector<uint8_t> bytes(size_t(BN_num_bytes(value)));
    BN_bn2bin(value, bytes.data());
    // DER integers are signed, so a set top bit needs a zero byte in front to stay positive: a
    // 1024-bit modulus grows from 128 to 129 bytes. The value 0 has no bytes in OpenSSL but takes
    // one in DER.
    if (bytes.empty() || (bytes[0] & 0x80))
        bytes.insert(bytes.begin(), 0);
    return bytes;
}

std::vector<uint8_t> ToVector(const Ref<Array<uint8_t>>& bytes)
{
    return std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->get_Length());
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class DataHelpersTest : public SceneBehavioursTest
{
};

TEST_F(DataHelpersTest, KeyPartsAreTheModulusAndExponent)
{
    // The sizes cover two forms of DER length. The modulus content is 129 bytes for 1024 bits,
    // whose length needs one byte after the marker, and 257 for 2048 bits, which needs two.
    for (const unsigned bits : {1024u, 2048u})
    {
        SCOPED_TRACE(bits);
        EVP_PKEY* key = EVP_RSA_gen(bits);
        ASSERT_NE(key, nullptr);
        unsigned char* der = nullptr;
        // Because der is null, OpenSSL allocates the buffer. It is copied into encoded and then
        // has to be freed with OPENSSL_free.
        const int length = i2d_PUBKEY(key, &der);
        ASSERT_GT(length, 0);
        const std::vector<uint8_t> encoded(der, der + length);
        OPENSSL_free(der);
        BIGNUM* n = nullptr;
        BIGNUM* e = nullptr;
        // With a null pointer passed in, the call allocates the number, which the test must free.
        ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n), 1);
        ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e), 1);
        // The contents are copied out, so the OpenSSL objects can be freed before the reader runs.
        const std::vector<uint8_t> modulus = IntegerContent(n);
        const std::vector<uint8_t> exponent = IntegerContent(e);
        BN_free(n);
        BN_free(e);
        EVP_PKEY_free(key);

        Ref<Array<uint8_t>> first;
        Ref<Array<uint8_t>> second;
        PublicKeyReader::ReadKeyParts(Base64(encoded), first, second);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(ToVector(first), modulus);
        EXPECT_EQ(ToVector(second), exponent);
        // 65537 is the usual exponent. Its first byte has a clear top bit, so no zero is put in
        // front.
        EXPECT_EQ(ToVector(second), (std::vector<uint8_t>{0x01, 0x00, 0x01}));

        // Cut short anywhere, or not base64: raised, the outputs untouched.
        const struct
        {
            // The one-child case is well formed. It gets past decoding and fails only when the
            // second child is asked for, hence its different exception type.
            Ref<System::String> text;
            const char* raised;
        } kBad[] = {
            {Base64(std::vector<uint8_t>(encoded.begin(), encoded.end() - 1)), "System.FormatException"},
            {Base64(std::vector<uint8_t>(encoded.begin(), encoded.begin() + encoded.size() / 2)),
             "System.FormatException"},
            {Base64({0x30, 0x03, 0x02, 0x01, 0x05}), "System.ArgumentOutOfRangeException"}, // one child only
            {"not base64!"_s, "System.FormatException"},
        };
        for (const auto& bad : kBad)
        {
            Ref<Array<uint8_t>> a;
            Ref<Array<uint8_t>> b;
            // Stays empty if nothing is raised, which also fails the comparison. Catching the base
            // class lets a wrong exception type show up by name instead of leaving the test.
            std::string raised;
            Aotrun::TryCatch<System::Exception>([&] { PublicKeyReader::ReadKeyParts(bad.text, a, b); },
                                                [&](Ref<System::Exception> error) {
                                                    raised = error->GetType()->get_FullName()->ToUtf8();
                                                });
            EXPECT_EQ(raised, bad.raised) << bad.text->ToUtf8();
            // Catches a reader that fills its first output before it fails on the second.
            EXPECT_FALSE(a || b);
        }
    }
}

TEST_F(DataHelpersTest, BlobsDecodeAndObjectsBecomeTables)
{
    Ref<EncodedBlob> blob = New<EncodedBlob>();
    // A new blob has a null encodedText, which Decode answers with null instead of raising.
    EXPECT_FALSE(blob->HasText());
    EXPECT_FALSE(blob->Decode());
    blob->encodedText = ""_s;
    EXPECT_TRUE(blob->HasText());
    EXPECT_EQ(blob->Decode()->get_Length(), 0);
    blob->encodedText = "AAEC/w=="_s;
    // Eight characters stand for six bytes, less one for each of the two padding signs: four.
    EXPECT_EQ(ToVector(blob->Decode()), (std::vector<uint8_t>{0, 1, 2, 255}));
    // Three characters without padding are not a whole base64 group of four.
    blob->encodedText = "AAE"_s;
    std::string raised;
    Aotrun::TryCatch<System::FormatException>([&] { blob->Decode(); },
                                              [&](Ref<System::Exception>) { raised = "format"; });
    EXPECT_EQ(raised, "format");

    blob->encodedText = "AAEC"_s;
    blob->label = "x"_s;
    Ref<System::Collections::Hashtable> table = Cast<System::Collections::Hashtable>(blob->ToTable());
    // The count catches keys beyond the two that are checked below.
    EXPECT_EQ(table->get_Count(), 2);
    EXPECT_EQ(table->get_Item("encodedText"_s.Get())->ToString()->ToUtf8(), "AAEC");
    EXPECT_EQ(table->get_Item("label"_s.Get())->ToString()->ToUtf8(), "x");

    Ref<JsonRecord> record = New<JsonRecord>();
    record->name = "crate"_s;
    record->count = 3;
    record->weight = 1.5f;
    table = Cast<System::Collections::Hashtable>(record->ToTable());
    EXPECT_EQ(table->get_Count(), 3);
    EXPECT_EQ(table->get_Item("name"_s.Get())->ToString()->ToUtf8(), "crate");
    // Numbers come back from the table as doubles, even for an integer field, so both are unboxed
    // as double. 1.5 is exact in float and double, so it can be compared directly.
    EXPECT_EQ(Unbox<double>(table->get_Item("count"_s.Get())), 3.0);
    EXPECT_EQ(Unbox<double>(table->get_Item("weight"_s.Get())), 1.5);
    // A null field is written as null and read back as a null value.
    record->name = nullptr;
    table = Cast<System::Collections::Hashtable>(record->ToTable());
    // Needed beside the next check: get_Item gives null for an absent key as well as for a null
    // value.
    EXPECT_TRUE(table->ContainsKey("name"_s.Get()));
    EXPECT_FALSE(table->get_Item("name"_s.Get()));
}
} // namespace
} // namespace SceneBehavioursTest
