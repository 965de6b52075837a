// The sample scene as `make run` shows it: the data builder makes the sample
// data folder, the headless player renders it on llvmpipe and writes its
// frames as PNG. The frame must equal the committed golden image, the GLES2
// and GLES3 devices must agree, the lit face's centre pixel must be ambient
// plus N.L times the light colour, times the texel, and a rotated device must
// show what one started in landscape shows.
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/GoldenFrame.h"
#include "Platform/ShellKit/Testing/ProgramRun.h"
#include "Platform/ShellKit/Testing/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kTolerance = 2;
constexpr int kPrePassTolerance = 6;

class SampleFrameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder = fs::temp_directory_path() / ("kelto-sample-frame-" + std::to_string(getpid()));
        fs::remove_all(s_Folder);
        fs::create_directories(s_Folder);
        const fs::path content(KELTO_CONTENT_FOLDER);
        std::vector<fs::path> sources;
        for (const char* folder : {"Builtin", "Sample"})
        {
            for (const fs::directory_entry& entry : fs::directory_iterator(content / folder))
            {
                if (entry.path().extension() == ".json")
                    sources.push_back(entry.path());
            }
        }
        // Each data folder: the sample with its scene replaced (or not).
        const fs::path sampleScene = content / "Sample" / "scene.json";
        const std::pair<const char*, fs::path> folders[] = {
            {"Data", sampleScene},
            // Two point lights beside the directional light.
            {"LightsData", content / "Scenes" / "ForwardLights.json"},
            // A lamp with a halo and a lens flare.
            {"FlareHaloData", content / "Scenes" / "FlareHalo.json"},
            // The sample as it is, its camera switched to the light pre-pass.
            {"PrePassData", WritePrePassScene(sampleScene)},
            // Hard shadows of a directional and a spot light, forward.
            {"HardShadowsData", content / "Scenes" / "HardShadows.json"},
            // Soft directional shadows, blurred in screen space, pre-pass.
            {"SoftShadowsData", content / "Scenes" / "PrePassSoftShadows.json"},
        };
        for (const auto& [name, scene] : folders)
        {
            std::vector<fs::path> folderSources = sources;
            std::replace(folderSources.begin(), folderSources.end(), sampleScene, scene);
            s_DataBuilt[name] = BuildData(folderSources, s_Folder / name, s_BuildLog);
        }
    }
    // A copy of the scene whose cameras use the light pre-pass path; its
    // relative source paths are made absolute so the copy builds elsewhere.
    static fs::path WritePrePassScene(const fs::path& scene)
    {
        std::ifstream in(scene);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto [from, to] : {std::pair<std::string, std::string>{"\"m_RenderingPath\": 1", "\"m_RenderingPath\": 2"},
                                std::pair<std::string, std::string>{"\"../", "\"" + scene.parent_path().string() + "/../"}})
        {
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        }
        const fs::path out = s_Folder / "prepass-scene.json";
        std::ofstream(out) << text;
        return out;
    }
    static bool BuildData(const std::vector<fs::path>& sources, const fs::path& out, std::string& log)
    {
        std::string command = ShellKit::ShellQuote(KELTO_DATABUILD_PATH) + " --out " + ShellKit::ShellQuote(out.string());
        for (const fs::path& source : sources)
            command += " " + ShellKit::ShellQuote(source.string());
        std::string output;
        const bool built = ShellKit::RunProgram(command, output) == 0;
        log += output;
        return built;
    }
    static void TearDownTestSuite() { fs::remove_all(s_Folder); }

    // The last frame written by a headless run of frames frames (the first
    // is not shown); false when the player could not render (no frames: the
    // caller skips or fails).
    bool RenderSample(const char* name, const std::string& extraArguments, ShellKit::FrameImage& frame,
                      const char* data = "Data", int frames = 3)
    {
        EXPECT_TRUE(s_DataBuilt[data]) << s_BuildLog;
        const fs::path capture = s_Folder / name;
        const std::string command = ShellKit::ShellQuote(KELTO_PLAYER_PATH) + " --headless --frames " + std::to_string(frames) +
                                    " --data " + ShellKit::ShellQuote((s_Folder / data).string()) + " --home " +
                                    ShellKit::ShellQuote((s_Folder / "home").string()) + " --capture " + ShellKit::ShellQuote(capture.string()) +
                                    " " + extraArguments;
        const int status = ShellKit::RunProgram(command, m_Output);
        fs::path last;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(capture, error))
            last = std::max(last, entry.path());
        if (last.empty())
        {
            m_Log = "no frame written (exit " + std::to_string(status) + "):\n" + m_Output;
            return false;
        }
        // Under the sanitizers a leak at exit changes the exit status.
        EXPECT_EQ(status, 0) << m_Output;
        std::string readError;
        EXPECT_TRUE(ShellKit::ReadPngFile(last.string(), frame, readError)) << readError;
        return true;
    }
    // An input script in the suite's folder, one event a line.
    static std::string WriteInputScript(const char* name, const std::string& lines)
    {
        const fs::path path = s_Folder / name;
        std::ofstream(path) << lines;
        return path.string();
    }

    std::string m_Output;
    std::string m_Log;
    static fs::path s_Folder;
    static std::map<std::string, bool> s_DataBuilt;
    static std::string s_BuildLog;
};

