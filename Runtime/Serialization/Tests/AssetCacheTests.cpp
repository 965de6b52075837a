/*
 * Feeds whole web streams through WebStream under a URL and version, then checks what the cache
 * left on disk and in its own records. DownloadCached drives one download to its end and copies
 * the outcome out of the stream; EntryFolder gives the folder where that URL and version belong.
 * Some tests instead write folders by hand, for the scan or purge of a caching manager to meet.
 * The manager is shared state, so files and locks have to be in place before the call that reads
 * them, and the scan has to end before entries or sizes are compared.
 */
#include "Runtime/Serialization/Tests/WebStreamTestSupport.h"

#include "Runtime/Serialization/WebStream/AssetCacheFiles.h"
#include "Runtime/Serialization/WebStream/Cache.h"
#include "Runtime/Serialization/WebStream/CachingManager.h"
#include "Runtime/Serialization/WebStream/CompressedFileStreamDiskCache.h"
#include "Runtime/Serialization/WebStream/WebStream.h"

#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace
{
const char kUrl[] = "http://one.example/bundles/level.kelto";

struct CachedDownload
{
    bool error;
    std::string errorText;
    std::string cacheName; // empty after a fall-back to memory
    // Also reads kCompressedFileStreamMemory when the stream has no file stream at all, so look at
    // error before relying on it.
    FileStreamKind kind;
};

// Downloads bytes through a web stream that caches under url.
CachedDownload DownloadCached(const std::vector<uint8_t>& bytes, const char* url, int32_t version, uint32_t crc)
{
    WebStream* stream = KELTO_NEW(WebStream, kMemFile)(url, version, crc);
    stream->Retain();
    // The pieces are fed with false; the separate empty call after them passes true, so the end
    // arrives apart from the last bytes.
    FeedInRandomPieces(bytes, 5, 90000, [&](const uint8_t* p, size_t n) { stream->FeedDownloadedData(p, n, false); });
    stream->FeedDownloadedData(nullptr, 0, true);
    stream->WaitAndUpdate();
    CachedDownload result{stream->HasError(), stream->GetError(), stream->GetCacheName(),
                          stream->GetFileStream() ? stream->GetFileStream()->GetKind() : kCompressedFileStreamMemory};
    EXPECT_TRUE(stream->IsDone());
    stream->Release();
    return result;
}

// Asks the manager for its current cache on each call, so the result follows a cache that was
// recreated in between.
std::string EntryFolder(const char* url, int32_t version)
{
    return GetCachingManager().GetCurrentCache()->GetPath(Cache::GetEntryFolderName(url, version), false);
}

// Entries come back as full paths with folder in front. The result of ListDirectory is not looked
// at, so an empty set alone does not prove that the folder exists.
std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> entries;
    ListDirectory(folder, entries);
    return entries;
}

// The ASSERT macros return from this helper alone: a failed write marks the test as failed, but
// the calling test runs on.
void WriteText(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(CreateDirectoryRecursive(GetParentPath(path)));
    ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path));
}
} // namespace

class AssetCacheTest : public WebStreamTest
{
};

