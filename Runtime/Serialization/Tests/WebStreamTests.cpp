/*
 * Drives WebStream as a download would and checks what it reports when data is complete, partial,
 * damaged or abandoned. Bytes go in through FeedDownloadedData, a decoding thread works on them,
 * and UpdateAll or WaitAndUpdate brings the stream's state up to date before a test looks at it. A
 * download ends with a call whose finished flag is set, which may carry no bytes. The tests then
 * compare the stream's flags, error text and files with what the writer was given.
 */
#include "Runtime/Serialization/Tests/WebStreamTestSupport.h"

#include "Runtime/Serialization/WebStream/WebStream.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Testing/WaitFor.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
// A retained stream, released with the holder.
struct StreamHolder
{
    explicit StreamHolder(const char* cacheName = nullptr, int32_t version = 0, uint32_t crc = 0)
        : stream(KELTO_NEW(WebStream, kMemFile)(cacheName, version, crc))
    {
        stream->Retain();
    }
    ~StreamHolder() { stream->Release(); }
    WebStream* operator->() const { return stream; }
    WebStream* stream;
};

// Feeds bytes in random pieces as a download would, the last with finished
// set (unless finish is false), then waits for the decoding thread.
void Download(WebStream& stream, const std::vector<uint8_t>& bytes, uint32_t seed, bool finish = true)
{
    FeedInRandomPieces(bytes, seed, 50000, [&](const uint8_t* p, size_t n) {
        stream.FeedDownloadedData(p, n, false);
    });
    if (finish)
    {
        stream.FeedDownloadedData(nullptr, 0, true);
        stream.WaitAndUpdate();
    }
}

// The ASSERTs guard the null stream and the indexing below, but they leave only this function; the
// calling test goes on.
void ExpectFiles(WebStream& stream, const std::vector<WebStreamWriterFile>& files)
{
    ASSERT_NE(stream.GetFileStream(), nullptr);
    const std::vector<FileStreamEntry> entries = stream.GetFileStream()->CopyEntries();
    ASSERT_EQ(entries.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_EQ(entries[i].name, files[i].name);
        EXPECT_EQ(EntryBytes(entries[i]), files[i].bytes);
    }
}
} // namespace

class WebStreamLoaderTest : public WebStreamTest
{
};

TEST_F(WebStreamLoaderTest, DownloadInRandomPiecesBecomesReadyAndDoneWithItsFiles)
{
    // Larger than nine chunks, so the downloading side waits for the decoder.
    const std::vector<WebStreamWriterFile> files = FixtureFiles({1000, 700000, 600000, 3});
    for (bool compressed : {false, true})
    {
        const std::vector<uint8_t> bytes = FixtureWebStream(files, compressed);
        // A CRC of 0 means that none is expected, so each file is loaded both without and with the
        // check.
        for (uint32_t crc : {0u, ComputeWebStreamFilesCrc(files)})
        {
            StreamHolder stream(nullptr, 0, crc);
            // The sum varies the seed, so the four runs are cut into pieces differently.
            Download(*stream.stream, bytes, crc + compressed);
            EXPECT_FALSE(stream->HasError()) << stream->GetError();
            EXPECT_TRUE(stream->IsStreamFinished());
            EXPECT_TRUE(stream->IsReady());
            EXPECT_TRUE(stream->IsDone());
            EXPECT_EQ(stream->GetLevelsAvailable(), 1);
            ExpectFiles(*stream.stream, files);
        }
    }
    // The holders have left their scope here, so no finished stream may still be counted.
    EXPECT_EQ(WebStream::GetLiveStreamCount(), 0);
}

TEST_F(WebStreamLoaderTest, SmallDownloadIsProcessedOnceFinished)
{
    const std::vector<WebStreamWriterFile> files = FixtureFiles({100});
    StreamHolder stream;
    Download(*stream.stream, FixtureWebStream(files, false), 1, false);
    // Two poll intervals give the decoding thread time to look, so that an unparsed header means
    // it chose to wait.
    Thread::Sleep(2 * WebStream::kPollSeconds);
    WebStream::UpdateAll();
    EXPECT_FALSE(stream->IsHeaderParsed()) << "a partial first chunk waits for the end";
    EXPECT_FALSE(stream->IsDone());
    stream->FeedDownloadedData(nullptr, 0, true);
    stream->WaitAndUpdate();
    EXPECT_TRUE(stream->IsDone());
    ExpectFiles(*stream.stream, files);
}

