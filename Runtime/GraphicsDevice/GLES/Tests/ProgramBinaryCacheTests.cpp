// The program binary cache: its file format against damage, when it is used,
// and on Mesa a second start (in this process and in a new one) that links
// every variant from it, damaged files being compiled again and replaced.
#include "GlesSupportTestFixture.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Tests/FileTestFolder.h"
#include "Runtime/GraphicsDevice/GLES/FogPatchGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/ProgramBinaryCacheGLES.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Platform/ShellKit/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Carries the parent's home folder to a child process: RunChild sets the variable in the child's
// environment only, and the child test skips itself when it is missing. An ordinary run of the
// whole suite therefore passes over both child tests, and a variable for each keeps one from
// running in place of the other.
const char kChildHomeVariable[] = "KELTO_PROGRAM_CACHE_CHILD_HOME";
const char kCrashChildHomeVariable[] = "KELTO_PROGRAM_CACHE_CRASH_CHILD_HOME";
// Must differ from 0 and from 1, which gtest returns for passed and failed runs, so that the
// parent can tell the planned death from an ordinary failure.
const int kCrashStatus = 3;

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so it is closed and flushed at the end of the statement and a
    // following read sees all the bytes. The file is rewritten in place, and an empty vector
    // leaves it zero bytes long.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  std::streamsize(bytes.size()));
}

TEST(ProgramBinaryFileTest, RoundTripAndEveryDamageCountsAsAbsent)
{
    FileTestFolder folder;
    const std::string path = folder / "binary";
    const uint8_t binary[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    ASSERT_TRUE(WriteProgramBinaryFile(path, 0x8740, binary, sizeof(binary)));
    uint32_t format = 0;
    std::vector<uint8_t> read;
    ASSERT_TRUE(ReadProgramBinaryFile(path, format, read));
    EXPECT_EQ(format, 0x8740u);
    EXPECT_EQ(read, std::vector<uint8_t>(binary, binary + sizeof(binary)));

    const std::vector<uint8_t> whole = ReadBytes(path);
    // The 13 payload bytes make a file of 25: 12 bytes are added to the payload, the first four
    // being the tag. Both loops below run over these 25 positions.
    ASSERT_EQ(whole.size(), 12 + sizeof(binary));
    EXPECT_EQ(std::string(whole.begin(), whole.begin() + 4), "KPB1");
    const std::string damaged = folder / "damaged";
    // Cuts from 0 bytes (an empty file) up to 24, one short of the whole.
    for (size_t length = 0; length < whole.size(); ++length)
    {
        WriteBytes(damaged, std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)));
        EXPECT_FALSE(ReadProgramBinaryFile(damaged, format, read)) << "cut at " << length;
    }
    for (size_t at = 0; at < whole.size(); ++at)
    {
        std::vector<uint8_t> bytes = whole;
        // Flips a single bit, so the byte is sure to change: the leading K, 0x4B, becomes 0x5B.
        // Going over every position means that a change in the tag, the format or the payload must
        // each be noticed.
        bytes[at] ^= 0x10;
        WriteBytes(damaged, bytes);
        EXPECT_FALSE(ReadProgramBinaryFile(damaged, format, read)) << "byte " << at;
    }
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    WriteBytes(damaged, longer);
    EXPECT_FALSE(ReadProgramBinaryFile(damaged, format, read)) << "trailing byte";
    EXPECT_FALSE(ReadProgramBinaryFile(folder / "missing", format, read));
    EXPECT_FALSE(ReadProgramBinaryFile(folder.Path(), format, read)) << "a folder";

    // Far larger than any driver binary: not read at all.
    const std::string huge = folder / "huge";
    WriteBytes(huge, whole);
    // Growing the file with truncate keeps the valid 25 bytes at its start and fills the rest with
    // zeros, giving 68,157,440 bytes without writing them out here.
    ASSERT_EQ(truncate(huge.c_str(), 65L * 1024 * 1024), 0);
    EXPECT_FALSE(ReadProgramBinaryFile(huge, format, read));

    // Replacing a file leaves no temporary file behind.
    ASSERT_TRUE(WriteProgramBinaryFile(path, 1, binary, 3));
    // The set is compared whole, so one stray entry fails the test. The name "missing" must not
    // appear either, since reading must not create a file.
    std::set<std::string> entries;
    ASSERT_TRUE(ListDirectory(folder.Path(), entries));
    EXPECT_EQ(entries, (std::set<std::string>{path, damaged, huge}));
}

