// The window system (SDL2 and the X11, Wayland and sound libraries it needs)
// and the HTTP stack (libcurl and its TLS, Kerberos and LDAP) are loaded
// when first used: kelto-player-loaded-objects runs on the sample data (the
// default resources and the sample scene) and prints what was mapped into it
// at the end of its run.
#include "Platform/Net/Tests/LoopbackServer.h"
#include "Platform/ShellKit/Testing/ProgramRun.h"
#include "Platform/ShellKit/Testing/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class LoadedLibrariesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder = fs::temp_directory_path() / ("kelto-loaded-libraries-" + std::to_string(getpid()));
        fs::remove_all(s_Folder);
        fs::create_directories(s_Folder);
        std::vector<std::string> sources;
        const fs::path content(KELTO_CONTENT_FOLDER);
        for (const char* folder : {"Builtin", "Sample"})
            for (const fs::directory_entry& entry : fs::directory_iterator(content / folder))
                if (entry.path().extension() == ".json")
                    sources.push_back(entry.path().string());
        s_Built = ShellKit::BuildDataFolder(KELTO_DATABUILD_PATH, (s_Folder / "Data").string(), sources, s_BuildLog);
    }
    static void TearDownTestSuite() { fs::remove_all(s_Folder); }

    struct Run
    {
        int status = -1;
        std::string output;
        bool Mapped(const std::string& library) const
        {
            std::istringstream lines(output);
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("mapped: ", 0) == 0 && line.find("/" + library) != std::string::npos)
                    return true;
            return false;
        }
    };

    // The player for 3 frames with the options, the environment's
    // assignments before it ("NAME=value ...").
    static Run RunPlayer(const std::string& environment, const std::string& options)
    {
        Run run;
        const std::string command = "env " + environment + " " + ShellKit::ShellQuote(KELTO_LOADED_OBJECTS_PLAYER) +
                                    " --frames 3 --data " + ShellKit::ShellQuote((s_Folder / "Data").string()) +
                                    " --home " + ShellKit::ShellQuote((s_Folder / "home").string()) + " " + options +
                                    " 2>&1";
        const int wait = ShellKit::RunProgram(command, run.output);
        run.status = wait >= 0 && WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
        return run;
    }

    // An empty folder first on the library path with a file that is no
    // library under each of names: loading any of them fails.
    static std::string BrokenLibraryPath(const std::vector<std::string>& names)
    {
        const fs::path folder = s_Folder / "broken";
        fs::create_directories(folder);
        for (const std::string& name : names)
            std::ofstream(folder / name) << "not a library\n";
        return "LD_LIBRARY_PATH=" + ShellKit::ShellQuote(folder.string());
    }

    static fs::path s_Folder;
    static bool s_Built;
    static std::string s_BuildLog;
};

fs::path LoadedLibrariesTest::s_Folder;
bool LoadedLibrariesTest::s_Built = false;
std::string LoadedLibrariesTest::s_BuildLog;

// A headless run that makes no web request maps neither stack (the game's
// start-up and frames included); the rasteriser it draws with is there.
TEST_F(LoadedLibrariesTest, AHeadlessRunWithoutWebRequestsMapsNeitherSdlNorCurl)
{
    ASSERT_TRUE(s_Built) << s_BuildLog;
    const Run run = RunPlayer("", "--headless");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Kelto player finished after 3 frames"), std::string::npos) << run.output;
    EXPECT_TRUE(run.Mapped("libEGL")) << run.output;
    EXPECT_FALSE(run.Mapped("libSDL2")) << run.output;
    EXPECT_FALSE(run.Mapped("libcurl")) << run.output;
}

// The libraries every run uses are linked into the player from their static
// archives: none of them is left for the dynamic loader to map (each it maps
// costs the start its relocations and lengthens the driver's symbol look-ups).
TEST_F(LoadedLibrariesTest, TheLibrariesEveryRunUsesAreLinkedIn)
{
    ASSERT_TRUE(s_Built) << s_BuildLog;
    const Run run = RunPlayer("", "--headless");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* library : {"libcrypto.so", "libfreetype.so", "libbrotlidec.so", "libgc.so", "libpng16.so",
                                "libjpeg.so", "libvorbis.so", "libogg.so", "libuuid.so"})
        EXPECT_FALSE(run.Mapped(library)) << library << " is mapped:\n" << run.output;
}

// The first web request loads libcurl, and only it: the window system stays out.
TEST_F(LoadedLibrariesTest, TheFirstWebRequestMapsCurl)
{
    ASSERT_TRUE(s_Built) << s_BuildLog;
    NetTest::LoopbackServer server;
    server.Routes().Get("/ping", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("pong", "text/plain");
    });
    server.Start();
    const Run run = RunPlayer("KELTO_TEST_WEB_REQUEST=" + ShellKit::ShellQuote(server.Url("/ping")), "--headless");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("web request: 200"), std::string::npos) << run.output;
    EXPECT_TRUE(run.Mapped("libcurl")) << run.output;
    EXPECT_FALSE(run.Mapped("libSDL2")) << run.output;
}

// The first window loads SDL2 (its audio output with it), not libcurl.
TEST_F(LoadedLibrariesTest, TheFirstWindowMapsSdl)
{
    if (!ShellKit::VirtualDisplay::IsInstalled())
    {
        if (ShellKit::IsCiRun())
            FAIL() << "Xvfb is missing: scripts/install-deps.sh installs it";
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ASSERT_TRUE(s_Built) << s_BuildLog;
    ShellKit::VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.Start(error, 800, 800)) << error;
    const Run run = RunPlayer("DISPLAY=" + display.Name(), "--window");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.Mapped("libSDL2")) << run.output;
    EXPECT_FALSE(run.Mapped("libcurl")) << run.output;
}

// Without a loadable libcurl a web request fails, saying why once, and the
// run goes on to its end; without SDL2 a window run is refused in one line.
TEST_F(LoadedLibrariesTest, AMissingStackFailsOnlyItsFeatureInOneLine)
{
    ASSERT_TRUE(s_Built) << s_BuildLog;
    const Run web = RunPlayer(BrokenLibraryPath({"libcurl.so.4", "libcurl-gnutls.so.4"}) +
                                  " KELTO_TEST_WEB_REQUEST=http://127.0.0.1:9/ping",
                              "--headless");
    ASSERT_EQ(web.status, 0) << web.output;
    EXPECT_NE(web.output.find("web request failed: cannot load libcurl.so.4"), std::string::npos) << web.output;
    EXPECT_NE(web.output.find("\nweb requests fail: cannot load libcurl.so.4"), std::string::npos) << web.output;
    EXPECT_NE(web.output.find("Kelto player finished after 3 frames"), std::string::npos) << web.output;

    if (!ShellKit::VirtualDisplay::IsInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    ShellKit::VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.Start(error, 800, 800)) << error;
    const Run window = RunPlayer(BrokenLibraryPath({"libSDL2-2.0.so.0", "libSDL2.so"}) + " DISPLAY=" + display.Name(),
                                 "--window");
    EXPECT_EQ(window.status, 1) << window.output;
    EXPECT_NE(window.output.find("cannot open a window: cannot load libSDL2-2.0.so.0"), std::string::npos)
        << window.output;
    EXPECT_EQ(window.output.find("AddressSanitizer"), std::string::npos) << window.output;
}
} // namespace