fs::path SampleFrameTest::s_Folder;
std::map<std::string, bool> SampleFrameTest::s_DataBuilt;
std::string SampleFrameTest::s_BuildLog;

#define KELTO_REQUIRE_FRAME(call)                                                  \
    do                                                                             \
    {                                                                              \
        if (!(call))                                                               \
        {                                                                          \
            if (ShellKit::IsCiRun())                                                 \
                FAIL() << m_Log;                                                   \
            GTEST_SKIP() << "the player could not render here: " << m_Log;        \
        }                                                                          \
    } while (false)

// Renders the data and compares the GLES3 frame with the golden image (or
// writes it with KELTO_UPDATE_GOLDENS=1). With gles2Channels >= 0 the GLES2
// device renders it too and agrees with GLES3 but for at most that many
// channels (shadow-map texels on edges may round the other way).
#define KELTO_EXPECT_GOLDEN_FRAME(goldenName, data, gles2Channels)                                                 \
    do                                                                                                             \
    {                                                                                                              \
        ShellKit::FrameImage gles3, gles2;                                                                         \
        KELTO_REQUIRE_FRAME(RenderSample("gles3" data, "", gles3, data));                                          \
        /* A system older than 7.0 has no OpenGL ES 3.0: the shell picks 2.0. */                                  \
        if ((gles2Channels) >= 0)                                                                                  \
            KELTO_REQUIRE_FRAME(RenderSample("gles2" data, "--os-version 6.1", gles2, data));                      \
        const std::string golden = std::string(KELTO_SAMPLE_GOLDEN_DIR) + "/" + goldenName;                        \
        ASSERT_TRUE(ShellKit::MatchesGoldenFrame(gles3, golden, kTolerance)) << "GLES3";                          \
        if (ShellKit::UpdatingGoldenFrames())                                                                      \
            return;                                                                                                \
        int differing = 0;                                                                                         \
        if ((gles2Channels) >= 0)                                                                                  \
        {                                                                                                          \
            ASSERT_EQ(gles2.width, gles3.width);                                                                   \
            ASSERT_EQ(gles2.height, gles3.height);                                                                 \
            const int worst = ShellKit::WorstChannelDifference(gles2, gles3, kTolerance, differing);               \
            EXPECT_TRUE(worst <= kTolerance || differing <= (gles2Channels))                                       \
                << differing << " channels differ between GLES2 and GLES3, by up to " << worst;                    \
        }                                                                                                          \
    } while (false)

TEST_F(SampleFrameTest, FrameMatchesTheGoldenImageOnBothDevices)
{
    KELTO_EXPECT_GOLDEN_FRAME("SampleFrame.png", "Data", 0);
}