class ProgramBinaryCacheTest : public GlesSupportTest
{
protected:
    void SetUp() override
    {
        GlesSupportTest::SetUp();
        // Gives every test a home of its own, so it starts without files from another test. It has
        // to come before the cache is initialised, because the cache folder lies under the home.
        SetApplicationHomeFolder(m_Home.Path());
    }
    void TearDown() override
    {
        // Before the home goes: the next test's flush must not meet its folder.
        FlushProgramBinaryCacheWrites();
        // Each program was built with a reference to its output, so the programs go first.
        m_Programs.clear();
        m_Outputs.clear();
        SetApplicationHomeFolder("");
        GlesSupportTest::TearDown();
    }

    // A context with the cache in use.
    std::unique_ptr<GlesContext> MakeCacheContext(int api)
    {
        // Without a context the caps flag is left alone and null is returned, which callers check
        // before going on. The flag has to be set before BuildAll for the programs to use the
        // cache.
        std::unique_ptr<GlesContext> context = MakeSupportContext(api);
        if (context)
            g_GraphicsCaps.hasProgramBinaryCache = InitProgramBinaryCacheGLES();
        return context;
    }

    // The program and its three fog variants; false when one is missing.
    bool BuildAll()
    {
        // Every call adds a new pair and leaves the earlier ones alone. The output sits behind a
        // pointer, so the reference given to the program stays valid when the vector grows.
        m_Outputs.push_back(std::make_unique<GpuProgramCreateOutput>());
        m_Programs.push_back(std::make_unique<GlslGpuProgramGLES>(kFogTestProgram, *m_Outputs.back()));
        GlslGpuProgramGLES& program = *m_Programs.back();
        bool ok = program.IsSupported() && program.GetProgramName(0) != 0;
        for (int mode = kFogLinear; mode <= kFogExp2; ++mode)
        {
            GpuProgramParameters parameters;
            // The call stands before "&& ok" on purpose: the other way round, one failure would
            // skip the remaining variants. A returned mode other than the one asked for counts as
            // missing. A full build links four programs from eight shaders, the numbers the tests
            // count.
            ok = program.GetFogVariant(mode, parameters, m_Outputs.back()->GetOrCreateChannels()) == mode && ok;
        }
        return ok;
    }

    // The cache files of the four variants, variant 0 first.
    std::vector<std::string> VariantPaths() const
    {
        const GlslGpuProgramGLES& program = *m_Programs.back();
        std::vector<std::string> paths{GetProgramBinaryCachePath(program.GetVertexText(), program.GetSourceText())};
        for (int mode = kFogLinear; mode <= kFogExp2; ++mode)
        {
            // Works on copies, since the patch rewrites both texts in place. The path is derived
            // from the two texts, so this must patch just as the program does, or the paths would
            // name files that are never written.
            std::string vertex = program.GetVertexText(), fragment = program.GetSourceText();
            PatchFogIntoShaderSource(vertex, fragment, mode, HasVaryingsForFullFog(vertex));
            paths.push_back(GetProgramBinaryCachePath(vertex, fragment));
        }
        return paths;
    }

    size_t CountCacheFiles() const
    {
        // Counts whatever lies in the folder, temporary files included, which the crash test
        // relies on.
        std::set<std::string> entries;
        ListDirectory(GetProgramBinaryCacheFolder(), entries);
        return entries.size();
    }

    // Runs one ProgramBinaryCacheChildProcess test in a process of its own,
    // with this home in variable; its output, and its status in status.
    std::string RunChild(const char* variable, const char* test, int& status)
    {
        // readlink writes no terminating zero; the cleared array and the one byte held back supply
        // it.
        char executable[4096] = {};
        if (readlink("/proc/self/exe", executable, sizeof(executable) - 1) <= 0)
            return "no path to this program";
        const std::string log = m_Home / "child.log";
        // The quotes keep paths with spaces in one piece, and the filter stops the child from
        // running the whole suite again. The error stream is redirected after the output, so both
        // end up in the log, which lies outside the cache folder and does not disturb the file
        // counts.
        const std::string command = std::string(variable) + "='" + m_Home.Path() + "' '" + executable +
                                    "' --gtest_filter='ProgramBinaryCacheChildProcess." + test + "' > '" + log +
                                    "' 2>&1";
        // This is a wait status, not an exit code, so callers take it apart with WIFEXITED and
        // WEXITSTATUS.
        status = std::system(command.c_str());
        std::ifstream in(log);
        std::stringstream output;
        output << in.rdbuf();
        return output.str();
    }