// The name is the hex SHA-1 of the URL cut at its query or fragment, with "@" and the version
// appended unless the version is 0. A changed scheme would orphan entries already on disk, which
// the literal hashes catch.
TEST_F(AssetCacheTest, EntryFolderNamesKeyOnTheUrlWithoutQueryOrFragmentAndTheVersion)
{
    // SHA-1 of "abc", "http://a.example/x/file.kelto" and of it with "@3".
    EXPECT_EQ(Cache::GetEntryFolderName("abc", 0), "a9993e364706816aba3e25717850c26c9cd0d89d");
    const std::string plain = Cache::GetEntryFolderName("http://a.example/x/file.kelto", 0);
    EXPECT_EQ(plain, "7696be6745e06dfeee06e6eccb3ce9656059511d");
    EXPECT_EQ(Cache::GetEntryFolderName("http://a.example/x/file.kelto?token=9#top", 3),
              "03d4bbf732482128c86afc3430ef6a60b61ad9d2");
    // Version 0 appends nothing, so "abc" with 5 and "abc@5" with 0 hash the same text.
    EXPECT_EQ(Cache::GetEntryFolderName("abc", 5), Cache::GetEntryFolderName("abc@5", 0));

    // A changing query (an access token) or fragment still finds the copy.
    for (const char* url : {"http://a.example/x/file.kelto?token=1", "http://a.example/x/file.kelto?token=2",
                            "http://a.example/x/file.kelto#part", "http://a.example/x/file.kelto?t=1#f?g",
                            "http://a.example/x/file.kelto#f?g", "http://a.example/x/file.kelto?"})
    {
        // In "#f?g" the question mark is part of the fragment, so the cut has to fall at whichever
        // mark comes first.
        EXPECT_EQ(Cache::GetEntryFolderName(url, 0), plain) << url;
    }
    // Another version, host or folder is another entry, even for one file name.
    const std::set<std::string> distinct = {
        plain,
        Cache::GetEntryFolderName("http://a.example/x/file.kelto", 5),
        Cache::GetEntryFolderName("http://a.example/x/file.kelto?token=1", 5),
        Cache::GetEntryFolderName("http://b.example/x/file.kelto", 0),
        Cache::GetEntryFolderName("http://a.example/y/file.kelto", 0),
    };
    EXPECT_EQ(distinct.size(), 4u); // the two of version 5 share one
}

TEST_F(AssetCacheTest, CachedDownloadLandsInTheCacheAndIsFoundAfterARestart)
{
    const std::vector<WebStreamWriterFile> files = FixtureFiles({2000, 300000, 0});
    for (bool compressed : {true, false})
    {
        // A version per pass gives each its own folder, so the second pass cannot succeed on files
        // left by the first.
        const int32_t version = compressed ? 1 : 2;
        const CachedDownload download =
            DownloadCached(FixtureWebStream(files, compressed), kUrl, version, ComputeWebStreamFilesCrc(files));
        ASSERT_FALSE(download.error) << download.errorText;
        EXPECT_EQ(download.cacheName, kUrl);
        EXPECT_EQ(download.kind, compressed ? kCompressedFileStreamDiskCache : kUncompressedFileStreamDiskCache);

        const std::string folder = EntryFolder(kUrl, version);
        EXPECT_EQ(GetParentPath(folder), CacheRoot() + "/Shared");
        EXPECT_TRUE(m_Console.Contains(FormatString("%s cached to %s\n", kUrl, folder.c_str())));
        EXPECT_EQ(Listing(folder), (std::set<std::string>{folder + "/__info", folder + "/name0", folder + "/name1",
                                                          folder + "/name2"}));
        for (const WebStreamWriterFile& file : files)
            EXPECT_EQ(ReadWholeFile(folder + "/" + file.name), file.bytes);
        std::string info;
        ASSERT_TRUE(ReadTextFile(folder + "/__info", info));
        // The lines are -1, the time of the entry, the file count and the names. The expected time
        // is read from the same file, so the next check has to bound it against the clock.
        EXPECT_EQ(info, FormatString("-1\n%lld\n3\nname0\nname1\nname2\n",
                                     static_cast<long long>(ReadEntryInfoFile(folder))));
        EXPECT_GT(ReadEntryInfoFile(folder), GetCacheTimeNow() - 100);
        EXPECT_TRUE(Listing(CacheRoot() + "/Temp").empty());

        const uint64_t used = GetCachingManager().GetCurrentCache()->GetUsedSize();
        // A restart: a fresh manager over the same folder finds the entry.
        DestroyCachingManager();
        Cache& cache = *GetCachingManager().GetCurrentCache();
        cache.WaitForScan();
        ASSERT_TRUE(cache.IsScanFinished());
        // Searched for, not compared as a whole list, since the second pass can find the entry of
        // the first beside its own.
        bool found = false;
        for (const CacheEntry& entry : cache.CopyEntries())
            found |= entry.path == folder;
        EXPECT_TRUE(found);
        EXPECT_EQ(cache.GetUsedSize(), used);
        int64_t expiration = 0;
        EXPECT_TRUE(ReadCacheInfoFile(cache.GetPath("", false), expiration));
        EXPECT_EQ(expiration, cache.GetExpirationTime());
    }
}

