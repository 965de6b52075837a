// The player's frames on make run's data (the engine's default resources and
// the sample scene: a plane and a cube, 212 triangles at 750 x 1334) against
// kelto-frame-peer, a minimal EGL + OpenGL ES 3.0 program drawing the same
// scene on the same Mesa rasterizer. Every program is run as a user runs it,
// pinned to the same two processors:
//
// - steady frame: (wall time of a run of 1 + N frames - that of 1 frame) / N,
//   so start-up and shut-down cancel out; the player headless without
//   capture (nothing reads its frames) against the peer ending each frame
//   with glFlush, and the peer reading every frame back for scale;
// - first frame: the wall time of a one-frame run, start to exit;
// - frame with capture: the player writing every frame as PNG (--capture),
//   against the 25 ms of 40 frames per second.
//
// One repetition runs each program once in every configuration, in a
// shuffled order, so that a busy machine weighs on all alike; medians and
// the spread (coefficient of variation) of the repetitions are reported.
#include "BenchProcess.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sched.h>
#include <string>
#include <vector>

namespace
{
// Long enough that the start-up's spread (tens of milliseconds between
// runs) weighs a tenth of a millisecond or less on a frame.
constexpr int kSteadyFrames = 480;
constexpr int kCaptureFrames = 240;
constexpr int kRepetitions = 9;

using Run = ProcessRun;

cpu_set_t s_Processors;
int s_ProcessorCount = 0;

// Runs the command on the chosen processors.
bool RunPinned(const std::vector<std::string>& arguments, Run* run)
{
    return RunProcess(arguments, run, s_ProcessorCount > 0 ? &s_Processors : nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_frame",
                           "kelto-player's frames on make run's data against a minimal EGL + GL ES 3.0 program");
    if (!report.Initialize(&argc, argv))
        return 1;
    s_Processors = ChooseTwoProcessors(s_ProcessorCount);
    char folder[] = "/tmp/kelto-bench-frame-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string root = folder;
    const std::string data = root + "/Data";
    std::vector<std::string> build = {KELTO_DATABUILD_PATH, "--out", data};
    for (const char* description : {KELTO_SAMPLE_DESCRIPTIONS})
        build.push_back(description);
    if (!RunPinned(build, nullptr))
    {
        std::fprintf(stderr, "kelto_bench_frame: the data builder failed\n");
        return 1;
    }

    const auto player = [&](int frames, bool capture) {
        std::vector<std::string> command = {KELTO_PLAYER_PATH, "--data", data, "--home", root + "/home", "--headless",
                                            "--frames", std::to_string(frames)};
        if (capture)
            command.insert(command.end(), {"--capture", root + "/Frames"});
        return command;
    };
    const auto peer = [&](int frames, bool readBack) {
        std::vector<std::string> command = {KELTO_FRAME_PEER_PATH, "--frames", std::to_string(frames)};
        if (readBack)
            command.push_back("--read-back");
        return command;
    };
    const std::map<std::string, std::vector<std::string>> commands = {
        {"player 1", player(1, false)},
        {"player long", player(1 + kSteadyFrames, false)},
        {"player capture 1", player(1, true)},
        {"player capture long", player(1 + kCaptureFrames, true)},
        {"peer 1", peer(1, false)},
        {"peer long", peer(1 + kSteadyFrames, false)},
        {"peer read-back 1", peer(1, true)},
        {"peer read-back long", peer(1 + kSteadyFrames, true)},
    };
    std::vector<std::string> order;
    for (const auto& entry : commands)
        order.push_back(entry.first);
    // The first-frame rows start warm in every repetition: the player's shader
    // cache (its home) and Mesa's (shared by both) are filled before them.
    for (const char* warmUp : {"player 1", "peer 1"})
        if (!RunPinned(commands.at(warmUp), nullptr))
        {
            std::fprintf(stderr, "kelto_bench_frame: %s failed: %s\n", warmUp, commands.at(warmUp)[0].c_str());
            return 1;
        }

    std::map<std::string, std::vector<double>> perFrame;
    std::vector<long> playerPeak, peerPeak;
    std::mt19937 shuffle(87);
    for (int repetition = 0; repetition < kRepetitions; ++repetition)
    {
        std::shuffle(order.begin(), order.end(), shuffle);
        std::map<std::string, Run> runs;
        for (const std::string& name : order)
        {
            std::system(("rm -rf '" + root + "/Frames'").c_str());
            if (!RunPinned(commands.at(name), &runs[name]))
            {
                std::fprintf(stderr, "kelto_bench_frame: %s failed: %s\n", name.c_str(), commands.at(name)[0].c_str());
                return 1;
            }
        }
        perFrame["BM_PlayerSteadyFrame"].push_back((runs["player long"].milliseconds - runs["player 1"].milliseconds) /
                                                   kSteadyFrames);
        perFrame["BM_PeerSteadyFrame"].push_back((runs["peer long"].milliseconds - runs["peer 1"].milliseconds) /
                                                 kSteadyFrames);
        perFrame["BM_PeerSteadyFrameReadBack"].push_back(
            (runs["peer read-back long"].milliseconds - runs["peer read-back 1"].milliseconds) / kSteadyFrames);
        perFrame["BM_PlayerFrameWithCapture"].push_back(
            (runs["player capture long"].milliseconds - runs["player capture 1"].milliseconds) / kCaptureFrames);
        perFrame["BM_PlayerFirstFrame"].push_back(runs["player 1"].milliseconds);
        perFrame["BM_PeerFirstFrame"].push_back(runs["peer 1"].milliseconds);
        perFrame["BM_FrameBudget40fps"].push_back(25.0);
        playerPeak.push_back(runs["player long"].peakKilobytes);
        peerPeak.push_back(runs["peer long"].peakKilobytes);
    }
    for (const auto& [name, values] : perFrame)
    {
        BenchmarkReport::Result result = SummarizeMilliseconds(values);
        // Frames per second for the rows that are one frame of a long run.
        if (name.find("FirstFrame") == std::string::npos && result.nanoseconds > 0)
            result.itemsPerSecond = 1e9 / result.nanoseconds;
        report.AddResult(name, result);
    }

    report.AddComparison("steady frame, nothing reads it", "BM_PlayerSteadyFrame", "BM_PeerSteadyFrame", 1.15);
    report.AddComparison("first frame (start to exit)", "BM_PlayerFirstFrame", "BM_PeerFirstFrame", 1.5);
    report.AddComparison("frame with --capture vs 40 fps", "BM_PlayerFrameWithCapture", "BM_FrameBudget40fps", 1.0);
    report.AddComparison("peer's frame read back vs not", "BM_PeerSteadyFrameReadBack", "BM_PeerSteadyFrame");
    char cpus[64];
    std::snprintf(cpus, sizeof(cpus), "%d", s_ProcessorCount);
    report.AddNote(std::string("Every program ran pinned to the same ") + cpus +
                   " processors (the first ones this benchmark may use); " + std::to_string(kRepetitions) +
                   " repetitions, each running every configuration once in a shuffled order.");
    report.AddNote("Steady frame: (run of 1 + " + std::to_string(kSteadyFrames) + " frames - run of 1 frame) / " +
                   std::to_string(kSteadyFrames) + "; with capture the same over " + std::to_string(kCaptureFrames) +
                   " frames, each written as PNG. First frame: a one-frame run from exec to exit, "
                   "with the caches warm (one run of each before the repetitions; the cold start is in "
                   "kelto_bench_startup).");
    report.AddNote("Rate: frames per second of the frames of a long run (items are frames).");
    report.AddNote("Peak memory (maximum resident set, median, runs of " + std::to_string(1 + kSteadyFrames) +
                   " frames): player " + std::to_string(MedianOf(playerPeak)) + " KB, peer " +
                   std::to_string(MedianOf(peerPeak)) + " KB.");
    const int status = report.Finish();
    std::system(("rm -rf '" + root + "'").c_str());
    return status;
}