    // Declared first and so destroyed last, after the programs and outputs.
    FileTestFolder m_Home;
    std::vector<std::unique_ptr<GpuProgramCreateOutput>> m_Outputs;
    std::vector<std::unique_ptr<GlslGpuProgramGLES>> m_Programs;
};

TEST_F(ProgramBinaryCacheTest, UsedOnlyWhereTheDriverCanKeepBinaries)
{
    // A plain support context, because this test calls the initialisation itself and checks that
    // no folder exists before it succeeds.
    std::unique_ptr<GlesContext> context = MakeSupportContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    const std::string folder = m_Home.Path() + "/Library/Caches/KeltoShaderCache/";

    // Zero binary formats: not used, and no folder is made.
    GlesNoOpScript script;
    script.integers[GL_NUM_PROGRAM_BINARY_FORMATS] = {0};
    SetGlesNoOpScript(script);
    SetGlesMode(GlesMode::NoOp);
    EXPECT_FALSE(InitProgramBinaryCacheGLES());
    EXPECT_FALSE(DirectoryExists(folder));
    SetGlesMode(GlesMode::Real);

    // Each obstacle is set alone and undone before the next. The success further down, in the same
    // context, then shows that it was the obstacle that caused each refusal.
    g_GraphicsCaps.isVivante = true;
    EXPECT_FALSE(InitProgramBinaryCacheGLES());
    g_GraphicsCaps.isVivante = false;
    GlesEntryPoints* entryPoints = g_GlesEntryPoints;
    g_GlesEntryPoints = nullptr;
    EXPECT_FALSE(InitProgramBinaryCacheGLES());
    g_GlesEntryPoints = entryPoints;
    EXPECT_FALSE(DirectoryExists(folder));

    ASSERT_TRUE(InitProgramBinaryCacheGLES()) << "Mesa keeps program binaries";
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_EQ(GetProgramBinaryCacheFolder(), folder);

    context.reset();
    // The profile is set between the two contexts so that the new one is created under it.
    SetGlesGpuProfile(GlesGpuProfile{"Immersion GPU", "", ""});
    context = MakeSupportContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    EXPECT_FALSE(InitProgramBinaryCacheGLES()) << "never on an Immersion renderer";
}

TEST_F(ProgramBinaryCacheTest, SecondStartLinksEveryVariantFromTheCache)
{
    for (int api : {2, 3})
    {
        std::unique_ptr<GlesContext> context = MakeCacheContext(api);
        KELTO_REQUIRE_GLES_CONTEXT(context);
        ASSERT_TRUE(g_GraphicsCaps.hasProgramBinaryCache);
        // Both rounds share one home, so the second finds the four files of the first; only the
        // difference is checked, here 4 to 8. The two APIs must therefore not share files.
        const size_t before = CountCacheFiles();
        ASSERT_TRUE(BuildAll());
        ASSERT_TRUE(FlushProgramBinaryCacheWrites());
        EXPECT_EQ(CountCacheFiles(), before + 4) << "one file per variant";
        for (const std::string& path : VariantPaths())
            EXPECT_TRUE(FileExists(path)) << path;

        // A new share group (nothing of the first run survives in GL).
        m_Programs.clear();
        context.reset();
        context = MakeCacheContext(api);
        ClearGlesCalls();
        StartGlesRecording(true);
        ASSERT_TRUE(BuildAll());
        StopGlesRecording();
        EXPECT_EQ(CountGlesCalls("glCompileShader"), 0u) << "api " << api;
        // An ES 2 context loads binaries through the OES extension's entry point, ES 3 through the
        // core one.
        EXPECT_EQ(CountGlesCalls(api == 3 ? "glProgramBinary" : "glProgramBinaryOES"), 4u);
        EXPECT_EQ(CountGlesCalls("glCreateShader"), 0u);
        for (const GlesCall& call : GetGlesCalls())
            EXPECT_EQ(call.error, 0u) << call.name << call.arguments;
        const ChannelBindings* channels = m_Outputs.back()->GetChannels();
        EXPECT_EQ(channels->GetSourceChannel(kVertexCompVertex), 0) << "bindings recorded on the cached path too";
        const GlslGpuProgramGLES& program = *m_Programs.back();
        // A location of -1 would mean the uniform is not active. Finding the fog parameters shows
        // that the cached file held the patched variant and not the plain program.
        EXPECT_NE(Gl().glGetUniformLocation(program.GetProgramName(kFogExp2), "_kelto_FogParams"), -1);
        EXPECT_EQ(Gl().glGetAttribLocation(program.GetProgramName(0), "_glesVertex"), 0);
        m_Programs.clear();
    }
}