// Each download uses the same URL and version, so a commit that came too early would replace name0
// of the old copy.
TEST_F(AssetCacheTest, FailedOrAbortedDownloadKeepsTheCachedCopy)
{
    const std::vector<WebStreamWriterFile> oldFiles = FixtureFiles({1000});
    ASSERT_FALSE(DownloadCached(FixtureWebStream(oldFiles, true), kUrl, 0, 0).error);
    const std::string folder = EntryFolder(kUrl, 0);
    std::vector<WebStreamWriterFile> newFiles = FixtureFiles({1500});
    newFiles[0].bytes[3] ^= 1;
    const std::vector<uint8_t> newBytes = FixtureWebStream(newFiles, false);

    // A CRC that does not match is never committed.
    const CachedDownload wrongCrc = DownloadCached(newBytes, kUrl, 0, 0x77);
    EXPECT_TRUE(wrongCrc.error);
    // The message prints the CRC in hex, so 0x77 appears as 77. Downloads that pass 0 meet no such
    // mismatch.
    EXPECT_TRUE(StartsWith(wrongCrc.errorText.c_str(), "CRC Mismatch. Provided 77, calculated"));
    // A download cut short aborts.
    EXPECT_EQ(DownloadCached(std::vector<uint8_t>(newBytes.begin(), newBytes.end() - 5), kUrl, 0, 0).errorText,
              "Bad file length.");
    EXPECT_EQ(ReadWholeFile(folder + "/name0"), oldFiles[0].bytes);
    EXPECT_TRUE(Listing(CacheRoot() + "/Temp").empty()) << "temporary folders are removed";

    // A good download replaces it.
    ASSERT_FALSE(DownloadCached(newBytes, kUrl, 0, ComputeWebStreamFilesCrc(newFiles)).error);
    EXPECT_EQ(ReadWholeFile(folder + "/name0"), newFiles[0].bytes);
    EXPECT_EQ(GetCachingManager().GetCurrentCache()->CopyEntries().size(), 1u) << "one record per folder";
}

TEST_F(AssetCacheTest, TwoHostsDoNotShareAnEntry)
{
    const std::vector<WebStreamWriterFile> first = FixtureFiles({100});
    const std::vector<WebStreamWriterFile> second = FixtureFiles({200});
    const char kOther[] = "http://two.example/elsewhere/level.kelto";
    ASSERT_FALSE(DownloadCached(FixtureWebStream(first, true), kUrl, 0, 0).error);
    ASSERT_FALSE(DownloadCached(FixtureWebStream(second, true), kOther, 0, 0).error);
    EXPECT_EQ(ReadWholeFile(EntryFolder(kUrl, 0) + "/name0"), first[0].bytes);
    EXPECT_EQ(ReadWholeFile(EntryFolder(kOther, 0) + "/name0"), second[0].bytes);
}

TEST_F(AssetCacheTest, WithoutRoomOrWithAnUnwritableDirectoryTheDownloadFallsBackToMemory)
{
    const std::vector<WebStreamWriterFile> files = FixtureFiles({5000});
    // A limit of 100 bytes cannot take the 5000-byte file, yet the download must succeed, with an
    // empty cache name and its data in memory.
    GetCachingManager().CreateCache("Shared", 100).WaitForScan();
    const CachedDownload noRoom = DownloadCached(FixtureWebStream(files, true), kUrl, 0, 0);
    EXPECT_FALSE(noRoom.error) << noRoom.errorText;
    EXPECT_EQ(noRoom.cacheName, "");
    EXPECT_EQ(noRoom.kind, kCompressedFileStreamMemory);

    GetCachingManager().CreateCache("Shared", Cache::kUnlimitedSize).WaitForScan();
    // Every name the cache writes into an entry itself cannot be written to
    // disk (the info file would destroy it): those streams stay in memory.
    for (const char* name : {"__lock", "__info", "__info.tmp"})
    {
        std::vector<WebStreamWriterFile> reserved = FixtureFiles({10});
        reserved[0].name = name;
        const CachedDownload refused = DownloadCached(FixtureWebStream(reserved, false), kUrl, 0, 0);
        EXPECT_FALSE(refused.error) << refused.errorText;
        EXPECT_EQ(refused.kind, kUncompressedFileStream) << name;
        EXPECT_FALSE(DirectoryExists(EntryFolder(kUrl, 0))) << name;
    }
}

