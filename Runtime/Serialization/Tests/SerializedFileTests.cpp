/*
 * Checks which serialized files the reader takes, what it logs when it refuses one, and that
 * objects come back with their values. Most tests start from OneObjectContents, change a field of
 * the contents or patch the finished bytes, and then open the result from memory, from disk or
 * through the persistent manager. A ConsoleCapture around the step under test tells silent
 * refusals from logged ones. The last two tests feed cut and altered images to the reader and read
 * the objects of those that still open.
 */
#include "Runtime/Serialization/Tests/PersistentTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
// The part of the corruption message the tests search for. Refusals at the header checks do not
// log it; refusals in the metadata do.
const char kCorrupted[] = "because it is corrupted.";

// Gives the bytes an object has inside a serialized file, without any header or table.
// CompleteWriting has to come before Bytes, since that is when the sink learns its length.
std::vector<uint8_t> ObjectBytes(Object& object)
{
    TestBlockSink sink(256);
    StreamWriteTransfer transfer(sink, kTransferSerializedFile);
    object.VirtualTransfer(transfer);
    transfer.CompleteWriting();
    return sink.Bytes();
}

// Overwrites four bytes, highest first: 0x00000102 is stored as 0, 0, 1, 2. The caller makes sure
// that at + 4 lies within the vector.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Opens bytes as a memory file (one block); whether the header and metadata
// were taken.
bool OpenFromMemory(const std::vector<uint8_t>& bytes, SerializedFile& file, uint32_t options = 0)
{
    // Static, because the file goes on reading from the block after this function returns. Each
    // call overwrites it, so a file opened by an earlier call must not be read any more.
    static std::vector<uint8_t> s_Block;
    // Refilling the whole block wipes what a longer image left behind, so a read past the end
    // meets marker bytes and not plausible old data.
    s_Block.assign(SerializedFile::kMemoryBlockSize, 0xEE);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(s_Block.data(), bytes.data(), std::min(bytes.size(), s_Block.size()));
    static uint8_t* s_Blocks[1];
    s_Blocks[0] = s_Block.data();
    return file.InitializeMemoryBlocks(s_Blocks, bytes.size(), 0, options);
}
} // namespace

class SerializedFileTest : public PersistentTest
{
protected:
    // One LoadTestAsset (value 7) as local ID 1, plus whatever the test changes.
    SerializedFileWriterContents OneObjectContents(uint32_t version = 9)
    {
        // The asset is needed just to produce the bytes. It is destroyed before returning, so the
        // object a test reads later is a separate one.
        LoadTestAsset* asset = NewAsset(7, "seven");
        asset->m_Shorts = {4, 5};
        SerializedFileWriterContents contents;
        contents.version = version;
        SerializedFileWriterObject object;
        object.localID = 1;
        object.classID = LoadTestAsset::kClassID;
        object.data = ObjectBytes(*asset);
        contents.objects.push_back(object);
        DestroySingleObject(asset);
        return contents;
    }

    // Tells whether the file opens and nothing more: the SerializedFile is gone on return. Writing
    // under a name used before replaces that file, as the header cases do.
    bool OpenFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        WriteDataFile(name, bytes);
        SerializedFile file;
        return file.InitializeRead(m_Folder / name, ResourceImageGroup(), 7168, 2, 0);
    }
};

// The files the data builder writes, in every format version, load with
// their references across files resolved when dereferenced.
class SerializedFileVersions : public SerializedFileTest, public ::testing::WithParamInterface<uint32_t>
{
};