TEST_F(WebStreamLoaderTest, StreamWithoutLevelsCompletesOnceFinished)
{
    WebStreamWriterContents contents;
    contents.compressed = false;
    contents.files = FixtureFiles({300});
    contents.levelFileCounts = {};
    contents.levelsBeforeStreaming = 0;
    std::vector<uint8_t> bytes = WriteWebStreamBytes(contents);
    // Drop the one level the writer made: level count 0, table gone, sizes fixed up.
    WebStreamWriterLayout layout;
    bytes = WriteWebStreamBytes(contents, nullptr, &layout);
    // Keeps everything up to the level table. The number before it is the level count, highest
    // byte first, so clearing its last byte turns 1 into 0.
    std::vector<uint8_t> noLevels(bytes.begin(), bytes.begin() + layout.levelTableOffset);
    noLevels[layout.levelTableOffset - 1] = 0;
    // Skips the table's single row of 8 bytes and keeps all that follows.
    noLevels.insert(noLevels.end(), bytes.begin() + layout.levelTableOffset + 8, bytes.end());
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            noLevels[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    // Dropping 8 bytes shortens the header and the whole file alike. The complete size stands
    // behind the table, so its own place also moves 8 bytes forward; the header size stands before
    // it and stays put.
    put(layout.levelTableOffset - 12, static_cast<uint32_t>(layout.headerSize - 8));
    put(layout.completeSizeOffset - 8, static_cast<uint32_t>(noLevels.size()));

    StreamHolder stream;
    Download(*stream.stream, noLevels, 2);
    EXPECT_FALSE(stream->HasError()) << stream->GetError();
    EXPECT_TRUE(stream->IsReady());
    EXPECT_TRUE(stream->IsDone());
    ExpectFiles(*stream.stream, contents.files);
    // The holder still has its reference here, so the count is of streams still being worked on,
    // not of objects in memory.
    EXPECT_EQ(WebStream::GetLiveStreamCount(), 0);
}

TEST_F(WebStreamLoaderTest, FailuresEndTheStreamWithTheirTexts)
{
    const std::vector<WebStreamWriterFile> files = FixtureFiles({5000, 200000});
    const std::vector<uint8_t> raw = FixtureWebStream(files, false);
    const std::vector<uint8_t> lzma = FixtureWebStream(files, true);
    WebStreamWriterContents bigHeader;
    bigHeader.compressed = false;
    bigHeader.files = files;
    // The header has to fit into the first chunk; this much padding pushes its end beyond that,
    // although the file is otherwise well formed.
    bigHeader.extraHeaderBytes = 140000;

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t crc;
        std::string error;
    };
    // The expected texts carry no URL, which a stream does not add. In the CRC case %x prints
    // 0xBAD as "bad", and both numbers appear in the message. The last case feeds no piece at all,
    // only the finishing call.
    const Case cases[] = {
        {"stored, cut short", std::vector<uint8_t>(raw.begin(), raw.end() - 10), 0, "Bad file length."},
        {"compressed, cut short", std::vector<uint8_t>(lzma.begin(), lzma.end() - 10), 0, "Bad file length."},
        {"crc mismatch", raw, 0xBADu,
         FormatString("CRC Mismatch. Provided bad, calculated %x from downloaded data. Will not load AssetBundle",
                      ComputeWebStreamFilesCrc(files))},
        {"header past the first chunk", WriteWebStreamBytes(bigHeader), 0,
         "Invalid Kelto Web File (Can't parse header)."},
        {"not a web stream", std::vector<uint8_t>(300000, 'x'), 0, "Invalid Kelto Web File (Can't parse header)."},
        {"nothing at all", {}, 0, "Invalid Kelto Web File (Can't parse header)."},
    };
    for (const Case& c : cases)
    {
        StreamHolder stream(nullptr, 0, c.crc);
        Download(*stream.stream, c.bytes, 3);
        EXPECT_TRUE(stream->HasError()) << c.what;
        EXPECT_EQ(stream->GetError(), c.error) << c.what;
        // An error also counts as done, so that nobody waits forever; IsReady is what tells
        // success from failure.
        EXPECT_TRUE(stream->IsDone()) << c.what;
        EXPECT_FALSE(stream->IsReady()) << c.what;
    }
}

TEST_F(WebStreamLoaderTest, ReadyBeforeTheEndOnlyWithoutAnExpectedCrc)
{
    // Two levels; the first is enough to start. 9 full chunks of the first
    // level arrive, the rest is held back.
    WebStreamWriterContents contents;
    contents.compressed = false;
    contents.files = FixtureFiles({400000, 800000});
    contents.levelFileCounts = {1, 1};
    const std::vector<uint8_t> bytes = WriteWebStreamBytes(contents);
    // Must cover the header and the 400000 bytes of the first level but stop short of the second
    // level's end, so that exactly one level is available.
    const size_t early = 4 * WebStream::kChunkSize;
    for (uint32_t crc : {0u, ComputeWebStreamFilesCrc(contents.files)})
    {
        StreamHolder stream(nullptr, 0, crc);
        stream->FeedDownloadedData(bytes.data(), early, false);
        // Until the decoding thread has taken the full chunks.
        EXPECT_TRUE(WaitFor([&] {
            WebStream::UpdateAll();
            return stream->IsReady();
        })) << "the first level never became ready";
        EXPECT_EQ(stream->GetLevelsAvailable(), 1);
        // An expected CRC covers all files, so it cannot be checked yet: the stream is ready in
        // both runs but done only in the one without a CRC.
        EXPECT_EQ(stream->IsDone(), crc == 0);
        stream->FeedDownloadedData(bytes.data() + early, bytes.size() - early, true);
        stream->WaitAndUpdate();
        EXPECT_TRUE(stream->IsDone());
        EXPECT_EQ(stream->GetLevelsAvailable(), 2);
    }
}

TEST_F(WebStreamLoaderTest, ShutdownStopsStreamsStillDownloading)
{
    const std::vector<uint8_t> bytes = FixtureWebStream(FixtureFiles({400000}), true);
    // A cache name and version make this a cached download, so shutdown meets one with caching
    // under way.
    StreamHolder stream("http://host/a.kelto", 1, 0);
    stream->FeedDownloadedData(bytes.data(), bytes.size() / 2, false);
    // Runs while the holder still owns the stream, and TearDown calls it again, so it must neither
    // need the last reference nor mind a second call.
    WebStreamCleanup();
    EXPECT_EQ(WebStream::GetLiveStreamCount(), 0);
    // Being stopped is not an ending: the stream leaves the live count without reporting done.
    EXPECT_FALSE(stream->IsDone());
}
