// The record toolkit's web side against a loopback HTTP server: the picture
// loaders of records and bundles advanced as a coroutine runner would (the
// web or the resource route by the form of the path), and downloads stored
// beside a key-value file.
#include "Game/DataIO/KeyValueFile.h"
#include "Game/DataIO/RecordBundle.h"
#include "Game/DataIO/RecordTextureLoaders.h"
#include "Game/Toolkit/Tests/ToolkitTestFixture.h"

#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Web/WWW.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/PlatformServices/iPhoneWWW.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialization/WebStream/WWW.h"
#include "Runtime/Textures/PNGEncoding.h"

#include "Platform/Net/Tests/LoopbackServer.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

using namespace Game;

namespace
{
using Aotrun::Ref;
using IEnumerator = System::Collections::IEnumerator;

Ref<System::String> S(const std::string& text) { return System::String::New(text); }

// A 3 x 2 PNG picture.
std::string PicturePng()
{
    // Four bytes for each of the 6 pixels make 24 bytes, and a row takes 3 * 4 = 12. The width of
    // 3 and height of 2 are what the tests use to recognise this picture.
    std::vector<uint8_t> pixels(3 * 2 * 4, 200);
    std::vector<uint8_t> file;
    WritePNGToMemory(PixelImage(3, 2, 3 * 4, kTexFormatRGBA32, pixels.data()), file);
    return std::string(file.begin(), file.end());
}

// Each test runs its own loopback server with three routes: a picture, a binary body and a 404.
// Tests step the loaders by hand, calling MoveNext() directly to start one and Advance() to carry
// it past its wait.
class RecordPictureTest : public ToolkitTest::ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The web factory has to be in place before a test creates a request; the teardown clears
        // it again.
        InstallIPhoneWWW();
        m_Server = std::make_unique<NetTest::LoopbackServer>();
        // The routes are registered before the server starts, so no request can arrive while one
        // is still absent.
        m_Server->Routes().Get("/picture.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(PicturePng(), "image/png");
        });
        m_Server->Routes().Get("/body.bin", [](const httplib::Request&, httplib::Response& response) {
            // The length is given because the body holds a zero byte: 6 + 1 + 4 = 11 bytes. Built
            // from the literal alone, the string would end after "stored".
            response.set_content(std::string("stored\0body", 11), "application/octet-stream");
        });
        m_Server->Routes().Get("/missing.png", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
        });
        m_Server->Start();
    }
    // Teardown runs in reverse order of setup: the server goes first, then the web factory, then
    // the base fixture.
    void TearDown() override
    {
        m_Server.reset();
        SetWWWFactory(nullptr);
        ToolkitTest::TearDown();
    }

    Ref<System::String> Url(const std::string& path) const { return S(m_Server->Url(path)); }

    // Advances loader once; when it waits on a web request, first lets the
    // request finish (as the runner's wait would), and releases it after
    // (the test ends before a collection would).
    static bool Advance(const Ref<IEnumerator>& loader)
    {
        // The request is taken before MoveNext(), since advancing may change what the loader holds
        // as its current item. A loader waiting on something other than a web request gives null
        // here and is simply advanced.
        Ref<KeltoEngine::WWW> request = Aotrun::As<KeltoEngine::WWW>(loader->get_Current());
        if (request)
        {
            EXPECT_TRUE(NetTest::PumpUntil([&] { return request->get_isDone(); })) << "the request never ended";
        }
        // The result is kept so that the request can be disposed after the step. The loader reads
        // the texture out of the request during this step, so disposing earlier would take it away
        // too soon.
        const bool waits = loader->MoveNext();
        if (request)
            request->Dispose();
        return waits;
    }

    // The tests pick distinct sizes, so the width alone tells which picture a record ended up
    // with.
    static Ref<KeltoEngine::Texture2D> NewTexture(int32_t width, int32_t height)
    {
        return Aotrun::New<KeltoEngine::Texture2D>(width, height);
    }

    std::unique_ptr<NetTest::LoopbackServer> m_Server;
};
} // namespace

