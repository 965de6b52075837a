/*
 * Exercises File and the whole-file helpers on real files in a fresh FileTestFolder.
 * ConsoleCapture counts the printed messages, since the tests check both the result of a failure
 * and whether it is reported. A File is opened, read or written through its position and closed,
 * after which the same object can be opened again. The helpers open and close by themselves and
 * resolve relative names against the base path.
 */
#include "Runtime/Core/Files/File.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(FilePaths, RelativePathsResolveAgainstTheBasePath)
{
    FileTestFolder folder;
    // The folder's constructor has cleared the base path, so a relative path comes back unchanged.
    EXPECT_EQ(MakeAbsolutePath("a/b"), "a/b"); // no base path yet
    SetBasePath(folder.Path());
    // An empty path means the base folder itself, without a trailing slash.
    EXPECT_EQ(MakeAbsolutePath(""), folder.Path());
    EXPECT_EQ(MakeAbsolutePath("/x"), "/x");
    EXPECT_EQ(MakeAbsolutePath("a/b"), folder / "a/b");

    // The helpers resolve names themselves, so the file lands in the test folder and not in the
    // working directory.
    ASSERT_TRUE(WriteBytesToFile("hello", 5, "relative.txt"));
    EXPECT_TRUE(FileExists(folder / "relative.txt"));
    EXPECT_EQ(GetFileLength("relative.txt"), 5);
    ClearBasePath();
    EXPECT_EQ(GetBasePath(), "");
}

TEST(FileOpen, FailuresAreReportedUnlessSilent)
{
    FileTestFolder folder;
    ConsoleCapture capture;
    File file;
    EXPECT_FALSE(file.Open(folder / "missing", kReadPermission, kSilentReturnOnOpenFail));
    EXPECT_EQ(capture.WriteCount(), 0u);
    EXPECT_FALSE(file.Open(folder / "missing", kReadWritePermission));
    EXPECT_EQ(capture.Count("Failed to open file at path: " + (folder / "missing")), 1);
    // A mode value of 7 makes the open fail and leaves the file closed.
    EXPECT_FALSE(file.Open(folder / "x", static_cast<FileMode>(7), kSilentReturnOnOpenFail));
    EXPECT_FALSE(file.IsOpen());

    // Five attempts 0.2 s apart, one message at the end.
    capture.Clear();
    EXPECT_FALSE(file.Open(folder / "missing", kReadPermission, kRetryOnOpenFail));
    // Clear has dropped the earlier message, so this count covers the retries alone.
    EXPECT_EQ(capture.WriteCount(), 1u);
}

TEST(FileOpen, UnopenedFilesRefuseReadsAndWrites)
{
    ConsoleCapture capture;
    File file;
    char byte = 0;
    // Read reports failure as 0 bytes, while both forms of Write return false.
    EXPECT_EQ(file.Read(0, &byte, 1), 0u);
    EXPECT_FALSE(file.Write(&byte, 1));
    EXPECT_FALSE(file.Write(0, &byte, 1));
    EXPECT_EQ(capture.Count("Reading failed because the file was not opened"), 1);
    EXPECT_EQ(capture.Count("Writing failed because the file was not opened"), 2);
    // Closing a file that was never opened counts as success.
    EXPECT_TRUE(file.Close());
}

TEST(FileReadWrite, PositionedAccessKeepsThePosition)
{
    FileTestFolder folder;
    File file;
    ASSERT_TRUE(file.Open(folder / "data.bin", kWritePermission));
    ASSERT_TRUE(file.Write("0123456789", 10));
    EXPECT_EQ(file.GetPosition(), 10);
    // A write at an offset also moves the position: 4 plus 2 bytes gives 6, so the "c" that
    // follows replaces the 6 and the content becomes 0123abc789.
    ASSERT_TRUE(file.Write(4, "ab", 2));
    EXPECT_EQ(file.GetPosition(), 6);
    ASSERT_TRUE(file.Write("c", 1));
    EXPECT_EQ(file.GetPosition(), 7);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetPath(), "");

    ASSERT_TRUE(file.Open(folder / "data.bin", kReadPermission));
    char buffer[16] = {};
    // Asking for 16 bytes of a 10-byte file is no error; the count tells how many arrived.
    EXPECT_EQ(file.Read(0, buffer, sizeof(buffer)), 10u);
    EXPECT_EQ(std::string(buffer, 10), "0123abc789");
    EXPECT_EQ(file.GetPosition(), 10);
    // Beyond the end: nothing read, the offset becomes the position.
    EXPECT_EQ(file.Read(100, buffer, 4), 0u);
    EXPECT_EQ(file.GetPosition(), 100);
    // Repeats the read with the position already at 100, so the result must not depend on a move
    // being needed.
    EXPECT_EQ(file.Read(100, buffer, 4), 0u);
    // Reading must work again after an attempt beyond the end.
    EXPECT_EQ(file.Read(2, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "23a");
    file.Close();

    // The position is at the end right after opening, before anything is written.
    ASSERT_TRUE(file.Open(folder / "data.bin", kAppendPermission));
    EXPECT_EQ(file.GetPosition(), 10);
    file.Close();
}

