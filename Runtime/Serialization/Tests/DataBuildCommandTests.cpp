// kelto-databuild's command line run in process: bad input (the descriptions
// and the command line are outside input) gives a clear error, exit code 1
// and leaves the output folder exactly as it was; a build writes all of its
// files or none.
#include "Runtime/Serialization/Tests/PersistentTestFixture.h"

#include "Tools/DataBuilder/DataBuilderCommand.h"

#include "Runtime/Serialization/WebStream/WebStreamHeader.h"

#include "Runtime/Core/Files/FileUtilities.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Smallest useful description: one file holding one object, with no resources and no raw files.
const char kOneFile[] = R"({ "files": [ { "name": "mainData", "objects": [ { "id": 1, "class": "LoadTestAsset",
                             "fields": { "m_Value": 7 } } ] } ] })";
// Builds three output files from two entries, since the "resS" bytes of mainData become a separate
// mainData.resS. The failure tests rely on mainData coming before level0.
const char kTwoFiles[] = R"({ "files": [
    { "name": "mainData", "objects": [ { "id": 1, "class": "LoadTestAsset", "fields": { "m_Value": 7 } } ],
      "resources": { "resS": [1, 2, 3] } },
    { "name": "level0", "objects": [ { "id": 1, "class": "LoadTestAsset", "fields": { "m_Label": "level" } } ] } ] })";

// The temporary stream closes at the end of the statement, so the bytes are on disk when the
// function returns. A failed write is not reported here.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::string& path)
{
    // The result of the read is not checked, so a caller that must tell a missing file from an
    // empty one has to test for existence itself, as the link test does with FileExists.
    std::string text;
    ReadTextFile(path, text);
    return text;
}

// Every entry below folder (temporaries and links included) with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    // A missing folder gives an empty map. Without the check below, the directory iterator would
    // throw on it.
    std::map<std::string, std::string> entries;
    if (!std::filesystem::exists(folder))
        return entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        // The link test comes first because is_regular_file follows links: a link to a file would
        // otherwise be recorded as that file's bytes, and replacing a file by a link to equal
        // bytes would go unnoticed.
        const std::string path = entry.path().string();
        if (entry.is_symlink())
            entries[path] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            entries[path] = ReadText(path);
        else
            entries[path] = "(folder)";
    }
    return entries;
}

// What a run of the tool would leave behind: the exit code and the texts for standard output and
// the error stream, kept apart so that a test can demand that one of them is empty.
struct CommandResult
{
    int exitCode;
    std::string out;
    std::string error;
};

// Takes the steps of the tool's main function without starting a process: parse the options, stop
// early on an error or a help request, otherwise build. Arguments are passed without the program
// name.
CommandResult RunCommand(std::vector<std::string> arguments)
{
    // The parser gets a normal argv, whose first entry is the program name. It must be added
    // before the pointers are taken, because the insertion moves the strings and could leave the
    // pointers dangling.
    arguments.insert(arguments.begin(), "kelto-databuild");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    DataBuildOptions options;
    // Exit code 1 is preset, so the parse error branch can return at once with just the error text
    // filled in.
    CommandResult result{1, "", ""};
    switch (ParseDataBuildOptions(static_cast<int>(argv.size()), argv.data(), options, result.error))
    {
    case DataBuildParse::Error:
        return result;
    case DataBuildParse::ShowHelp:
        result.exitCode = 0;
        return result;
    case DataBuildParse::Run:
        break;
    }
    result.exitCode = RunDataBuild(options, result.out, result.error);
    return result;
}

// The files a raw web stream carries, by name.
std::map<std::string, std::vector<uint8_t>> WebStreamFiles(const std::string& path)
{
    // Reads the whole stream into memory, then walks its directory by hand instead of using the
    // loader's own stream classes, so the check does not depend on them. A bad header or a
    // compressed payload gives an empty map.
    std::ifstream stream(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    WebStreamHeader header;
    std::map<std::string, std::vector<uint8_t>> files;
    if (ParseWebStreamHeader(bytes.data(), bytes.data() + bytes.size(), header) != kWebStreamHeaderComplete ||
        header.compressed)
        return files;
    const uint8_t* payload = bytes.data() + header.headerSize;
    // Numbers are stored with the highest byte first: the bytes 0, 0, 1, 0 read as 256.
    const auto u32 = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | p[2] << 8 | p[3]; };
    const uint32_t count = u32(payload);
    // The first entry follows the four bytes of the count. An entry is a NUL-terminated name, then
    // the offset and the size, four bytes each; "level0" thus takes 7 + 8 = 15 bytes.
    size_t at = 4;
    for (uint32_t i = 0; i < count; ++i)
    {
        const std::string name(reinterpret_cast<const char*>(payload + at));
        at += name.size() + 1;
        const uint32_t offset = u32(payload + at);
        const uint32_t size = u32(payload + at + 4);
        at += 8;
        // Offsets count from the start of the payload, not from the end of the directory or the
        // start of the stream.
        files[name].assign(payload + offset, payload + offset + size);
    }
    return files;
}