TEST_F(RecordPictureTest, APathWithASchemeIsFetchedAndAnyOtherLoadedAsAResource)
{
    // The resource is 5 wide and the served picture 3, so the width shows which route was taken.
    // It is registered under both names because ":Pictures/Item" has a colon but no scheme before
    // it, and must still be looked up whole as a resource.
    Ref<KeltoEngine::Texture2D> resource = NewTexture(5, 4);
    SetResource("Pictures/Item", resource);
    SetResource(":Pictures/Item", resource);

    const struct
    {
        std::string path;
        bool web;
    } cases[] = {{m_Server->Url("/picture.png"), true}, {"Pictures/Item", false}, {":Pictures/Item", false}};
    for (const auto& c : cases)
    {
        // The server's count runs on through the loop, so each case compares against its own
        // starting point.
        const int requestsBefore = m_Server->RequestCount();
        Ref<FullRecord> record = Aotrun::New<FullRecord>();
        Ref<IEnumerator> loader = record->LoadTexture(S(c.path));
        EXPECT_EQ(record->texturePath.Get(), nullptr) << "nothing happens before the first advance";

        // The first advance stores the path and starts the load, leaving the item to wait on as
        // the current one. The second, inside Advance(), stores the texture and ends the loader.
        ASSERT_TRUE(loader->MoveNext()) << c.path;
        EXPECT_EQ(record->texturePath->ToUtf8(), c.path);
        EXPECT_EQ(Aotrun::Is<KeltoEngine::WWW>(loader->get_Current()), c.web) << c.path;
        EXPECT_FALSE(Advance(loader)) << c.path;
        EXPECT_FALSE(loader->MoveNext()) << "finished loaders stay finished";

        ASSERT_TRUE(record->GetTexture()) << c.path;
        EXPECT_EQ(record->GetTexture()->get_width(), c.web ? 3 : 5) << c.path;
        // Both counters are checked, so a path that tried one route and then fell back to the
        // other would fail: a web path makes one request and no resource load, and the others the
        // reverse.
        EXPECT_EQ(m_Server->RequestCount() - requestsBefore, c.web ? 1 : 0) << c.path;
        EXPECT_EQ(LoadsOf(c.path), c.web ? 0 : 1) << c.path;
    }
}

TEST_F(RecordPictureTest, AResourceThatIsNoTextureAndANullPathLeaveNoPicture)
{
    // The resource exists but is a material. The loader goes through its usual two steps and
    // leaves the texture empty instead of raising a cast error; the path is still recorded.
    SetResource("Pictures/Material", NewTextMaterial("NotAPicture"));
    Ref<FullRecord> record = Aotrun::New<FullRecord>();
    Ref<IEnumerator> loader = record->LoadTexture(S("Pictures/Material"));
    EXPECT_TRUE(loader->MoveNext());
    EXPECT_FALSE(Advance(loader));
    EXPECT_EQ(record->texturePath->ToUtf8(), "Pictures/Material");
    EXPECT_FALSE(record->GetTexture());

    Ref<FullRecord> unnamed = Aotrun::New<FullRecord>();
    // A path is set beforehand so that the null found afterwards proves the loader wrote it. On a
    // fresh record the field would be null either way.
    unnamed->texturePath = S("earlier");
    EXPECT_FALSE(unnamed->LoadTexture(nullptr)->MoveNext()) << "a null path ends at the first advance";
    EXPECT_EQ(unnamed->texturePath.Get(), nullptr);
    EXPECT_FALSE(unnamed->GetTexture());
}

