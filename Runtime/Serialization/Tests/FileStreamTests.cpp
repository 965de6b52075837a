/*
 * Feeds web stream payloads to the stored and the compressed stream class and checks the files
 * they list, their bytes and their error texts. RunStream follows the path of a loader: parse the
 * header, pick the class, set size and CRC, feed pieces, finish. Other tests build a payload by
 * hand and feed it directly, which allows directories a proper writer would not make. The
 * remaining ones cover memory use and a failing allocation.
 */
#include "Runtime/Serialization/Tests/WebStreamTestSupport.h"

#include "Tools/DataBuilder/SerializedFileWriter.h"

#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/WebStream/CompressedFileStreamMemory.h"
#include "Runtime/Serialization/WebStream/FileStreamBlocks.h"
#include "Runtime/Serialization/WebStream/UncompressedFileStream.h"
#include "Runtime/Serialization/WebStream/WebStreamHeader.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <memory>

namespace
{
// The stream a loader would make for bytes, fed the payload in random pieces
// and finished (when finish is set).
std::unique_ptr<FileStream> RunStream(const std::vector<uint8_t>& bytes, uint32_t crc, uint32_t seed,
                                      bool finish = true)
{
    WebStreamHeader header;
    // A plain EXPECT, because the ASSERT macros can't be used in a function that returns a value.
    EXPECT_EQ(ParseWebStreamHeader(bytes.data(), bytes.data() + bytes.size(), header), kWebStreamHeaderComplete);
    std::unique_ptr<FileStream> stream;
    if (header.compressed)
        stream = std::make_unique<CompressedFileStreamMemory>();
    else
    {
        auto stored = std::make_unique<UncompressedFileStream>();
        // A stored payload does not carry its own length, so the stream learns it from the web
        // stream header. It is set before the first byte is fed.
        stored->SetExpectedSize(header.GetStoredPayloadSize());
        stream = std::move(stored);
    }
    stream->SetExpectedCrc(crc);
    const std::vector<uint8_t> payload(bytes.begin() + header.headerSize, bytes.end());
    // The LZMA header must come whole with the first piece.
    const size_t first = header.compressed ? std::min<size_t>(payload.size(), 13) : 0;
    if (first)
        stream->Feed(payload.data(), first);
    const std::vector<uint8_t> rest(payload.begin() + first, payload.end());
    FeedInRandomPieces(rest, seed, 70000, [&](const uint8_t* p, size_t n) { stream->Feed(p, n); });
    // Left out by the allocation test, which looks at the error that feeding alone has caused.
    if (finish)
        stream->Finish();
    return stream;
}

// Payload bytes with the directory given by hand: (name, offset, size) triples.
std::vector<uint8_t> PayloadWithDirectory(const std::vector<std::tuple<std::string, uint32_t, uint32_t>>& entries,
                                          size_t totalSize)
{
    // Builds the directory first and filler after it. Offsets and sizes are written as given,
    // without any check, so that a test can describe entries that don't fit.
    std::vector<uint8_t> payload;
    auto put = [&](uint32_t v) {
        // Highest byte first, through shifts of 24, 16, 8 and 0: the value 0x102 is stored as 0,
        // 0, 1, 2.
        for (int i = 0; i < 4; ++i)
            payload.push_back(uint8_t(v >> (24 - 8 * i)));
    };
    put(static_cast<uint32_t>(entries.size()));
    for (const auto& [name, offset, size] : entries)
    {
        payload.insert(payload.end(), name.begin(), name.end());
        payload.push_back(0);
        put(offset);
        put(size);
    }
    // The larger of the two sizes is used, so a small total never cuts the directory. One entry
    // named "a" takes 4 + 2 + 8 = 14 bytes; with a total of 150, bytes 14 to 149 are filler.
    payload.resize(std::max(payload.size(), totalSize), 0x5A);
    return payload;
}

// Hands the whole payload over in one piece and does not finish the stream; the caller does that
// when the test needs it.
std::unique_ptr<UncompressedFileStream> StoredStream(const std::vector<uint8_t>& payload)
{
    auto stream = std::make_unique<UncompressedFileStream>();
    stream->SetExpectedSize(payload.size());
    stream->Feed(payload.data(), payload.size());
    return stream;
}
} // namespace