TEST_P(SerializedFileVersions, BuiltFilesLoadWithReferencesAcrossFiles)
{
    DataBuilder builder;
    WriteCrossFileScene(builder, GetParam());
    // Starts after the scene is written, so the final check for an empty console covers loading
    // alone.
    ConsoleCapture console;

    LoadTestAsset* level = Load("level0", 1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_Value, 30);
    EXPECT_EQ(level->m_Label, "level object");
    EXPECT_EQ(level->m_Shorts, (std::vector<int16_t>{1, -2, 3}));
    EXPECT_TRUE(level->IsPersistent());

    // The level holds just IDs for the shared assets; dereferencing turns them into objects.
    LoadTestAsset* shared1 = level->m_Strong.Dereference();
    LoadTestAsset* shared2 = level->m_Weak.Dereference();
    ASSERT_NE(shared1, nullptr);
    ASSERT_NE(shared2, nullptr);
    EXPECT_EQ(shared1->m_Value, 10);
    EXPECT_EQ(shared2->m_Value, 20);
    ASSERT_EQ(level->m_Items.size(), 2u);
    EXPECT_EQ(level->m_Items[0].Dereference(), shared1);
    EXPECT_EQ(level->m_Items[1].Dereference(), shared2);
    // The reference back into the level file resolves to the loaded object.
    EXPECT_EQ(shared1->m_Strong.Dereference(), level);
    // Both sides agree on the instance ID, so following the cycle finds the level object in memory
    // and adds no fourth entry to the awake log.
    EXPECT_EQ(shared1->m_Strong.GetInstanceID(), level->GetInstanceID());

    // Each was read once and woken as loaded on demand.
    ASSERT_EQ(AwakeLog().size(), 3u);
    for (const auto& awake : AwakeLog())
        EXPECT_EQ(awake.second, kAwakeLoadedOnDemand);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}

// These are the versions that open as ordinary files. Older ones are covered by the next test.
INSTANTIATE_TEST_SUITE_P(FormatVersions, SerializedFileVersions, ::testing::Values(9u, 8u, 7u));

// Versions before 7 store no engine version: their objects are read only
// from built-in resource files (which skip the version check).
TEST_F(SerializedFileTest, FilesWithoutEngineVersionLoadOnlyAsBuiltinResources)
{
    for (uint32_t version : {6u, 5u, 2u})
    {
        // The same image is opened twice, and the option alone decides the outcome.
        const std::vector<uint8_t> bytes = WriteSerializedFileBytes(OneObjectContents(version));
        ConsoleCapture console;
        SerializedFile plain;
        EXPECT_FALSE(OpenFromMemory(bytes, plain)) << version;
        // Nothing stands between the colon and the full stop, because the file has no version
        // string to report.
        EXPECT_TRUE(console.Contains("Expected version: 3.8.2p3. Actual version: .")) << console.Text();

        SerializedFile builtin;
        ASSERT_TRUE(OpenFromMemory(bytes, builtin, kTransferBuiltinResourceFile)) << version;
        Object* object = nullptr;
        // Reads straight from the file object, without going through the persistent manager.
        builtin.ReadObject(1, 0, kRegisterNow, false, nullptr, object);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(static_cast<LoadTestAsset*>(object)->m_Value, 7);
        EXPECT_EQ(static_cast<LoadTestAsset*>(object)->m_Shorts, (std::vector<int16_t>{4, 5}));
        // Objects read from a built-in resource file are expected to carry the four lowest hide
        // flags.
        EXPECT_EQ(object->GetHideFlags(), 0xF);
        DestroySingleObject(object);
    }
}