// Gives each test an output folder that already holds two files. Their short texts can't be
// mistaken for built files, so a test sees at once whether a file was replaced.
class DataBuildCommandTest : public PersistentTest
{
protected:
    void SetUp() override
    {
        PersistentTest::SetUp();
        m_Out = m_Folder / "out";
        // An earlier build's output, which a failed build must leave alone.
        ASSERT_TRUE(CreateDirectory(m_Out));
        WriteText(m_Out + "/mainData", "previous mainData");
        WriteText(m_Out + "/level0", "previous level0");
    }

    // Writes the description beside the output folder, not into it, so it never shows up in a
    // snapshot of m_Out. Using a name again overwrites the earlier text.
    std::string Description(const std::string& name, const std::string& text)
    {
        WriteText(m_Folder / name, text);
        return m_Folder / name;
    }

    std::string m_Out;
};
} // namespace

// Runs a table of faulty inputs against one output folder. A case passes when the exit code is 1,
// the error contains the expected text, nothing is reported as written and the folder's snapshot
// is unchanged.
TEST_F(DataBuildCommandTest, BadInputFailsClearlyAndLeavesTheOutputFolderAsItWas)
{
    const std::string deep = std::string(65000, '[') + std::string(65000, ']');
    // The field sits inside six levels already: the root object, the files array, the file, the
    // objects array, the object and its fields. A depth of 95 therefore makes 101 levels, one more
    // than the limit of 100.
    const auto inField = [](size_t depth) {
        return R"({ "files": [ { "name": "f", "objects": [ { "id": 1, "class": "LoadTestAsset", "fields": {
            "m_Shorts": )" + std::string(depth, '[') + std::string(depth, ']') + " } } ] } ] }";
    };
    // The version case uses 4294967298, which is 2^32 + 2: cut to 32 bits it would become 2 and
    // pass as valid. The NUL case likewise would pass as "level0" if the name were treated as a C
    // string.
    const struct
    {
        const char* name;
        // Called just before the run, because a case may also put an obstacle into the output
        // folder, and that has to happen after the previous case was tidied up.
        std::function<std::vector<std::string>()> arguments;
        // A part of the expected message, not the whole, as some messages also contain paths of
        // the test folder.
        const char* error;
    } cases[] = {
        {"nested arrays", [&] { return std::vector<std::string>{Description("deep.json", deep)}; },
         "description: arrays and objects nest deeper than 100 levels"},
        {"nested field", [&] { return std::vector<std::string>{Description("field.json", inField(65000))}; },
         "description: arrays and objects nest deeper than 100 levels"},
        {"101 levels", [&] { return std::vector<std::string>{Description("field.json", inField(95))}; },
         "description: arrays and objects nest deeper than 100 levels"},
        {"a folder as description", [&] { return std::vector<std::string>{m_Folder.Path()}; },
         "is a folder, not a description file"},
        {"a missing description", [&] { return std::vector<std::string>{m_Folder / "none.json"}; },
         "could not be read"},
        {"version past 32 bits",
         [&] { return std::vector<std::string>{Description("v.json", R"({ "files": [ { "name": "f", "version": 4294967298 } ] })")}; },
         "\"version\" must be a number from 2 to 9"},
        {"file name with a NUL byte",
         [&] { return std::vector<std::string>{Description("nul.json", R"({ "files": [ { "name": "level0\u0000x" } ] })")}; },
         "File name 'level0\\0x' must be a plain file name"},
        {"a raw file in a sub-folder",
         [&] {
             return std::vector<std::string>{
                 Description("raw.json", R"({ "files": [], "raw": [ { "name": "../clip", "lines": ["x"] } ] })")};
         },
         "raw[0]: Raw file name '../clip' must be a plain file name"},
        {"a raw file given twice",
         [&] {
             // The message counts from zero, so the second "c" is reported as raw[1].
             return std::vector<std::string>{Description(
                 "raw.json", R"({ "files": [], "raw": [ { "name": "c", "lines": [] }, { "name": "c", "lines": [] } ] })")};
         },
         "raw[1]: Raw file 'c' is given twice"},
        {"unknown option", [&] { return std::vector<std::string>{"--bogus", Description("ok.json", kOneFile)}; },
         "unknown option: --bogus"},
        {"option without its value", [&] { return std::vector<std::string>{Description("ok.json", kOneFile), "--out"}; },
         "option --out needs a value"},
        {"no description", [&] { return std::vector<std::string>{"--out", m_Out}; }, "no description given"},
        {"a temporary that cannot be made",
         [&] {
             // A folder with contents at level0's temporary name.
             EXPECT_TRUE(CreateDirectoryRecursive(m_Out + "/level0.tmp/inner"));
             // level0 is the second file of the description, so mainData may already have its
             // temporary when this one fails. The unchanged snapshot demands that such a temporary
             // is gone again.
             return std::vector<std::string>{Description("two.json", kTwoFiles)};
         },
         "Could not write '"},
        {"a folder in the place of a file",
         [&] {
             // mainData.resS is the name the "resS" resource of mainData gets. mainData itself
             // could be replaced without trouble, so the test shows that one blocked name holds
             // back the others too.
             EXPECT_TRUE(CreateDirectory(m_Out + "/mainData.resS"));
             return std::vector<std::string>{Description("two.json", kTwoFiles)};
         },
         "a folder of that name is in the way"},
        {"a web stream in the place of a folder",
         [&] {
             EXPECT_TRUE(CreateDirectory(m_Out + "/data.kelto"));
             return std::vector<std::string>{"--web", "data.kelto", Description("two.json", kTwoFiles)};
         },
         "a folder of that name is in the way"},
    };
    for (const auto& test : cases)
    {
        std::vector<std::string> arguments = test.arguments();
        // The output folder goes in front unless the case names it itself, as "no description"
        // does. Putting it first keeps a trailing "--out" last, where its value is missing.
        if (arguments.empty() || arguments[0] != "--out")
            arguments.insert(arguments.begin(), {"--out", m_Out});
        // Taken after the arguments were made, so a planted obstacle counts as part of the folder
        // that must stay as it was.
        const std::map<std::string, std::string> before = Snapshot(m_Out);
        const CommandResult result = RunCommand(arguments);
        EXPECT_EQ(result.exitCode, 1) << test.name;
        EXPECT_NE(result.error.find(test.error), std::string::npos) << test.name << ": " << result.error;
        EXPECT_EQ(result.out, "") << test.name;
        EXPECT_EQ(Snapshot(m_Out), before) << test.name;
        // Each of these folders exists only after the case that planted it, so the results are not
        // checked. Left in place, they would make later cases fail for the wrong reason.
        DeleteFileOrDirectory(m_Out + "/level0.tmp");
        DeleteFileOrDirectory(m_Out + "/mainData.resS");
        DeleteFileOrDirectory(m_Out + "/data.kelto");
    }
}