class FileStreamTest : public WebStreamTest
{
};

TEST_F(FileStreamTest, PayloadFedInRandomPiecesListsEveryFileWithItsBytes)
{
    // Files across block edges (102400) and decoder steps (262144), one empty.
    const std::vector<WebStreamWriterFile> files = FixtureFiles({5, 102400, 0, 300001, 77});
    // Stored and compressed streams must give the same result, and each is cut up in three
    // different ways. The seeds are fixed, so a failure can be repeated.
    for (bool compressed : {false, true})
    {
        const std::vector<uint8_t> bytes = FixtureWebStream(files, compressed);
        for (uint32_t seed : {1u, 2u, 3u})
        {
            // Passes the right CRC, so the empty error below also shows that the check over all
            // the files succeeded.
            std::unique_ptr<FileStream> stream = RunStream(bytes, ComputeWebStreamFilesCrc(files), seed);
            EXPECT_EQ(stream->GetError(), "") << compressed << " " << seed;
            EXPECT_EQ(stream->GetProcessedSize(), stream->GetCompleteSize());
            const std::vector<FileStreamEntry> entries = stream->CopyEntries();
            // Stops the test on a wrong count, because the loop indexes the entries by the files'
            // positions.
            ASSERT_EQ(entries.size(), files.size());
            for (size_t i = 0; i < files.size(); ++i)
            {
                EXPECT_EQ(entries[i].name, files[i].name);
                EXPECT_EQ(EntryBytes(entries[i]), files[i].bytes) << i;
            }
        }
    }
}

TEST_F(FileStreamTest, ContainedSerializedFileOpensFromTheBlocks)
{
    SerializedFileWriterObject object;
    object.localID = 1;
    object.classID = 114;
    object.data = FixtureBytes(40, 3);
    SerializedFileWriterContents contents;
    contents.objects = {object};
    // The plain file of 1000 bytes comes first, so the serialized file starts somewhere inside a
    // block and not at its beginning. Opening it has to respect the start offset.
    std::vector<WebStreamWriterFile> files = FixtureFiles({1000});
    files.push_back({"CAB-level", WriteSerializedFileBytes(contents)});
    std::unique_ptr<FileStream> stream = RunStream(FixtureWebStream(files, true), 0, 9);
    const std::vector<FileStreamEntry> entries = stream->CopyEntries();
    ASSERT_EQ(entries.size(), 2u);
    SerializedFile file;
    // Start and end are both positions in the stream's blocks; the third argument is not a size.
    ASSERT_TRUE(file.InitializeMemoryBlocks(entries[1].blocks, entries[1].end,
                                            static_cast<uint32_t>(entries[1].start), 0));
    ASSERT_EQ(file.GetObjects().size(), 1u);
    EXPECT_EQ(file.GetObjects()[0].classID, 114);
}

TEST_F(FileStreamTest, CrcOverTheFilesIsCheckedAtFinish)
{
    const std::vector<WebStreamWriterFile> files = FixtureFiles({3000, 5000});
    // Computed over the files, not over the bytes sent, so the same value holds for the stored and
    // the compressed stream.
    const uint32_t crc = ComputeWebStreamFilesCrc(files);
    for (bool compressed : {false, true})
    {
        const std::vector<uint8_t> bytes = FixtureWebStream(files, compressed);
        EXPECT_EQ(RunStream(bytes, crc, 1)->GetError(), "");
        EXPECT_EQ(RunStream(bytes, 0, 1)->GetError(), "") << "0 skips the check";
        // The message prints both values as hexadecimal without a prefix, so 0x1234 appears as
        // 1234.
        EXPECT_EQ(RunStream(bytes, 0x1234, 1)->GetError(),
                  FormatString("CRC Mismatch. Provided 1234, calculated %x from downloaded data. Will not load "
                               "AssetBundle",
                               crc));
    }
}