// The loader does not check the request for an error before taking its texture. A caller therefore
// cannot take a non-null texture as a sign of success: after a 404 the record holds an 8 pixel
// wide error picture.
TEST_F(RecordPictureTest, AFailedRequestStoresWhateverTextureItGives)
{
    Ref<FullRecord> record = Aotrun::New<FullRecord>();
    Ref<IEnumerator> loader = record->LoadTexture(Url("/missing.png"));
    ASSERT_TRUE(loader->MoveNext());
    std::string raised = Raised([&] { EXPECT_FALSE(Advance(loader)); });
    EXPECT_EQ(raised, "");
    ASSERT_TRUE(record->GetTexture()) << "the request's texture, though it failed";
    EXPECT_EQ(record->GetTexture()->get_width(), 8) << "the error picture";
}

TEST_F(RecordPictureTest, LoadersCannotRestartAndStopWhenDisposed)
{
    // Both kinds of loader are covered, the record's and the bundle's. Neither is advanced, so the
    // resource name and the absent address do not matter here.
    Ref<IEnumerator> loaders[] = {Aotrun::New<FullRecord>()->LoadTexture(S("Pictures/None")),
                                  Aotrun::New<RecordBundle>(Aotrun::Array<int32_t>::New({1, 1, 1}),
                                                            Aotrun::Array<int32_t>::New({1, 1, 1}))
                                      ->LoadTexture()};
    // Finding the name at position 0 is a prefix test, since the raised text may go on with a
    // message after the exception's name.
    for (const Ref<IEnumerator>& loader : loaders)
        EXPECT_EQ(Raised([&] { loader->Reset(); }).rfind("System.NotSupportedException", 0), 0u);

    Ref<FullRecord> record = Aotrun::New<FullRecord>();
    Ref<IEnumerator> loader = record->LoadTexture(Url("/picture.png"));
    // Disposing before the first advance ends the loader without running its body, so the path is
    // not even stored.
    Aotrun::Cast<System::IDisposable>(loader)->Dispose();
    EXPECT_FALSE(loader->MoveNext());
    EXPECT_EQ(record->texturePath.Get(), nullptr);
}

TEST_F(RecordPictureTest, ABundleFetchesItsAddressOnlyWhileItHasNoPicture)
{
    // A lambda gives each collection of the bundle its own capacity array.
    auto capacities = [] { return Aotrun::Array<int32_t>::New({1, 1, 1}); };
    Ref<RecordBundle> bundle = Aotrun::New<RecordBundle>(capacities(), capacities());
    EXPECT_FALSE(bundle->LoadTexture()->MoveNext()) << "no address";

    bundle->textureAddress = Url("/picture.png");
    // With an address but no picture, Texture() returns null and leaves a new loader in
    // textureLoader. It does not advance it, so the picture appears only once someone runs that
    // loader to its end.
    EXPECT_FALSE(bundle->Texture());
    ASSERT_TRUE(bundle->textureLoader) << "the lazy loader is the caller's to run";
    EXPECT_FALSE(bundle->texture) << "and it has not run";
    EXPECT_TRUE(bundle->textureLoader->MoveNext());
    EXPECT_FALSE(Advance(bundle->textureLoader));
    ASSERT_TRUE(bundle->Texture());
    EXPECT_EQ(bundle->Texture()->get_height(), 2);

    // The loader field is cleared so that a new loader made by Texture() would show. With the
    // picture present neither call may start anything, and the request count stays as it was.
    const int requestsBefore = m_Server->RequestCount();
    bundle->textureLoader = nullptr;
    EXPECT_FALSE(bundle->LoadTexture()->MoveNext()) << "a bundle with a picture finishes at once";
    bundle->Texture();
    EXPECT_FALSE(bundle->textureLoader);
    EXPECT_EQ(m_Server->RequestCount(), requestsBefore);
}