TEST_F(DataBuildCommandTest, AWriteCutShortLeavesNoTemporaryAndReplacesNothing)
{
    // Files may grow to 64 bytes only (the signal that would end the process
    // is ignored meanwhile, so the write fails with EFBIG instead).
    const std::string description = Description("two.json", kTwoFiles);
    const std::map<std::string, std::string> before = Snapshot(m_Out);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered. The hard limit keeps its old value, since a process without
    // privileges could not raise it again afterwards.
    rlimit small = old;
    small.rlim_cur = 64;
    // Ignored before the limit is set, because the default action of SIGXFSZ ends the process, and
    // the whole test run with it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Nothing but the build runs under the limit. It applies to the whole process, so a failure
    // message going to a log file could be cut short as well; the checks wait until it is lifted.
    const CommandResult result = RunCommand({"--out", m_Out, description});
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Restored after the limit, so no write can meet the small limit while the signal has its
    // default action again.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.exitCode, 1);
    // mainData is the first file of the description, and its temporary is already the one that
    // does not fit into 64 bytes.
    EXPECT_NE(result.error.find("Could not write '" + m_Out + "/mainData.tmp'"), std::string::npos) << result.error;
    EXPECT_EQ(Snapshot(m_Out), before);
}

TEST_F(DataBuildCommandTest, ALinkAtATemporaryNameIsReplacedNotFollowed)
{
    WriteText(m_Folder / "victim", "victim");
    // The link sits exactly where the build puts its temporary for mainData. Opening that name for
    // writing without removing the link first would overwrite the victim file.
    ASSERT_EQ(::symlink((m_Folder / "victim").c_str(), (m_Out + "/mainData.tmp").c_str()), 0);
    const CommandResult result = RunCommand({"--out", m_Out, Description("two.json", kTwoFiles)});
    ASSERT_EQ(result.exitCode, 0) << result.error;
    // The resource file is written but has no line of its own in the output; only the two
    // described files are listed.
    EXPECT_EQ(result.out, "wrote " + m_Out + "/mainData\nwrote " + m_Out + "/level0\n");
    EXPECT_EQ(ReadText(m_Folder / "victim"), "victim");
    EXPECT_TRUE(FileExists(m_Out + "/mainData"));
    // Had the link been kept and renamed into place, mainData would now be a link to the victim.
    EXPECT_FALSE(std::filesystem::is_symlink(m_Out + "/mainData"));
    EXPECT_NE(ReadText(m_Out + "/mainData"), "previous mainData");
    // The escapes are the bytes 1, 2 and 3 of the description. None is zero, so building the
    // string from a literal loses nothing.
    EXPECT_EQ(ReadText(m_Out + "/mainData.resS"), std::string("\1\2\3"));
    for (const auto& [path, bytes] : Snapshot(m_Out))
        EXPECT_EQ(path.find(".tmp"), std::string::npos) << path;
}

