/*
 * Checks the directory helpers: which names a listing skips, how folders are made, moved and
 * deleted, and when a file or folder counts as in use. Each test builds its own tree in a
 * FileTestFolder with Touch and the helpers themselves. The in-use tests take real flock locks,
 * once from a second process run by LockingChild and once through another descriptor of this
 * process.
 */
#include "Runtime/Core/Files/FileUtilities.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A failed assertion here returns from this helper only; the calling test is marked as failed but
// goes on.
void Touch(const std::string& path) { ASSERT_TRUE(WriteBytesToFile("x", 1, path)); }

// A child process that holds an exclusive lock on path until told to stop.
class LockingChild
{
public:
    explicit LockingChild(const std::string& path)
    {
        // The ready pipe carries one status byte from child to parent. Nothing is ever written to
        // the release pipe; closing its write end is the signal to stop.
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        m_Child = fork();
        if (m_Child == 0)
        {
            // Only async-signal-safe calls between fork and _exit.
            close(ready[0]);
            close(release[1]); // else our own copy keeps the release pipe open
            // A descriptor opened for reading is enough for flock, even for an exclusive lock.
            const int descriptor = open(path.c_str(), O_RDONLY);
            // Either outcome is reported, so the parent learns of a failure instead of waiting for
            // a lock that never comes.
            const char status = descriptor >= 0 && flock(descriptor, LOCK_EX) == 0 ? 'L' : 'E';
            (void)!write(ready[1], &status, 1);
            // Blocks until the last write end of the release pipe is closed, which also happens if
            // the parent dies.
            char byte;
            (void)!read(release[0], &byte, 1);
            // Leaves without running the exit handlers or flushing the buffers copied from the
            // parent. The lock goes with the descriptor.
            _exit(0);
        }
        // With the parent's own write end closed, a child that dies early, or a failed fork, ends
        // the read below instead of hanging it.
        close(ready[1]);
        close(release[0]);
        m_Release = release[1];
        char status = 0;
        // Waits for the child's byte, so once the constructor returns with Locked() true, the lock
        // is really held.
        m_Locked = read(ready[0], &status, 1) == 1 && status == 'L';
        close(ready[0]);
    }
    ~LockingChild() { Stop(); }

    bool Locked() const { return m_Locked; }
    // Can be called twice: both members go back to -1, so the destructor does nothing after an
    // explicit stop.
    void Stop()
    {
        if (m_Release >= 0)
        {
            close(m_Release); // the child's read returns and it exits
            m_Release = -1;
        }
        if (m_Child > 0)
        {
            int status = 0;
            // Once the child has been waited for, its descriptors are closed, so the lock is gone
            // when Stop returns.
            waitpid(m_Child, &status, 0);
            m_Child = -1;
        }
    }

private:
    pid_t m_Child = -1;
    int m_Release = -1;
    bool m_Locked = false;
};
} // namespace