TEST_F(FileStreamTest, LzmaFaultsGiveTheirTexts)
{
    const std::vector<uint8_t> bytes = FixtureWebStream(FixtureFiles({4000}), true);
    WebStreamHeader header;
    ParseWebStreamHeader(bytes.data(), bytes.data() + bytes.size(), header);
    const std::vector<uint8_t> payload(bytes.begin() + header.headerSize, bytes.end());

    CompressedFileStreamMemory shortHeader;
    // One byte short of the 13 an LZMA header needs: five bytes of properties and eight of size.
    // The error is there after the feed, without a call to Finish.
    shortHeader.Feed(payload.data(), 12);
    EXPECT_EQ(shortHeader.GetError(), "Invalid Kelto Web File (LZMA header to short, got 12, needed 13).");

    std::vector<uint8_t> badProps = payload;
    // The first LZMA byte packs three settings as (pb * 5 + lp) * 9 + lc, at most (4 * 5 + 4) * 9
    // + 8 = 224. So 225 is the first invalid value; it shows up as e1 in the message.
    badProps[0] = 225;
    CompressedFileStreamMemory unsupported;
    unsupported.Feed(badProps.data(), badProps.size());
    EXPECT_EQ(unsupported.GetError(),
              FormatString("Invalid Kelto Web File (Couldn't Decode LZMA Header, Error 4, props: e1%02x%02x%02x%02x)",
                           payload[1], payload[2], payload[3], payload[4]));

    std::vector<uint8_t> corrupt = payload;
    // Starts behind the 13 header bytes, so the decoder gets set up and the fault lies in the
    // data. The XOR value is not zero, so each byte it touches does change.
    for (size_t i = 20; i < corrupt.size(); i += 7)
        corrupt[i] ^= 0xA5;
    CompressedFileStreamMemory broken;
    broken.Feed(corrupt.data(), corrupt.size());
    broken.Finish();
    // Either text is right: damaged data can make the decoder fail, or it can decode to other
    // bytes whose directory makes no sense.
    EXPECT_TRUE(broken.GetError() == "Invalid Kelto Web File (Decompression Failure)." ||
                broken.GetError() == kFileStreamDirectoryError)
        << broken.GetError();

    CompressedFileStreamMemory nothing;
    nothing.Finish();
    EXPECT_EQ(nothing.GetError(), "Invalid Kelto Web File (LZMA header to short, got 0, needed 13).");
}

TEST_F(FileStreamTest, DirectoryNamesStayInsideAndEntriesStayInsideThePayload)
{
    // Names are normalised so that none can leave the stream's folder.
    auto names = StoredStream(PayloadWithDirectory(
        {{"../x", 100, 1}, {"/y", 101, 1}, {"a/../../z", 102, 1}, {"c:\\d\\e", 103, 1}}, 200));
    names->Finish();
    EXPECT_EQ(names->GetError(), "");
    std::vector<std::string> listed;
    for (const FileStreamEntry& entry : names->CopyEntries())
        listed.push_back(entry.name);
    // Leading slashes, drive letters and steps upwards are dropped and backslashes become slashes:
    // "a/../../z" ends as "z" and "c:\d\e" as "d/e".
    EXPECT_EQ(listed, (std::vector<std::string>{"x", "y", "z", "d/e"}));

    // An end past the payload (also one that wraps in 32 bits) and a cut-off directory.
    const std::vector<std::vector<uint8_t>> bad = {
        PayloadWithDirectory({{"a", 100, 101}}, 200),
        PayloadWithDirectory({{"a", 0xFFFFFF80u, 0x100}}, 200),
        std::vector<uint8_t>{0, 0, 0, 2, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0},
        std::vector<uint8_t>{0, 0, 0},
    };
    // In order: an end at 201 in a payload of 200; 0xFFFFFF80 + 0x100, which wraps to 128 in 32
    // bits and would then seem to fit; a count of 2 with data for one entry; and three bytes, too
    // few even for the count.
    for (const std::vector<uint8_t>& payload : bad)
    {
        auto stream = StoredStream(payload);
        stream->Finish();
        EXPECT_EQ(stream->GetError(), kFileStreamDirectoryError);
        // Asking again must give the same refusal; a failed parse may not turn into a success on a
        // second call.
        EXPECT_TRUE(stream->ParseDirectoryFromBlocks(true) == false);
        // Entries read before the fault may still be listed, but none of them may reach beyond the
        // payload.
        for (const FileStreamEntry& entry : stream->CopyEntries())
            EXPECT_LE(entry.end, payload.size());
    }

    // Just a count of zero in four bytes. An empty directory is valid, unlike one that is cut off.
    auto empty = StoredStream(PayloadWithDirectory({}, 4));
    empty->Finish();
    EXPECT_EQ(empty->GetError(), "");
    EXPECT_EQ(empty->GetEntryCount(), 0u);
}

