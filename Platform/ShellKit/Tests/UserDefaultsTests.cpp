/*
 * Checks that preferences and the atomic file write survive restarts, a kill in the middle of a
 * write, a failing flush, damaged content and a folder that does not exist. Faults are injected
 * through the write progress hook, which is told how many bytes of the total are written. The hook
 * and the two statics it uses belong to the whole process, so a test sets them before the write
 * and takes the hook off afterwards, or sets it in a forked child. A restart is played by opening
 * a second UserDefaults on the same path.
 */
#include "Platform/ShellKit/AtomicFile.h"
#include "Platform/ShellKit/UserDefaults.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "ShellKitTestSupport.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace ShellKit;

namespace
{
// Returns the bytes unchanged; a file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Dies the moment the first chunk of the temporary file is on disk.
void KillHalfway(size_t written, size_t total)
{
    // SIGKILL cannot be caught, so no destructor or cleanup code gets to tidy up after the
    // half-written file.
    if (written < total)
        ::raise(SIGKILL);
}

// Once the temporary file is written, its descriptor is swapped for one of
// /dev/null, where fsync fails: the flush fails like on a broken disk.
int s_SwappedDescriptor = -1;
// Set by the test before the write; only the start of the temporary file's name is matched.
std::string s_TemporaryPrefix;
void BreakTheFlush(size_t written, size_t total)
{
    if (written < total)
        return;
    // The hook is not given the descriptor, so it is looked up by the path each open one links to;
    // 0 to 2 are the standard streams.
    for (int fd = 3; fd < 1024; ++fd)
    {
        char target[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        // readlink adds no terminating zero, so the length it returns marks the end of the path.
        const ssize_t length = ::readlink(link.c_str(), target, sizeof(target) - 1);
        if (length > 0 && std::string(target, size_t(length)).rfind(s_TemporaryPrefix, 0) == 0)
        {
            // dup2 closes the temporary file and puts /dev/null under the same number, so the
            // writer goes on to flush it without noticing.
            const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            ::dup2(null, fd);
            ::close(null);
            s_SwappedDescriptor = fd;
            return;
        }
    }
}

TEST(AtomicFileTest, AFailedFlushClosesAndRemovesTheTemporaryFile)
{
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/frame.png";
    s_TemporaryPrefix = path + ".tmp";
    s_SwappedDescriptor = -1;
    SetAtomicWriteProgressHook(BreakTheFlush);
    std::string error;
    const bool written = WriteFileAtomically(path, "pixels", 6, error);
    SetAtomicWriteProgressHook(nullptr);
    // Shows that the fault was really injected; otherwise the checks below would say nothing about
    // a failed flush.
    ASSERT_GE(s_SwappedDescriptor, 0) << "the temporary file was not found open";
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot flush"), std::string::npos) << error;
    // fcntl fails with EBADF only when the number is no longer open, so this proves that the
    // writer closed it on its error path.
    EXPECT_EQ(::fcntl(s_SwappedDescriptor, F_GETFD), -1) << "the descriptor is left open";
    EXPECT_EQ(errno, EBADF);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "neither the file nor the temporary one is left";
}

TEST(UserDefaultsTest, TypedValuesSurviveRestart)
{
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/prefs.plist";
    {
        UserDefaults defaults(path);
        // Beyond the range of 32 bits, so a value narrowed on its way to the file would come back
        // different.
        defaults.SetInteger("negative", -9000000000LL);
        defaults.SetReal("real", 0.1);
        defaults.SetString("text", "caf\xC3\xA9 <&> \"quoted\"");
        defaults.SetBool("flag", true);
        // The explicit length keeps the leading zero byte, which would otherwise end the string.
        defaults.SetValue("bytes", PropertyValue::MakeData(std::string("\0\1\xFF", 3)));
        defaults.SetString("gone", "x");
        defaults.RemoveObject("gone");
        ASSERT_TRUE(defaults.Synchronize());
    }
    // The first store is gone by now, so these values can come only from the file.
    UserDefaults again(path);
    EXPECT_EQ(again.ValueForKey("negative"), PropertyValue(int64_t(-9000000000LL)));
    EXPECT_EQ(again.ValueForKey("negative").NumberTypeCode(), 'q');
    EXPECT_EQ(again.ValueForKey("real"), PropertyValue(0.1));
    EXPECT_EQ(again.ValueForKey("real").NumberTypeCode(), 'd');
    EXPECT_EQ(again.ValueForKey("text").AsString(), "caf\xC3\xA9 <&> \"quoted\"");
    // A flag keeps a type code of its own, 'c', and does not come back as an integer, 'q'.
    EXPECT_EQ(again.ValueForKey("flag").NumberTypeCode(), 'c');
    EXPECT_EQ(again.ValueForKey("bytes"), PropertyValue::MakeData(std::string("\0\1\xFF", 3)));
    EXPECT_TRUE(again.ValueForKey("gone").IsNone());
    // Keys are listed in the order they were set, without the removed one.
    EXPECT_EQ(again.AllKeys(), (std::vector<std::string>{"negative", "real", "text", "flag", "bytes"}));
}

TEST(UserDefaultsTest, CrashDuringWriteLeavesPreviousFileIntact)
{
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/prefs.plist";
    {
        UserDefaults defaults(path);
        defaults.SetString("state", "old");
        ASSERT_TRUE(defaults.Synchronize());
    }
    const std::string before = ReadFile(path);

    // The write runs in a child, so the kill spares the test itself and the hook is set only in
    // the child's copy of memory.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        UserDefaults defaults(path);
        defaults.SetString("state", "new");
        // Large enough for several chunks, so the kill lands mid-file.
        defaults.SetString("padding", std::string(64 * 1024, 'p'));
        SetAtomicWriteProgressHook(KillHalfway);
        defaults.Synchronize();
        ::_exit(0); // not reached: the hook kills the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit here would mean that the hook never fired and the write was not cut short.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child should die mid-write";

    EXPECT_EQ(ReadFile(path), before);
    UserDefaults after(path);
    EXPECT_EQ(after.ValueForKey("state").AsString(), "old");
    // Nothing of the child's changes may show, neither the new state nor the key added with it.
    EXPECT_TRUE(after.ValueForKey("padding").IsNone());
}

TEST(UserDefaultsTest, DamagedFileIsKeptAsideAndStoreStartsEmpty)
{
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/prefs.plist";
    // The XML is well formed but 12x is not an integer, which is enough to reject the whole file.
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // store opens it.
    std::ofstream(path) << "<plist><dict><key>a</key><integer>12x</integer></dict></plist>";
    ConsoleCapture console;
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.AllKeys().empty());
    EXPECT_TRUE(console.Contains("is damaged"));
    EXPECT_EQ(ReadFile(path + ".corrupt"), "<plist><dict><key>a</key><integer>12x</integer></dict></plist>");
}

TEST(UserDefaultsTest, RegisteredDefaultsAnswerButAreNeitherListedNorSaved)
{
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/prefs.plist";
    {
        UserDefaults defaults(path);
        PropertyValue registered = PropertyValue::MakeDictionary();
        registered.Set("AppleLanguages", PropertyValue::MakeArray());
        registered.Set("volume", PropertyValue(int64_t(3)));
        // Registered values are only a fallback: volume answers 3 until it is set to 7, and the
        // set value then wins.
        defaults.RegisterDefaults(registered);
        EXPECT_EQ(defaults.ValueForKey("volume"), PropertyValue(int64_t(3)));
        EXPECT_TRUE(defaults.AllKeys().empty());
        defaults.SetInteger("volume", 7);
        EXPECT_EQ(defaults.ValueForKey("volume"), PropertyValue(int64_t(7)));
        // AppleLanguages comes from the registered values and volume counts once, although it is
        // both registered and set.
        EXPECT_EQ(defaults.DictionaryRepresentation().Count(), 2u);
        ASSERT_TRUE(defaults.Synchronize());
    }
    UserDefaults again(path);
    EXPECT_EQ(again.AllKeys(), std::vector<std::string>{"volume"});
    // Registered values are not in the file, so a new store knows them only once they are
    // registered again.
    EXPECT_TRUE(again.ValueForKey("AppleLanguages").IsNone());
}

TEST(UserDefaultsTest, UnwritableFolderKeepsChangePending)
{
    ConsoleCapture console;
    UserDefaults defaults("/nonexistent-folder-for-kelto/prefs.plist");
    defaults.SetInteger("a", 1);
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_TRUE(console.Contains("Preferences could not be saved"));
    // The failed save does not drop the change: the store still answers with it from memory.
    EXPECT_EQ(defaults.ValueForKey("a"), PropertyValue(int64_t(1)));
}
} // namespace