// Forward rendering with one directional and two point lights: the points
// add through the additive pass.
TEST_F(SampleFrameTest, ForwardLightsFrameMatchesTheGoldenImageOnBothDevices)
{
    KELTO_EXPECT_GOLDEN_FRAME("ForwardLights.png", "LightsData", 0);
}

// Hard shadows from a directional and a spot light, forward: the shader
// variants of the shadow keywords sample each light's map.
TEST_F(SampleFrameTest, HardShadowsFrameMatchesTheGoldenImageOnBothDevices)
{
    KELTO_EXPECT_GOLDEN_FRAME("HardShadows.png", "HardShadowsData", 64);
}

// Soft directional shadows with the light pre-pass: collected in screen
// space, blurred, and applied by the lighting pass. GLES3 only: the GLES2
// device vetoes soft shadows, so its frame has hard ones.
TEST_F(SampleFrameTest, PrePassSoftShadowsFrameMatchesTheGoldenImage)
{
    KELTO_EXPECT_GOLDEN_FRAME("PrePassSoftShadows.png", "SoftShadowsData", -1);
}

// The light pre-pass keeps its lights in an 8-bit exp2-encoded buffer, so the
// two paths agree within a few steps per channel, not exactly. On GLES2 the
// pre-pass draws its own depth texture before lighting (no depth resolve).
TEST_F(SampleFrameTest, PrePassAgreesWithForwardOnBothDevices)
{
    const struct
    {
        const char* device;
        const char* arguments;
    } cases[] = {{"gles3", ""}, {"gles2", "--os-version 6.1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.device);
        ShellKit::FrameImage forward, prePass;
        const std::string device = c.device;
        KELTO_REQUIRE_FRAME(RenderSample(("forward-" + device).c_str(), c.arguments, forward));
        KELTO_REQUIRE_FRAME(RenderSample(("prepass-" + device).c_str(), c.arguments, prePass, "PrePassData"));
        ASSERT_EQ(forward.width, prePass.width);
        ASSERT_EQ(forward.height, prePass.height);
        int differing = 0;
        const int worst = ShellKit::WorstChannelDifference(forward, prePass, kPrePassTolerance, differing);
        EXPECT_LE(worst, kPrePassTolerance) << differing << " channels differ";
    }
}

// A point light with a halo and a lens flare: the halo at queue 3000, the
// flare after the scene, through the built-in halo and flare shaders.
TEST_F(SampleFrameTest, FlareAndHaloFrameMatchesTheGoldenImageOnBothDevices)
{
    KELTO_EXPECT_GOLDEN_FRAME("FlareHalo.png", "FlareHaloData", 0);
}

// The lit face's centre pixel: ambient plus N.L times the light colour,
// times the texel, whatever the frame's aspect.
void ExpectLitFaceCentre(const ShellKit::FrameImage& frame)
{
    // The scene (Content/Sample/scene.json): the camera at (0, 1, -4) looks
    // along +z at the unit cube around (0, 1, 0), so the front face (normal
    // -z) fills the frame's centre. The directional light's rotation turns
    // its +z to forward; a face is lit by N.L = dot(normal, -forward).
    const float qx = 0.3535534f, qy = 0.3535534f, qw = 0.8535534f;
    const float forwardZ = 1 - 2 * (qx * qx + qy * qy);
    const float nDotL = std::max(0.0f, -(-1.0f) * forwardZ);
    const float ambient[3] = {0.2f, 0.2f, 0.25f};
    const float light[3] = {1.0f * 0.7f, 0.95f * 0.7f, 0.85f * 0.7f}; // colour times intensity
    // Texture offset 0.125 puts the face centre (uv 0.5) at texel 40 of 64,
    // cell 2 of 16-texel cells in both directions: the first colour.
    const float texel[3] = {235, 235, 235};
    (void)qw;
    const size_t centre = (size_t(frame.height / 2) * size_t(frame.width) + size_t(frame.width / 2)) * 4;
    for (int c = 0; c < 3; ++c)
    {
        const float expected = std::min(255.0f, (ambient[c] + nDotL * light[c]) * texel[c]);
        EXPECT_NEAR(frame.rgba[centre + size_t(c)], expected, 2.0f) << "channel " << c;
    }
}

TEST_F(SampleFrameTest, LitFaceCentreIsAmbientPlusDiffuseTimesTexel)
{
    ShellKit::FrameImage frame;
    KELTO_REQUIRE_FRAME(RenderSample("lit", "", frame));
    ExpectLitFaceCentre(frame);
}

// A rotation rebuilds the display surface at the landscape size: the frames
// after it are those of a device that started in landscape, on both devices,
// and rotating back gives the portrait frame again. Each rotation runs one
// frame that refills the new buffers without showing it.
TEST_F(SampleFrameTest, RotatedFramesAreThoseOfALandscapeStart)
{
    const std::string script = WriteInputScript("rotations.jsonl", R"({"t":0.05,"type":"rotate","orientation":3})"
                                                                   "\n"
                                                                   R"({"t":0.1,"type":"rotate","orientation":1})"
                                                                   "\n");
    ShellKit::FrameImage landscape, unused;
    KELTO_REQUIRE_FRAME(RenderSample("landscape", "--screen 667x375@2", landscape));
    ASSERT_EQ(landscape.width, 1334);
    ExpectLitFaceCentre(landscape);
    const std::string golden = std::string(KELTO_SAMPLE_GOLDEN_DIR) + "/SampleFrame.png";
    const struct
    {
        const char* device;
        const char* arguments;
    } devices[] = {{"gles3", ""}, {"gles2", "--os-version 6.1"}};
    for (const auto& d : devices)
    {
        SCOPED_TRACE(d.device);
        const std::string name = std::string("rotated-") + d.device;
        KELTO_REQUIRE_FRAME(
            RenderSample(name.c_str(), std::string(d.arguments) + " --input-script " + ShellKit::ShellQuote(script), unused, "Data", 10));
        EXPECT_EQ(m_Output.find("OpenGLES error"), std::string::npos) << m_Output;
        // Portrait, landscape after the first rotation, portrait again.
        std::vector<ShellKit::FrameImage> frames;
        std::vector<fs::path> paths;
        for (const fs::directory_entry& entry : fs::directory_iterator(s_Folder / name))
            paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        std::vector<int> widths;
        for (const fs::path& path : paths)
        {
            std::string error;
            frames.emplace_back();
            ASSERT_TRUE(ShellKit::ReadPngFile(path.string(), frames.back(), error)) << error;
            if (widths.empty() || widths.back() != frames.back().width)
                widths.push_back(frames.back().width);
        }
        ASSERT_EQ(widths, (std::vector<int>{750, 1334, 750})) << "the frames' widths, in runs";
        for (const ShellKit::FrameImage& frame : frames)
        {
            if (frame.width == 750)
            {
                EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frame, golden, kTolerance));
                continue;
            }
            int differing = 0;
            const int worst = ShellKit::WorstChannelDifference(frame, landscape, kTolerance, differing);
            EXPECT_LE(worst, kTolerance) << differing << " channels differ from a landscape start";
        }
    }
}
// The window path on an X server (Xvfb): the player opens its window, shows
// the sample scene in it (the frame scaled to the window's points) and ends
// on a stop signal with status 0.
TEST_F(SampleFrameTest, TheWindowShowsTheSampleUnderAnXServer)
{
    if (!ShellKit::VirtualDisplay::IsInstalled())
    {
        if (ShellKit::IsCiRun())
            FAIL() << "Xvfb is missing: scripts/install-deps.sh installs it";
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ASSERT_TRUE(s_DataBuilt["Data"]) << s_BuildLog;
    ShellKit::FrameImage golden;
    std::string error;
    ASSERT_TRUE(ShellKit::ReadPngFile(std::string(KELTO_SAMPLE_GOLDEN_DIR) + "/SampleFrame.png", golden, error))
        << error;
    // One run of the player on a display of its own: whether the window
    // showed the sample, what was read, and how the player ended.
    struct WindowRun
    {
        bool showsSample = false;
        int reads = 0;
        std::string lastLook, output;
        int status = 0;
    };
    const auto runOnce = [&]() -> WindowRun {
        WindowRun result;
        ShellKit::VirtualDisplay display;
        if (!display.Start(error, 800, 800))
        {
            result.lastLook = error;
            return result;
        }

        const fs::path log = s_Folder / "window.log";
        const std::string command = "exec " + ShellKit::ShellQuote(KELTO_PLAYER_PATH) + " --window --data " +
                                    ShellKit::ShellQuote((s_Folder / "Data").string()) + " --home " + ShellKit::ShellQuote((s_Folder / "home").string()) +
                                    " >" + ShellKit::ShellQuote(log.string()) + " 2>&1";
        const pid_t player = ::fork();
        if (player == 0)
        {
            ::setenv("DISPLAY", display.Name().c_str(), 1);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (player <= 0)
        {
            result.lastLook = std::string("fork: ") + std::strerror(errno);
            return result;
        }

        // Until the window shows the sample: the sky at the top left and the lit
        // face at the centre, as in the frame.
        const auto pixel = [](const ShellKit::FrameImage& frame, int x, int y) {
            const uint8_t* p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        const auto near = [](const std::vector<int>& a, const std::vector<int>& b) {
            for (size_t c = 0; c < a.size(); ++c)
                if (std::abs(a[c] - b[c]) > kTolerance)
                    return false;
            return true;
        };
        ShellKit::FrameImage shown;
        bool showsSample = false;
        int status = 0;
        bool exited = false;
        // What the last look found, for the failure message.
        std::string lastLook = "never looked";
        int reads = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!showsSample && !exited && std::chrono::steady_clock::now() < deadline)
        {
            exited = ::waitpid(player, &status, WNOHANG) == player;
            std::string why;
            const bool read = display.ReadWindow("Kelto", shown, &why);
            reads += read ? 1 : 0;
            if (!read)
                lastLook = why;
            else if (shown.width != golden.width / 2 || shown.height != golden.height / 2)
                lastLook = "the window is " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
            else
            {
                const std::vector<int> corner = pixel(shown, 2, 2);
                const std::vector<int> centre = pixel(shown, shown.width / 2, shown.height / 2);
                showsSample = near(corner, pixel(golden, 4, 4)) &&
                              near(centre, pixel(golden, golden.width / 2, golden.height / 2));
                lastLook = "corner " + std::to_string(corner[0]) + " " + std::to_string(corner[1]) + " " +
                           std::to_string(corner[2]) + ", centre " + std::to_string(centre[0]) + " " +
                           std::to_string(centre[1]) + " " + std::to_string(centre[2]);
            }
            if (!showsSample)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!exited)
        {
            ::kill(player, SIGTERM);
            // The player checks for stops ten times a second.
            for (int i = 0; i < 600 && !exited; ++i)
            {
                exited = ::waitpid(player, &status, WNOHANG) == player;
                if (!exited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!exited)
            {
                ::kill(player, SIGKILL);
                ::waitpid(player, &status, 0);
            }
        }
        std::ifstream in(log);
        const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        result.showsSample = showsSample;
        result.reads = reads;
        result.lastLook = lastLook;
        result.output = output;
        result.status = status;
        return result;
    };
    WindowRun run = runOnce();
    // Under a loaded machine the X server has, rarely, shown no titled
    // window at all for the whole wait while the player drew into its own:
    // a second display and player tell that apart from a player that never
    // opens its window.
    if (!run.showsSample && run.reads == 0)
    {
        std::fprintf(stderr, "no window was read (last look: %s); once more on a fresh display\n", run.lastLook.c_str());
        run = runOnce();
    }
    EXPECT_TRUE(run.showsSample) << "the window never showed the sample (" << run.reads << " reads; last look: "
                                 << run.lastLook << "):\n"
                                 << run.output;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status << ":\n" << run.output;
    EXPECT_NE(run.output.find("(stopped)"), std::string::npos) << run.output;
}
} // namespace