namespace
{
// Adds a temporary home folder to the web fixture. On platform 11 the store's folder is the
// persistent path followed directly by the folder name, so these tests pass "/Stores/" with its
// leading slash to get "/Home/Stores/".
class StoreDownloadTest : public RecordPictureTest
{
protected:
    void SetUp() override
    {
        RecordPictureTest::SetUp();
        static std::atomic<int> s_Count{0};
        m_Home = ::testing::TempDir() + "kelto-downloads-" + std::to_string(getpid()) + "-" +
                 std::to_string(s_Count++);
        std::filesystem::remove_all(m_Home);
        std::filesystem::create_directories(m_Home + "/Home");
        SetPersistentDataPath(m_Home + "/Home");
        SetPlatform(11);
    }
    // The folder is removed before the base teardown, and a failed removal is ignored so that the
    // server and factory are still taken down.
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Home, ignored);
        RecordPictureTest::TearDown();
    }

    // StoreDownload() is given requests that have already ended, so the wait happens here. The
    // caller has to dispose the request when done with it.
    Ref<KeltoEngine::WWW> FinishedRequest(const std::string& path)
    {
        Ref<KeltoEngine::WWW> request = Aotrun::New<KeltoEngine::WWW>(Url(path));
        EXPECT_TRUE(NetTest::PumpUntil([&] { return request->get_isDone(); }));
        return request;
    }
    // Binary reading through iterators keeps the zero byte in the body, which a read as a C string
    // would cut off.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string Folder() const { return m_Home + "/Home/Stores/"; }

    std::string m_Home;
};
} // namespace

TEST_F(StoreDownloadTest, ADownloadIsWrittenOnceAndMarked)
{
    Ref<KeyValueFile> store = Aotrun::New<KeyValueFile>(S("/Stores/"), S("store.txt"));
    Ref<KeltoEngine::WWW> request = FinishedRequest("/body.bin");
    // One call writes the body, adds the "downloaded" entry and saves the store, so the marker is
    // on disk without a separate Save().
    store->StoreDownload(request, S("body.bin"));
    EXPECT_EQ(ReadFile(Folder() + "body.bin"), std::string("stored\0body", 11));
    EXPECT_EQ(ReadFile(Folder() + "store.txt"), "version|1\nbody.bin|downloaded\n");

    // Deleting the file exposes how the check works: a marked name returns early, so the file is
    // not restored. Code that deletes a download has to remove its entry as well if it wants it
    // fetched again.
    std::filesystem::remove(Folder() + "body.bin");
    store->StoreDownload(request, S("body.bin"));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "body.bin")) << "the marker answers without the disk";
    // A new store over the saved file remembers it too.
    Aotrun::New<KeyValueFile>(S("/Stores/"), S("store.txt"))->StoreDownload(request, S("body.bin"));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "body.bin"));
    request->Dispose();
}

// The refused names are a step to the parent, the empty name, the parent itself, a subfolder and
// an absolute path. A refusal logs a message and leaves both the entries and the disk untouched.
TEST_F(StoreDownloadTest, ANameThatCouldLeaveTheFolderIsRefused)
{
    Ref<KeyValueFile> store = Aotrun::New<KeyValueFile>(S("/Stores/"), S("store.txt"));
    Ref<KeltoEngine::WWW> request = FinishedRequest("/body.bin");
    for (const char* name : {"../escaped.bin", "", "..", "sub/inner.bin", "/abs.bin"})
    {
        // The capture is made anew for each name, so a message logged for one name cannot satisfy
        // the check for the next.
        ConsoleCapture console;
        store->StoreDownload(request, S(name));
        EXPECT_TRUE(console.Contains(KeyValueFile::kRefusedNameText)) << name;
        EXPECT_FALSE(store->entries->ContainsKey(S(name))) << name;
    }
    // A null name must not raise either. The single entry counted next is the version, so none of
    // the six calls left a marker.
    EXPECT_EQ(Raised([&] { store->StoreDownload(request, nullptr); }), "");
    EXPECT_EQ(store->entries->Count(), 1);
    EXPECT_FALSE(std::filesystem::exists(m_Home + "/Home/escaped.bin"));
    // Even the store's folder is absent, which shows that the name is checked before the folder is
    // created.
    EXPECT_FALSE(std::filesystem::exists(Folder())) << "nothing written";
    request->Dispose();
}