TEST_F(SerializedFileTest, HeaderChecksRejectWithoutMessage)
{
    // The unpatched images have to open first; otherwise the refusals below could have some other
    // cause than the patch.
    const std::vector<uint8_t> valid = WriteSerializedFileBytes(OneObjectContents());
    ASSERT_TRUE(OpenFile("valid", valid));
    const std::vector<uint8_t> old = WriteSerializedFileBytes(OneObjectContents(8));
    ASSERT_TRUE(OpenFile("old", old));

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"19 bytes", std::vector<uint8_t>(valid.begin(), valid.begin() + 19)});
    // Patches one 32-bit header field in a copy of the image. The metadata size is at byte 0, the
    // file size at 4, the version at 8 and the data offset at 12.
    auto patched = [&](const std::vector<uint8_t>& base, size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = base;
        PutBigEndian(bytes, at, value);
        return bytes;
    };
    // The largest 32-bit value makes a 32-bit sum wrap round: adding 20 to it gives 19, which
    // would look like a small, valid end position.
    cases.push_back({"metadata size all ones", patched(valid, 0, 0xFFFFFFFFu)});
    cases.push_back({"version 0", patched(valid, 8, 0)});
    cases.push_back({"version 1", patched(valid, 8, 1)});
    cases.push_back({"version 10", patched(valid, 8, 10)});
    // One byte more than the file has is the smallest claim that must fail.
    cases.push_back({"file size past the source", patched(valid, 4, static_cast<uint32_t>(valid.size() + 1))});
    cases.push_back({"data offset past the file size", patched(valid, 12, static_cast<uint32_t>(valid.size() + 1))});
    // Metadata as long as the whole file leaves no room for the header in front of it.
    cases.push_back({"metadata past the file size", patched(valid, 0, static_cast<uint32_t>(valid.size()))});
    // Version 8 keeps its metadata at the end of the file, so its size is checked against
    // different limits from those of version 9.
    cases.push_back({"old format metadata size 0", patched(old, 0, 0)});
    cases.push_back({"old format metadata larger than the file", patched(old, 0, static_cast<uint32_t>(old.size() + 1))});
    // The byte order is a single byte. Patching a 32-bit 2 at this position would leave byte 16 at
    // zero and put the 2 in byte 19.
    std::vector<uint8_t> endian2 = valid;
    endian2[16] = 2;
    cases.push_back({"endianness byte 2", endian2});

    for (const Case& test : cases)
    {
        ConsoleCapture console;
        EXPECT_FALSE(OpenFile("case", test.bytes)) << test.name;
        EXPECT_EQ(console.WriteCount(), 0u) << test.name << ": " << console.Text();
    }
}

TEST_F(SerializedFileTest, BigEndianFilesAreRefusedAtTheHeader)
{
    SerializedFileWriterContents contents = OneObjectContents();
    contents.endianess = 1;
    ConsoleCapture console;
    EXPECT_FALSE(OpenFile("bigendian", WriteSerializedFileBytes(contents)));
    EXPECT_TRUE(console.Contains("is stored in big-endian byte order")) << console.Text();
    // Nothing of it loads.
    EXPECT_EQ(Load("bigendian", 1), nullptr);
    // The byte order set above stays in the contents, so this covers the refusal in the older
    // layout as well.
    contents.version = 8;
    EXPECT_FALSE(OpenFile("bigendian8", WriteSerializedFileBytes(contents)));
}

TEST_F(SerializedFileTest, EngineVersionCheck)
{
    // The cases show three ways past the check: the exact version string, a string with "1" after
    // a line break whatever comes before it, and a file that is either built in or has an empty
    // object table. "3.8.2p4" shows that a different last character is enough to be refused.
    const struct
    {
        const char* version;
        bool emptyTable;
        bool builtin;
        bool opens;
    } cases[] = {
        {"3.8.2p3", false, false, true},   {"3.8.2p4", false, false, false}, {"anything\n1", false, false, true},
        {"anything\n2", false, false, false}, {"4.0.0", false, true, true},    {"4.0.0", true, false, true},
    };
    // The built-in case has a folder in its name, which must exist before the file can be written.
    ASSERT_TRUE(CreateDirectory(m_Folder / "library"));
    for (const auto& test : cases)
    {
        SerializedFileWriterContents contents = OneObjectContents();
        contents.engineVersion = test.version;
        if (test.emptyTable)
            contents.objects.clear();
        const std::vector<uint8_t> bytes = WriteSerializedFileBytes(contents);
        const std::string name = test.builtin ? "library/kelto default resources" : "file";
        WriteDataFile(name, bytes);
        ConsoleCapture console;
        SerializedFile file;
        const uint32_t options = test.builtin ? kTransferBuiltinResourceFile : 0;
        EXPECT_EQ(file.InitializeRead(m_Folder / name, ResourceImageGroup(), 7168, 2, options), test.opens)
            << test.version;
        if (!test.opens)
        {
            EXPECT_TRUE(console.Contains(FormatString("Invalid serialized file version. File: \"%s\". Expected "
                                                      "version: 3.8.2p3. Actual version: %s.",
                                                      (m_Folder / name).c_str(), test.version)))
                << console.Text();
            // The general corruption message follows the specific one, so a refusal here is logged
            // twice over.
            EXPECT_TRUE(console.Contains(kCorrupted));
        }
    }
}