// FreeSpace must find out whether it can succeed before it deletes anything; evicting until the
// size fits would lose entries and still fail.
TEST_F(AssetCacheTest, ASizeTheCacheCannotMakeRoomForEvictsNothing)
{
    // Two entries of 100 bytes, the newer one in use; room for 50 more.
    const std::string shared = CacheRoot() + "/Shared";
    WriteText(shared + "/older/f", "x");
    WriteText(shared + "/held/f", "x");
    Cache& cache = GetCachingManager().CreateCache("Shared", 250);
    cache.WaitForScan();
    // Records the paths again with a made-up size of 100. AddEntry replaces the one-byte record of
    // the scan, which is why the sum is 200 and not 202.
    for (const CacheEntry& entry : cache.CopyEntries())
        cache.AddEntry(entry.path, 100);
    ASSERT_EQ(cache.GetUsedSize(), 200u);
    // A flock belongs to the open file description, so this lock conflicts with one tried through
    // another descriptor, even within one process. It has to be held until the last check.
    const int descriptor = ::open((shared + "/held/f").c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::flock(descriptor, LOCK_EX), 0);

    // More than the whole cache, and more than dropping every entry not in use
    // frees: refused at once.
    for (uint64_t needed : {uint64_t(251), uint64_t(1) << 32, uint64_t(151)})
    {
        EXPECT_FALSE(cache.FreeSpace(needed)) << needed;
        EXPECT_EQ(cache.CopyEntries().size(), 2u) << needed;
        EXPECT_TRUE(DirectoryExists(shared + "/older")) << needed;
    }
    EXPECT_TRUE(cache.FreeSpace(150));
    EXPECT_FALSE(DirectoryExists(shared + "/older"));
    EXPECT_TRUE(DirectoryExists(shared + "/held"));
    ::close(descriptor);
}

TEST_F(AssetCacheTest, ADownloadDeclaringMoreThanTheCacheHoldsKeepsTheCachedEntries)
{
    const std::vector<WebStreamWriterFile> files = FixtureFiles({1000});
    ASSERT_FALSE(DownloadCached(FixtureWebStream(files, true), kUrl, 0, 0).error);
    Cache& cache = *GetCachingManager().GetCurrentCache();
    // Leaves 100000 bytes, plenty for the real 10-byte file, so a refusal has to come from the
    // claimed size.
    cache.SetMaximumSize(cache.GetUsedSize() + 100000);

    // A small stream whose header claims about 4 GB.
    WebStreamWriterLayout layout;
    std::vector<uint8_t> bytes = FixtureWebStream(FixtureFiles({10}), false, &layout);
    // Four bytes of 0xFF read as 4294967295 in either byte order.
    for (int i = 0; i < 4; ++i)
        bytes[layout.completeSizeOffset + i] = 0xFF;
    const CachedDownload huge = DownloadCached(bytes, "http://two.example/huge.kelto", 0, 0);
    EXPECT_EQ(huge.cacheName, "");
    EXPECT_EQ(cache.CopyEntries().size(), 1u);
    EXPECT_EQ(ReadWholeFile(EntryFolder(kUrl, 0) + "/name0"), files[0].bytes);
}