TEST(FileUtilities, IgnoredNames)
{
    struct Case
    {
        const char* name;
        bool ignored;
    };
    // Names are ignored when they are empty, begin with a dot, end in "~" or ".tmp", or are
    // exactly "cvs", without regard to case. The near misses show that "tmp" needs its dot and
    // that "cvsx" is kept.
    const Case cases[] = {
        {"", true},       {".hidden", true},  {"CVS", true},    {"cvs", true},     {"a~", true},
        {"b.TMP", true},  {".tmp", true},     {"tmp", false},   {"a.tmpx", false}, {"cvsx", false},
        {"file", false},  {"x.tmp.y", false}, {"~a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsIgnoredFileName(c.name, std::strlen(c.name)), c.ignored) << '"' << c.name << '"';
}

TEST(FileUtilities, ListDirectorySkipsIgnoredEntriesAndKeepsOldMembers)
{
    FileTestFolder folder;
    for (const char* name : {".hidden", "CVS", "a~", "b.TMP", "tmp", "a.tmpx", "Z"})
        Touch(folder / name);
    ASSERT_TRUE(CreateDirectory(folder / "sub"));

    // The listing adds full paths to the set and does not clear it, so the entry already there
    // must survive.
    std::set<std::string> entries = {"already/here"};
    ASSERT_TRUE(ListDirectory(folder.Path(), entries));
    const std::set<std::string> expected = {"already/here", folder / "Z", folder / "a.tmpx", folder / "sub",
                                            folder / "tmp"};
    EXPECT_EQ(entries, expected);
    EXPECT_FALSE(ListDirectory(folder / "missing", entries));
}

TEST(FileUtilities, CreateDirectoryWithMode0755)
{
    FileTestFolder folder;
    // With the mask cleared, the mode seen below is the one the function asks for. The mask
    // belongs to the whole process and is put back before anything can leave the test.
    const mode_t previous = umask(0);
    EXPECT_TRUE(CreateDirectory(folder / "made"));
    umask(previous);
    struct stat status;
    ASSERT_EQ(stat((folder / "made").c_str(), &status), 0);
    // The mask 07777 drops the file type and keeps the permission and special bits.
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    EXPECT_TRUE(CreateDirectory(folder / "made")); // already there
    EXPECT_TRUE(DirectoryExists(folder / "made"));

    Touch(folder / "file");
    // An existing name counts as success only when it is a folder. A missing parent is not created
    // either.
    EXPECT_FALSE(CreateDirectory(folder / "file"));
    EXPECT_FALSE(CreateDirectory(folder / "no/parent"));
    EXPECT_FALSE(DirectoryExists(folder / "file"));
    EXPECT_TRUE(FileExists(folder / "file"));
    EXPECT_FALSE(FileExists(folder / "made"));
}

TEST(FileUtilities, CreateDirectoryRecursiveMakesEveryMissingParent)
{
    FileTestFolder folder;
    EXPECT_TRUE(CreateDirectoryRecursive(folder / "a/b/c"));
    EXPECT_TRUE(DirectoryExists(folder / "a/b/c"));
    EXPECT_TRUE(CreateDirectoryRecursive(folder / "a/b/c"));
    Touch(folder / "a/file");
    // A file in the way is a failure, both as the last part of the path and in the middle.
    EXPECT_FALSE(CreateDirectoryRecursive(folder / "a/file"));
    EXPECT_FALSE(CreateDirectoryRecursive(folder / "a/file/below"));
}

TEST(FileUtilities, DeleteRemovesTreesButNotWhatLinksPointTo)
{
    FileTestFolder folder;
    ASSERT_TRUE(CreateDirectoryRecursive(folder / "tree/deep/er"));
    Touch(folder / "tree/deep/er/file");
    Touch(folder / "tree/top");
    ASSERT_TRUE(CreateDirectory(folder / "outside"));
    Touch(folder / "outside/keep");
    // The link lies inside the tree but leads out of it. Deletion must remove the link itself, or
    // outside/keep would be lost.
    ASSERT_EQ(symlink((folder / "outside").c_str(), (folder / "tree/link").c_str()), 0);

    EXPECT_TRUE(DeleteFileOrDirectory(folder / "tree"));
    EXPECT_FALSE(DirectoryExists(folder / "tree"));
    EXPECT_TRUE(FileExists(folder / "outside/keep"));
    // Deleting something that no longer exists is reported as a failure.
    EXPECT_FALSE(DeleteFileOrDirectory(folder / "tree"));

    EXPECT_TRUE(MoveFileOrDirectory(folder / "outside", folder / "moved"));
    EXPECT_TRUE(FileExists(folder / "moved/keep"));
    EXPECT_FALSE(MoveFileOrDirectory(folder / "outside", folder / "again"));
}

TEST(FileUtilities, FolderLockedByAnotherProcessIsInUse)
{
    FileTestFolder folder;
    ASSERT_TRUE(CreateDirectoryRecursive(folder / "entry/data"));
    Touch(folder / "entry/data/__lock");
    Touch(folder / "entry/other");
    // The lock file's mere presence means nothing; only a held lock counts.
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "entry"));

    {
        LockingChild child(folder / "entry/data/__lock");
        ASSERT_TRUE(child.Locked());
        // A lock on a file deep in the folder makes the whole folder count as in use, but not the
        // file next to it.
        EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "entry"));
        EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "entry/data/__lock"));
        EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "entry/other"));
        child.Stop();
    }
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "entry"));
    // A path that does not exist is not in use.
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "missing"));
}

TEST(FileUtilities, LockThroughAnotherDescriptorOfThisProcessCounts)
{
    FileTestFolder folder;
    Touch(folder / "held");
    // A flock lock belongs to the open file and not to the process, so a second open of the same
    // file in this process runs into it.
    const int descriptor = open((folder / "held").c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // Even a shared lock has to count, which only a request for an exclusive lock can notice.
    ASSERT_EQ(flock(descriptor, LOCK_SH), 0);
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "held"));
    // Closing the only descriptor drops the lock.
    close(descriptor);
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "held"));
}

TEST(FileUtilities, UnreadableFileIsInUseAndSaysWhy)
{
    // Permission bits do not stop root, so the open would succeed and the file would not count as
    // in use.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    FileTestFolder folder;
    Touch(folder / "secret");
    // Mode 0 keeps even the owner from opening the file. The test folder can still remove it, as
    // that depends on the rights of the directory.
    chmod((folder / "secret").c_str(), 0);
    ConsoleCapture capture;
    // A file that cannot be checked is reported as in use, with a message that gives the reason.
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "secret"));
    EXPECT_EQ(capture.Count("Failed to open file at path: " + (folder / "secret")), 1);
}