TEST_F(DataBuildCommandTest, RawFilesGoIntoTheRawFolderAsTheyAre)
{
    // mainData has no objects here, which is still a valid file. The raw entry names no folder;
    // the build adds "Raw" itself.
    const CommandResult result = RunCommand(
        {"--out", m_Out, Description("raw.json", R"({ "files": [ { "name": "mainData" } ],
            "raw": [ { "name": "Intro.clip", "lines": ["kelto-clip 1", "seconds 2"] } ] })")});
    ASSERT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.out, "wrote " + m_Out + "/mainData\nwrote " + m_Out + "/Raw/Intro.clip\n");
    // Every line gets a line feed, the last one included.
    EXPECT_EQ(ReadText(m_Out + "/Raw/Intro.clip"), "kelto-clip 1\nseconds 2\n");
}

TEST_F(DataBuildCommandTest, AWebStreamCarriesTheResourceFiles)
{
    // The --raw option is needed for the check: WebStreamFiles reads an uncompressed payload and
    // returns nothing for a compressed one. It is unrelated to the "raw" list of a description.
    const CommandResult result =
        RunCommand({"--out", m_Out, "--web", "data.kelto", "--raw", Description("two.json", kTwoFiles)});
    ASSERT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.out, "wrote " + m_Out + "/data.kelto\n");
    const std::map<std::string, std::vector<uint8_t>> files = WebStreamFiles(m_Out + "/data.kelto");
    // Three entries: mainData, its resource file and level0. The test has to stop here on a wrong
    // count, as at() below throws for a missing name.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at("mainData.resS"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(files.count("mainData"));
    EXPECT_TRUE(files.count("level0"));
    // The folder's own files were not touched.
    EXPECT_EQ(ReadText(m_Out + "/mainData"), "previous mainData");
}

TEST_F(DataBuildCommandTest, OptionsEndAtADoubleDash)
{
    // A description named like an option, relative to the working folder.
    WriteText(m_Folder / "-dashed.json", kOneFile);
    // The working folder belongs to the whole process, so it is remembered here and put back right
    // after the run, before any check and before the fixture cleans up its folder.
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(m_Folder.Path());
    // Without the double dash the parser would take "-dashed.json" for an option.
    const CommandResult result = RunCommand({"--out", m_Out, "--", "-dashed.json"});
    std::filesystem::current_path(working);
    EXPECT_EQ(result.exitCode, 0) << result.error;
    // Help needs no description: RunCommand returns 0 straight from the parse, without starting a
    // build.
    EXPECT_EQ(RunCommand({"--help"}).exitCode, 0);
}