TEST_F(ProgramBinaryCacheTest, DamagedOrRefusedFilesAreCompiledAgainAndReplaced)
{
    std::unique_ptr<GlesContext> context = MakeCacheContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    ASSERT_TRUE(BuildAll());
    // The files must be on disk before they are damaged, or a pending write could put a good one
    // back over the damage.
    ASSERT_TRUE(FlushProgramBinaryCacheWrites());
    const std::vector<std::string> paths = VariantPaths();
    ASSERT_EQ(paths.size(), 4u);
    const std::vector<uint8_t> good = ReadBytes(paths[0]);

    WriteBytes(paths[0], std::vector<uint8_t>(good.begin(), good.begin() + 10)); // truncated
    std::vector<uint8_t> flipped = ReadBytes(paths[1]);
    flipped[flipped.size() / 2] ^= 0x40; // the checksum no longer matches
    WriteBytes(paths[1], flipped);
    // Well-formed, but not a binary the driver made: the driver refuses it.
    std::vector<uint8_t> garbage(600);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 37 + 11);
    uint32_t format = 0;
    std::vector<uint8_t> binary;
    ASSERT_TRUE(ReadProgramBinaryFile(paths[2], format, binary));
    // Written through the real writer with the driver's own format number, so the file passes the
    // reader's checks and only the driver can turn it down.
    ASSERT_TRUE(WriteProgramBinaryFile(paths[2], format, garbage.data(), garbage.size()));
    WriteBytes(paths[3], {}); // empty

    m_Programs.clear();
    context.reset();
    context = MakeCacheContext(3);
    ClearGlesCalls();
    StartGlesRecording(true);
    ASSERT_TRUE(BuildAll());
    StopGlesRecording();
    // Four variants with two shaders each.
    EXPECT_EQ(CountGlesCalls("glCompileShader"), 8u) << "every variant compiled again";
    EXPECT_EQ(CountGlesCalls("glProgramBinary"), 1u) << "only the refused one reached the driver";
    EXPECT_EQ(Gl().glGetError(), unsigned(GL_NO_ERROR)) << "the refusal left no error behind";
    ASSERT_TRUE(FlushProgramBinaryCacheWrites());
    for (const std::string& path : paths)
    {
        EXPECT_TRUE(ReadProgramBinaryFile(path, format, binary)) << "replaced: " << path;
        EXPECT_NE(binary, garbage);
    }

    m_Programs.clear();
    context.reset();
    context = MakeCacheContext(3);
    // A third start is needed because a readable file may still hold a binary the driver refuses;
    // such a one would show up here as a compile.
    ClearGlesCalls();
    StartGlesRecording();
    ASSERT_TRUE(BuildAll());
    StopGlesRecording();
    EXPECT_EQ(CountGlesCalls("glCompileShader"), 0u) << "the replacements are good";
}