TEST_F(SerializedFileTest, MetadataRejections)
{
    ConsoleCapture console;
    SerializedFileWriterContents platform = OneObjectContents();
    platform.targetPlatform = 13;
    EXPECT_FALSE(OpenFile("platform", WriteSerializedFileBytes(platform)));
    EXPECT_TRUE(console.Contains("created for another build target that is not compatible with this platform.\nPlease "
                                 "make sure to build asset bundles using the build target platform that it is used "
                                 "by.\nFile's Build target is: 13\n"));

    // Cleared before each case, so that a message from the one before cannot satisfy the checks of
    // the next.
    console.Clear();
    SerializedFileWriterContents trees = OneObjectContents();
    trees.typeTreeCount = 1;
    EXPECT_FALSE(OpenFile("trees", WriteSerializedFileBytes(trees)));
    EXPECT_TRUE(console.Contains("contains type trees, which this player cannot read.")) << console.Text();
    EXPECT_TRUE(console.Contains(kCorrupted));

    // No metadata bytes at all (not even the engine version): corrupt, and
    // never searched for a string.
    console.Clear();
    std::vector<uint8_t> noMetadata = WriteSerializedFileBytes(OneObjectContents());
    // In version 9 a metadata size of zero passes the header checks and fails afterwards with a
    // message; in version 8 the header test expects a silent refusal.
    PutBigEndian(noMetadata, 0, 0);
    EXPECT_FALSE(OpenFile("nometadata", noMetadata));
    EXPECT_TRUE(console.Contains(kCorrupted)) << console.Text();

    console.Clear();
    SerializedFileWriterContents unordered = OneObjectContents();
    // The copy has the same local ID, giving the sequence 1, 1. Equal neighbours are refused too,
    // so IDs must strictly ascend.
    unordered.objects.push_back(unordered.objects[0]);
    EXPECT_FALSE(OpenFile("repeated", WriteSerializedFileBytes(unordered)));
    EXPECT_TRUE(console.Contains("is not in ascending order of object IDs.")) << console.Text();
}

TEST_F(SerializedFileTest, WideObjectIDsLoadOnlyWhenTheyFit)
{
    SerializedFileWriterContents contents = OneObjectContents();
    contents.longObjectIDs = true;
    // A small ID in the wide format loads normally, which shows that the width of the field is not
    // what gets the second file refused.
    contents.objects[0].localID = 5;
    WriteDataFile("wide", WriteSerializedFileBytes(contents));
    LoadTestAsset* asset = Load("wide", 5);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 7);

    // 2^32 + 5 would become 5 when cut to 32 bits.
    contents.objects[0].localID = (int64_t(1) << 32) + 5;
    ConsoleCapture console;
    // Goes under a new name, so that the answer cannot come from the file already opened as
    // "wide".
    WriteDataFile("wide2", WriteSerializedFileBytes(contents));
    EXPECT_EQ(Load("wide2", 5), nullptr);
    EXPECT_TRUE(console.Contains("holds object ID 4294967301, which does not fit 32 bits.")) << console.Text();
    EXPECT_TRUE(console.Contains(kCorrupted));
}

TEST_F(SerializedFileTest, ObjectPastTheDataFailsTheWholeFile)
{
    // Version 8 puts the metadata behind the object data, so the room for an object ends at a
    // position the layout gives.
    SerializedFileWriterContents contents = OneObjectContents(8);
    SerializedFileWriterLayout layout;
    std::vector<uint8_t> bytes = WriteSerializedFileBytes(contents, &layout);
    // The object's byte size sits after engine version, platform, tree count,
    // long-ID flag, count, ID and start.
    const size_t sizeField = layout.metadataStart + std::strlen("3.8.2p3") + 1 + 4 * 6;
    uint32_t size;
    std::memcpy(&size, bytes.data() + sizeField, 4);
    // Confirms that the computed position really holds the size before it is overwritten.
    ASSERT_EQ(size, contents.objects[0].data.size());
    // Object data ends where the metadata begins (the endianness byte).
    const uint32_t fits = static_cast<uint32_t>(layout.metadataStart - 1 - layout.objectStarts[0]);
    std::memcpy(bytes.data() + sizeField, &fits, 4);
    ConsoleCapture console;
    EXPECT_TRUE(OpenFile("fits", bytes));
    const uint32_t onePast = fits + 1;
    std::memcpy(bytes.data() + sizeField, &onePast, 4);
    EXPECT_FALSE(OpenFile("onepast", bytes));
    // One message in total: the object that fits exactly raises none, and the one a byte longer
    // raises one.
    EXPECT_EQ(console.Count(kCorrupted), 1) << console.Text();
}