TEST_F(AssetCacheTest, StaleTemporaryFoldersArePurgedAndHeldOnesKept)
{
    const std::string stale = CacheRoot() + "/Temp/0123456789abcdef0123456789abcdef";
    const std::string unlocked = CacheRoot() + "/Temp/fedcba9876543210fedcba9876543210";
    const std::string held = CacheRoot() + "/Temp/00000000111111112222222233333333";
    WriteText(stale + "/name0", "left over");
    WriteText(unlocked + "/__lock", "");
    WriteText(held + "/__lock", "");
    const int descriptor = ::open((held + "/__lock").c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::flock(descriptor, LOCK_EX), 0);

    // The purge is over when this call returns, as the checks follow without a wait. The three
    // folders and the lock therefore have to be in place before it.
    GetCachingManager();
    EXPECT_FALSE(DirectoryExists(stale));
    EXPECT_FALSE(DirectoryExists(unlocked));
    EXPECT_TRUE(DirectoryExists(held));
    ::close(descriptor);
}

TEST_F(AssetCacheTest, ScanDropsExpiredEntriesAndKeepsThoseWithoutInfo)
{
    const std::string shared = CacheRoot() + "/Shared";
    const int64_t now = GetCacheTimeNow();
    WriteText(shared + "/old/__info", FormatString("-1\n%lld\n1\nf\n", static_cast<long long>(now - 13000000)));
    WriteText(shared + "/old/f", "12345");
    WriteText(shared + "/recent/__info", FormatString("-1\n%lld\n0\n", static_cast<long long>(now - 10)));
    WriteText(shared + "/bare/data", "123");
    // The cache's own info file starts with the expiration time. 5000000000 does not fit in 32
    // bits; cut down, it would read back as 705032704.
    WriteText(shared + "/__info", "5000000000\n1\n0\n");

    Cache& cache = *GetCachingManager().GetCurrentCache();
    cache.WaitForScan();
    EXPECT_FALSE(DirectoryExists(shared + "/old"));
    const std::vector<CacheEntry> entries = cache.CopyEntries();
    ASSERT_EQ(entries.size(), 2u);
    // Entries are listed oldest first: bare has no info file and counts as time 0, ahead of
    // recent.
    EXPECT_EQ(entries[0].path, shared + "/bare");
    EXPECT_EQ(entries[0].time, 0);
    EXPECT_EQ(entries[1].path, shared + "/recent");
    // The 3 bytes of bare/data plus the info file of recent: an entry's info file counts towards
    // the size, the cache's own does not.
    EXPECT_EQ(cache.GetUsedSize(), static_cast<uint64_t>(3 + GetFileLength(shared + "/recent/__info")));
    EXPECT_EQ(cache.GetExpirationTime(), 5000000000ll) << "64-bit times survive";
    EXPECT_TRUE(cache.FreeSpace(1u << 30));
    EXPECT_EQ(cache.CopyEntries().size(), 2u) << "an unlimited cache drops nothing";

    // With a small maximum the oldest entry goes first.
    cache.SetMaximumSize(cache.GetUsedSize() + 10);
    EXPECT_TRUE(cache.FreeSpace(12));
    EXPECT_FALSE(DirectoryExists(shared + "/bare"));
    EXPECT_TRUE(DirectoryExists(shared + "/recent"));
}

TEST_F(AssetCacheTest, NamesThatClimbOutStayInsideTheEntry)
{
    std::vector<WebStreamWriterFile> files = FixtureFiles({10, 20});
    // A ".." that would leave the entry is dropped. Both steps of "../../escape" vanish; in
    // "sub/../../dir/inner" the first cancels sub and the second has nothing left to undo.
    files[0].name = "../../escape";
    files[1].name = "sub/../../dir/inner";
    ASSERT_FALSE(DownloadCached(FixtureWebStream(files, true), kUrl, 0, 0).error);
    const std::string folder = EntryFolder(kUrl, 0);
    EXPECT_EQ(ReadWholeFile(folder + "/escape"), files[0].bytes);
    EXPECT_EQ(ReadWholeFile(folder + "/dir/inner"), files[1].bytes);
    // Two levels above an entry under Shared is the cache root, where an unresolved "../../escape"
    // would land; Temp/escape is one level above a temporary folder.
    EXPECT_FALSE(FileExists(CacheRoot() + "/escape"));
    EXPECT_FALSE(FileExists(CacheRoot() + "/Temp/escape"));
}