TEST_F(ProgramBinaryCacheTest, NextProcessLinksFromTheCache)
{
    std::unique_ptr<GlesContext> context = MakeCacheContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    ASSERT_TRUE(BuildAll());
    m_Programs.clear();
    context.reset();

    // No flush here: the process's own exit must not lose the files.
    int status = 0;
    const std::string output = RunChild(kChildHomeVariable, "LinksWithoutCompiling", status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // The exit status alone is not enough: a skipped test, or a filter that matches nothing, also
    // ends with 0.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST_F(ProgramBinaryCacheTest, ACrashWhileWritingLeavesNoFileThatLoads)
{
    std::vector<std::string> paths;
    {
        // The files the crashing run will write, learnt from a run of our own.
        std::unique_ptr<GlesContext> context = MakeCacheContext(3);
        KELTO_REQUIRE_GLES_CONTEXT(context);
        ASSERT_TRUE(BuildAll());
        ASSERT_TRUE(FlushProgramBinaryCacheWrites());
        paths = VariantPaths();
        m_Programs.clear();
    }
    // With the files gone the child has to write them anew. A failed removal also shows that a
    // path was guessed wrongly, which would make the checks below meaningless.
    for (const std::string& path : paths)
        ASSERT_EQ(std::remove(path.c_str()), 0) << path;
    int status = 0;
    const std::string output = RunChild(kCrashChildHomeVariable, "CrashesInTheMiddleOfAFile", status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kCrashStatus) << output;
    for (const std::string& path : paths)
        EXPECT_FALSE(FileExists(path)) << "nothing half-written is in place: " << path;

    std::unique_ptr<GlesContext> context = MakeCacheContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    EXPECT_GE(CountCacheFiles(), 1u) << "the half-written temporary file stays behind";
    ClearGlesCalls();
    StartGlesRecording(true);
    ASSERT_TRUE(BuildAll());
    StopGlesRecording();
    EXPECT_EQ(Gl().glGetError(), unsigned(GL_NO_ERROR));
    EXPECT_EQ(CountGlesCalls("glProgramBinary"), 0u) << "nothing of the crashed run reached the driver";
    EXPECT_EQ(CountGlesCalls("glCompileShader"), 8u) << "every variant built again";
    ASSERT_TRUE(FlushProgramBinaryCacheWrites());
    uint32_t format = 0;
    std::vector<uint8_t> binary;
    for (const std::string& path : paths)
        EXPECT_TRUE(ReadProgramBinaryFile(path, format, binary)) << "rebuilt: " << path;
}

// Run by NextProcessLinksFromTheCache in a process of its own.
class ProgramBinaryCacheChildProcess : public ProgramBinaryCacheTest
{
};

// Dies (as a crash does: no clean-up) halfway through the first cache file.
TEST_F(ProgramBinaryCacheChildProcess, CrashesInTheMiddleOfAFile)
{
    const char* home = std::getenv(kCrashChildHomeVariable);
    if (!home)
        GTEST_SKIP() << "runs in the process ACrashWhileWritingLeavesNoFileThatLoads starts";
    // SetUp has already pointed the home at this process's own folder. Switching to the parent's
    // must happen before the context is made, as that is when the cache is initialised.
    SetApplicationHomeFolder(home);
    std::unique_ptr<GlesContext> context = MakeCacheContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    // Installed before the build so that no write can slip past it. It acts only while part of a
    // file is still to come, and _exit skips destructors and exit handlers, so the temporary file
    // is left as it is.
    ShellKit::SetAtomicWriteProgressHook([](size_t written, size_t total) {
        if (written < total)
            _exit(kCrashStatus);
    });
    BuildAll();
    FlushProgramBinaryCacheWrites();
    // Reached only if no write reported partial progress; the failure then gives the parent a
    // status other than the one it expects.
    ADD_FAILURE() << "no cache file was long enough to be cut";
}

TEST_F(ProgramBinaryCacheChildProcess, LinksWithoutCompiling)
{
    const char* home = std::getenv(kChildHomeVariable);
    if (!home)
        GTEST_SKIP() << "runs in the process NextProcessLinksFromTheCache starts";
    SetApplicationHomeFolder(home);
    // The same API as in the parent, whose files this run has to find.
    std::unique_ptr<GlesContext> context = MakeCacheContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    StartGlesRecording(true);
    ASSERT_TRUE(BuildAll());
    StopGlesRecording();
    EXPECT_EQ(CountGlesCalls("glCompileShader"), 0u);
    EXPECT_EQ(CountGlesCalls("glProgramBinaryOES"), 4u);
    for (const GlesCall& call : GetGlesCalls())
        EXPECT_EQ(call.error, 0u) << call.name << call.arguments;
}
} // namespace