TEST_F(FileStreamTest, StoredStreamFedPastItsSizeKeepsItsContent)
{
    // The entry covers bytes 50 to 149 and so ends exactly at the end of the payload, where
    // surplus bytes would do damage first.
    const std::vector<uint8_t> payload = PayloadWithDirectory({{"a", 50, 100}}, 150);
    UncompressedFileStream stream;
    stream.SetExpectedSize(payload.size());
    stream.Feed(payload.data(), payload.size());
    const std::vector<uint8_t> extra(10, 0xEE);
    stream.Feed(extra.data(), extra.size());
    EXPECT_TRUE(m_Console.Contains("Processing more than expected, 160 < 150"));
    // The surplus still counts as processed, 150 + 10, although it does not become part of the
    // content.
    EXPECT_EQ(stream.GetProcessedSize(), 160u);
    stream.Finish();
    ASSERT_EQ(stream.GetEntryCount(), 1u);
    EXPECT_EQ(EntryBytes(stream.CopyEntries()[0]), std::vector<uint8_t>(payload.begin() + 50, payload.end()));
}

TEST_F(FileStreamTest, BlockThatCannotBeAllocatedStopsTheStream)
{
    // 250000 bytes need three blocks of 102400, so the failing second block is reached in the
    // middle of the payload.
    const std::vector<WebStreamWriterFile> files = FixtureFiles({250000});
    for (bool compressed : {false, true})
    {
        FileStreamBlocks::FailAllocationForTests(1); // the second block
        std::unique_ptr<FileStream> stream = RunStream(FixtureWebStream(files, compressed), 0, 4, false);
        EXPECT_EQ(stream->GetError(), kFileStreamOutOfMemoryError);
        EXPECT_TRUE(m_Console.Contains("Could not allocate small decompress buffer block (size 102400)"));
        EXPECT_LT(stream->GetProcessedSize(), stream->GetCompleteSize());
        // The directory lies at the start of the payload, in the first block, yet no file may be
        // listed once the stream has failed.
        EXPECT_EQ(stream->GetEntryCount(), 0u);
        // Turns the forced failure off again. The setting is static and would otherwise carry over
        // to the streams of later tests.
        FileStreamBlocks::FailAllocationForTests(-1);
    }
}

TEST_F(FileStreamTest, AnnouncedSizeAllocatesOnlyWhatArrives)
{
    // 4 GiB announced, a few bytes sent: only the pointer table and one block exist.
    UncompressedFileStream stream;
    // The largest 32-bit size. With blocks of 102400 bytes the pointer table needs 41944 entries,
    // while the blocks themselves would take 4 GiB if they were allocated at once.
    stream.SetExpectedSize(0xFFFFFFFFull);
    const std::vector<uint8_t> payload = PayloadWithDirectory({{"a", 20, 5}}, 25);
    stream.Feed(payload.data(), payload.size());
    // The directory can be read before the stream is complete, as the bytes it describes, 20 to
    // 24, have arrived.
    EXPECT_TRUE(stream.ParseDirectoryFromBlocks(true));
    EXPECT_EQ(stream.GetEntryCount(), 1u);
}