TEST(FileReadWrite, WriteRightAfterAReadLandsWhereTheReadStopped)
{
    FileTestFolder folder;
    ASSERT_TRUE(WriteBytesToFile("abcdefgh", 8, folder / "rw.bin"));
    File file;
    ASSERT_TRUE(file.Open(folder / "rw.bin", kReadWritePermission));
    char buffer[4];
    ASSERT_EQ(file.Read(0, buffer, 3), 3u);
    // A C stream needs a positioning call between a read and a write even when the offset is
    // already right. The two bytes must replace "de".
    ASSERT_TRUE(file.Write(3, "XY", 2)); // same offset: no seek of our own
    // The change back from writing to reading has the same pitfall: offset 5 is where the write
    // ended.
    ASSERT_EQ(file.Read(5, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "fgh");
    file.Close();

    // Reads through a separate open after the close, so it sees what really reached the file.
    std::string text;
    ASSERT_TRUE(ReadTextFile(folder / "rw.bin", text));
    EXPECT_EQ(text, "abcXYfgh");
}

TEST(FileHelpers, WholeFileReadsAreExact)
{
    FileTestFolder folder;
    ConsoleCapture capture;
    // A missing file and an empty one both have length 0, so the length cannot show whether a file
    // exists.
    EXPECT_EQ(GetFileLength(folder / "missing"), 0);
    ASSERT_TRUE(WriteBytesToFile("", 0, folder / "empty"));
    EXPECT_EQ(GetFileLength(folder / "empty"), 0);

    ASSERT_TRUE(WriteBytesToFile("12345", 5, folder / "five"));
    char buffer[8] = {};
    // The read is all or nothing: 6 bytes from a 5-byte file fails and leaves the buffer alone,
    // while a shorter prefix is fine.
    EXPECT_FALSE(ReadFromFile(folder / "five", buffer, 6));
    EXPECT_EQ(buffer[0], 0); // nothing read
    EXPECT_TRUE(ReadFromFile(folder / "five", buffer, 3));
    EXPECT_EQ(std::string(buffer, 3), "123");

    std::string text = "old";
    EXPECT_FALSE(ReadTextFile(folder / "missing", text));
    // The text is replaced, not appended to "old".
    EXPECT_TRUE(ReadTextFile(folder / "five", text));
    EXPECT_EQ(text, "12345");

    // The returned stream belongs to the caller, who has to close it.
    FILE* stream = OpenFileStream(folder / "five", kReadPermission);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_EQ(OpenFileStream(folder / "five", static_cast<FileMode>(9)), nullptr);

    EXPECT_FALSE(WriteBytesToFile("x", 1, folder / "no/such/dir/file"));
    // The single message comes from the write into a missing folder; the failed reads above print
    // none like it.
    EXPECT_EQ(capture.Count("Failed to open file at path: "), 1);
}

TEST(FileHelpers, TextReadsRefuseWhatIsNotARegularFile)
{
    FileTestFolder folder;
    ASSERT_TRUE(CreateDirectory(folder / "folder"));
    // Opening a pipe for reading normally waits for a writer. There is none here, so the read has
    // to refuse without blocking.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
    for (const char* name : {"folder", "pipe"})
    {
        std::string text = "old";
        EXPECT_FALSE(ReadTextFile(folder / name, text)) << name;
    }
}

TEST(FileHelpers, NewFilesAreCreatedExclusivelyAndNeverThroughALink)
{
    FileTestFolder folder;
    ASSERT_TRUE(WriteBytesToNewFile("new", 3, folder / "fresh"));
    std::string text;
    ASSERT_TRUE(ReadTextFile(folder / "fresh", text));
    EXPECT_EQ(text, "new");

    // Neither an existing file nor the file a link points at is touched.
    EXPECT_FALSE(WriteBytesToNewFile("other", 5, folder / "fresh"));
    ASSERT_TRUE(WriteBytesToFile("victim", 6, folder / "victim"));
    ASSERT_EQ(::symlink((folder / "victim").c_str(), (folder / "link").c_str()), 0);
    // The name of the link is already taken, so exclusive creation fails without following it to
    // the victim.
    EXPECT_FALSE(WriteBytesToNewFile("attack", 6, folder / "link"));
    for (const char* name : {"fresh", "victim"})
    {
        ASSERT_TRUE(ReadTextFile(folder / name, text));
        EXPECT_EQ(text, std::string(name) == "fresh" ? "new" : "victim");
    }
    EXPECT_FALSE(WriteBytesToNewFile("x", 1, folder / "no/such/dir/file"));
}