TEST_F(SerializedFileTest, ObjectLevelProblemsAreLoggedAndLoadingGoesOn)
{
    SerializedFileWriterContents contents = OneObjectContents();
    // Four bytes more than the routine reads.
    contents.objects[0].data.resize(contents.objects[0].data.size() + 4, 0);
    // The second object has a class the registry does not know. It shares the file with the first
    // to show that one bad object does not stop the other from loading.
    SerializedFileWriterObject unknown;
    unknown.localID = 2;
    unknown.classID = 3000;
    unknown.data = {1, 2, 3, 4};
    contents.objects.push_back(unknown);
    WriteDataFile("problems", WriteSerializedFileBytes(contents));

    ConsoleCapture console;
    LoadTestAsset* asset = Load("problems", 1);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 7);
    // Taken after the resize, so it includes the four extra bytes; the routine reads four fewer
    // than this.
    const size_t expected = contents.objects[0].data.size();
    EXPECT_TRUE(console.Contains(FormatString("Mismatched serialization in the builtin class 'LoadTestAsset'. (Read %d "
                                              "bytes but expected %d bytes)",
                                              static_cast<int>(expected - 4), static_cast<int>(expected))))
        << console.Text();
    EXPECT_EQ(Load("problems", 2), nullptr);
    EXPECT_TRUE(console.Contains("Could not produce class with ID 3000"));
}

TEST_F(SerializedFileTest, DestroyObjectAddsAnEntryForUnknownIDs)
{
    WriteDataFile("table", WriteSerializedFileBytes(OneObjectContents()));
    SerializedFile* file = GetPersistentManager()->GetSerializedFile("table");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsAvailable(1));
    // Destroying an ID that is not in the table returns false but still leaves an entry behind,
    // which raises the highest ID from 1 to 9.
    EXPECT_FALSE(file->DestroyObject(9));
    EXPECT_FALSE(file->IsAvailable(9));
    EXPECT_EQ(file->GetHighestID(), 9);
    EXPECT_TRUE(file->DestroyObject(1));
    EXPECT_FALSE(file->IsAvailable(1));
    EXPECT_TRUE(file->IsDirty());
    std::vector<int32_t> ids;
    // Neither the destroyed object nor the entry made for ID 9 is listed.
    file->GetAllFileIDs(ids);
    EXPECT_TRUE(ids.empty());
}

TEST_F(SerializedFileTest, ResourceImagesAreOpenedWithTheFile)
{
    LoadTestAsset* asset = NewAsset(1);
    DataBuilder builder;
    builder.AddFile("withimages");
    builder.AddObject("withimages", *asset);
    builder.SetResourceImage("withimages", ResourceImageSlot::Default, {1, 2, 3, 4, 5});
    builder.SetResourceImage("withimages", ResourceImageSlot::Streamed, {9, 9});
    ASSERT_TRUE(builder.WriteFiles(m_Folder.Path()));
    SerializedFile* file = GetPersistentManager()->GetSerializedFile("withimages");
    ASSERT_NE(file, nullptr);
    const ResourceImageGroup& images = file->GetResourceImages();
    // Slot 0 was not given an image and stays null. The default image is in slot 1 with its bytes
    // in memory.
    EXPECT_EQ(images.images[0], nullptr);
    ASSERT_NE(images.images[1], nullptr);
    EXPECT_EQ(images.images[1]->GetSize(), 5u);
    EXPECT_EQ(images.images[1]->GetData()[4], 5);
    ASSERT_NE(images.images[2], nullptr);
    // The streamed image is open but has no bytes in memory; what it offers is the path of the
    // file beside the data file.
    EXPECT_EQ(images.images[2]->GetData(), nullptr);
    EXPECT_EQ(images.images[2]->GetPath(), m_Folder / "withimages.resS");
}

// Every cut of a valid file is refused or read within its bounds (the test
// runs under AddressSanitizer). Cuts are tried as they are and with the
// header rewritten to claim the cut length, which sends them past the header
// checks into the metadata and object reads.
TEST_F(SerializedFileTest, TruncatedFilesAreRefusedOrReadWithinBounds)
{
    // The three versions cover metadata before the objects (9), metadata after them (8), and files
    // without an engine version (5), which need the built-in option to open.
    for (uint32_t version : {9u, 8u, 5u})
    {
        const uint32_t options = version < 7 ? kTransferBuiltinResourceFile : 0;
        SerializedFileWriterContents contents = OneObjectContents(version);
        // A second object and an external file give the tables more entries for a cut to fall
        // into.
        contents.objects.push_back(contents.objects[0]);
        contents.objects[1].localID = 2;
        SerializedFileWriterExternal external;
        external.pathName = "sharedassets0.assets";
        contents.externals.push_back(external);
        const std::vector<uint8_t> full = WriteSerializedFileBytes(contents);
        {
            // The uncut image must open, or the refusals below would prove nothing.
            SerializedFile file;
            ASSERT_TRUE(OpenFromMemory(full, file, options));
        }
        ConsoleCapture console;
        for (size_t length = 0; length < full.size(); ++length)
        {
            std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(length));
            SerializedFile plain;
            // The header still states the full length, so every shorter image has to be refused.
            EXPECT_FALSE(OpenFromMemory(cut, plain, options)) << "version " << version << " length " << length;
            // Too short to hold a header that could be rewritten.
            if (length < SerializedFile::kHeaderSize)
                continue;
            PutBigEndian(cut, 4, static_cast<uint32_t>(length));
            if (version < 9)
            {
                // The metadata of old files is the end of the file: the cut
                // file's last bytes are taken as its metadata.
                const uint32_t fullMetadataSize = (uint32_t(full[0]) << 24) | (uint32_t(full[1]) << 16) |
                                                  (uint32_t(full[2]) << 8) | uint32_t(full[3]);
                // Limited to the cut length, since a larger size would already fail at the header.
                // With 80 bytes of metadata and a cut at 50, the header claims 50.
                const uint32_t metadataSize = std::min(fullMetadataSize, static_cast<uint32_t>(length));
                PutBigEndian(cut, 0, metadataSize);
            }
            SerializedFile claimed;
            if (OpenFromMemory(cut, claimed, options))
            {
                for (const SerializedObjectInfo& info : claimed.GetObjects())
                {
                    Object* object = nullptr;
                    // The result is not checked, because a cut object may or may not come out;
                    // what counts is that the read stays within bounds.
                    claimed.ReadObject(info.localID, 0, kRegisterNow, false, nullptr, object);
                    DestroySingleObject(object);
                }
            }
        }
    }
}

// Random changes to header and metadata bytes never read out of bounds.
TEST_F(SerializedFileTest, FlippedBytesAreRefusedOrReadWithinBounds)
{
    const std::vector<uint8_t> full = WriteSerializedFileBytes(OneObjectContents());
    // A fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(1234);
    ConsoleCapture console;
    // Counts the images that still open, to show that the object reads below were reached.
    int opened = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> bytes = full;
        // One to three single-bit changes. Two of them can hit the same bit and cancel out, which
        // leaves a valid image.
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < flips; ++i)
        {
            // Mostly the header and metadata, where the reader's own checks are.
            const size_t limit = round % 4 == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 96);
            bytes[random() % limit] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        SerializedFile file;
        if (!OpenFromMemory(bytes, file))
            continue;
        ++opened;
        for (const SerializedObjectInfo& info : file.GetObjects())
        {
            Object* object = nullptr;
            file.ReadObject(info.localID, 0, kRegisterNow, false, nullptr, object);
            DestroySingleObject(object);
        }
    }
    // Some changes (to object data, padding, the GUID-less tail) still open.
    EXPECT_GT(opened, 0);
}
