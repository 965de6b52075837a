// The player's start as a user starts it, against kelto-frame-peer (a
// minimal EGL + OpenGL ES 3.0 program drawing the same plane and cube on the
// same Mesa rasterizer): the first frame is the wall time of a one-frame
// headless run, exec to exit, and beside it the shared objects each program
// maps. The player runs on the sample data (the engine's default resources,
// the sample scene and its shaders: what the peer draws) and on make run's
// data (the default resources and the game). A trivial program (/bin/true)
// shows the machine's own cost of starting a process.
//
// Every program runs pinned to the same two processors; one repetition runs
// each once in a shuffled order, so that a busy machine weighs on all alike;
// medians and the spread (coefficient of variation) are reported.
//
// Both sides start each run from the same cache state: each row has its own
// Mesa shader cache folder (and the player its own home). A warm row's
// caches are filled by one run before the repetitions and kept; a cold row's
// are emptied before each of its runs (the first run after installing).
#include "BenchProcess.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <dirent.h>

#include <filesystem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kRepetitions = 25;
constexpr int kTracedRuns = 9;

cpu_set_t s_Processors;
int s_ProcessorCount = 0;

bool RunPinned(const std::vector<std::string>& arguments, ProcessRun* run,
               const std::vector<std::string>& environment = {}, const std::string& errorPath = "")
{
    return RunProcess(arguments, run, s_ProcessorCount > 0 ? &s_Processors : nullptr, environment, errorPath);
}

bool BuildData(const std::string& folder, const std::vector<const char*>& descriptions)
{
    std::vector<std::string> build = {KELTO_DATABUILD_PATH, "--out", folder};
    build.insert(build.end(), descriptions.begin(), descriptions.end());
    return RunPinned(build, nullptr);
}

// The shared objects the dynamic loader mapped during one run of command
// (its log of LD_DEBUG=files, written into folder): their names, the
// program's own file aside.
std::set<std::string> LoadedObjects(const std::vector<std::string>& command, const std::string& folder)
{
    std::set<std::string> names;
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    if (!RunPinned(command, nullptr, {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + folder + "/log"}))
        return names;
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return names;
    while (dirent* entry = readdir(directory))
    {
        std::ifstream log(folder + "/" + entry->d_name);
        for (std::string line; std::getline(log, line);)
        {
            const size_t at = line.find("file=");
            if (at == std::string::npos || line.find("generating link map") == std::string::npos)
                continue;
            const size_t end = line.find_first_of(" [", at + 5);
            std::string name = line.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
            const size_t slash = name.rfind('/');
            names.insert(slash == std::string::npos ? name : name.substr(slash + 1));
        }
    }
    closedir(directory);
    return names;
}

// The steps of a run traced with KELTO_STARTUP_TRACE (its standard error in
// path): milliseconds since the start by step name.
std::map<std::string, double> TracedSteps(const std::string& path)
{
    std::map<std::string, double> steps;
    std::ifstream trace(path);
    for (std::string line; std::getline(trace, line);)
    {
        double milliseconds = 0;
        char step[128] = {};
        if (std::sscanf(line.c_str(), "startup %lf ms thread %*x %127[^\n]", &milliseconds, step) == 2)
            steps.emplace(step, milliseconds);
    }
    return steps;
}

std::string Joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_startup",
                           "kelto-player's first frame and shared objects against a minimal EGL + GL ES 3.0 program");
    if (!report.Initialize(&argc, argv))
        return 1;
    s_Processors = ChooseTwoProcessors(s_ProcessorCount);
    char folder[] = "/tmp/kelto-bench-startup-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string root = folder;
    if (!BuildData(root + "/Sample/Data", {KELTO_SAMPLE_DESCRIPTIONS}) ||
        !BuildData(root + "/Game/Data", {KELTO_GAME_DESCRIPTIONS}))
    {
        std::fprintf(stderr, "kelto_bench_startup: the data builder failed\n");
        return 1;
    }
    const auto player = [&](const std::string& data, const std::string& home) {
        return std::vector<std::string>{KELTO_PLAYER_PATH, "--data", root + "/" + data + "/Data", "--home",
                                        root + "/" + home, "--headless", "--frames", "1"};
    };
    const std::vector<std::string> peer = {KELTO_FRAME_PEER_PATH, "--frames", "1"};
    struct Row
    {
        std::vector<std::string> command;
        std::string state; // the folder of its caches (Mesa's, and the player's home)
        bool cold;
    };
    const std::map<std::string, Row> commands = {
        {"BM_PlayerFirstFrame", {player("Sample", "warm-sample/home"), "warm-sample", false}},
        {"BM_PlayerFirstFrameOnGameData", {player("Game", "warm-game/home"), "warm-game", false}},
        {"BM_PlayerFirstFrameOnGameDataCold", {player("Game", "cold-game/home"), "cold-game", true}},
        {"BM_PeerFirstFrame", {peer, "warm-peer", false}},
        {"BM_PeerFirstFrameCold", {peer, "cold-peer", true}},
        {"BM_TrivialProcess", {{"/bin/true"}, "trivial", false}},
    };
    const auto environment = [&](const Row& row) {
        return std::vector<std::string>{"MESA_SHADER_CACHE_DIR=" + root + "/" + row.state + "/mesa"};
    };
    const auto runRow = [&](const std::string& name, ProcessRun* run) {
        const Row& row = commands.at(name);
        std::error_code ignored;
        if (row.cold)
            std::filesystem::remove_all(root + "/" + row.state, ignored);
        std::filesystem::create_directories(root + "/" + row.state, ignored);
        if (RunPinned(row.command, run, environment(row)))
            return true;
        std::fprintf(stderr, "kelto_bench_startup: %s failed: %s\n", name.c_str(), row.command[0].c_str());
        return false;
    };
    std::vector<std::string> order;
    for (const auto& entry : commands)
    {
        order.push_back(entry.first);
        if (!runRow(entry.first, nullptr)) // fills a warm row's caches
            return 1;
    }

    std::map<std::string, std::vector<double>> milliseconds;
    std::map<std::string, std::vector<long>> peak, processor;
    std::mt19937 shuffle(87);
    for (int repetition = 0; repetition < kRepetitions; ++repetition)
    {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const std::string& name : order)
        {
            ProcessRun run;
            if (!runRow(name, &run))
                return 1;
            milliseconds[name].push_back(run.milliseconds);
            peak[name].push_back(run.peakKilobytes);
            processor[name].push_back(run.cpuMicroseconds);
        }
    }
    for (const auto& [name, values] : milliseconds)
        report.AddResult(name, SummarizeMilliseconds(values));
    report.AddComparison("first frame, make run's data", "BM_PlayerFirstFrameOnGameData", "BM_PeerFirstFrame", 1.5);
    report.AddComparison("first frame, make run's data, cold", "BM_PlayerFirstFrameOnGameDataCold",
                         "BM_PeerFirstFrameCold", 1.5);
    report.AddComparison("first frame, sample data", "BM_PlayerFirstFrame", "BM_PeerFirstFrame", 1.5);
    report.AddComparison("peer's start vs a trivial process", "BM_PeerFirstFrame", "BM_TrivialProcess");
    // The runs of one repetition are neighbours in time: their ratios show
    // how steady the comparison is on a loaded machine.
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_PlayerFirstFrameOnGameData", "BM_PeerFirstFrame"},
        {"BM_PlayerFirstFrameOnGameDataCold", "BM_PeerFirstFrameCold"},
        {"BM_PlayerFirstFrame", "BM_PeerFirstFrame"},
    };
    for (const auto& [ours, theirs] : pairs)
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < milliseconds[ours].size(); ++i)
            ratios.push_back(milliseconds[ours][i] / milliseconds[theirs][i]);
        const BenchmarkReport::Result ratio = SummarizeMilliseconds(ratios);
        char line[200];
        std::snprintf(line, sizeof(line), "%s / %s, median of the repetitions' own ratios: %.2fx (cv %.1f%%).", ours,
                      theirs, ratio.nanoseconds / 1e6, ratio.cvPercent);
        report.AddNote(line);
    }
    // What load adds is never negative: the quickest run of each is the
    // closest to its own cost.
    const auto best = [&](const char* name) {
        return *std::min_element(milliseconds[name].begin(), milliseconds[name].end());
    };
    char quickest[200];
    std::snprintf(quickest, sizeof(quickest),
                  "Quickest run of each: player %.1f ms (%.1f ms on make run's data), peer %.1f ms: %.2fx (%.2fx).",
                  best("BM_PlayerFirstFrame"), best("BM_PlayerFirstFrameOnGameData"), best("BM_PeerFirstFrame"),
                  best("BM_PlayerFirstFrame") / best("BM_PeerFirstFrame"),
                  best("BM_PlayerFirstFrameOnGameData") / best("BM_PeerFirstFrame"));
    report.AddNote(quickest);

    // Where a warm run on make run's data spends its time: the two sides that
    // run side by side (the display: the driver's loading and eglInitialize;
    // the engine without graphics: scripting runtime, classes, the global
    // managers' preload), the main thread's wait for the display, and the
    // steps after it, medians of a few traced runs.
    const struct
    {
        const char* label;
        const char* from; // null: the start of the run
        const char* to;
    } spans[] = {
        {"engine without graphics", nullptr, "engine started without graphics"},
        {"display prepared", nullptr, "display prepared"},
        {"main thread's wait for the display", "engine started without graphics", "display joined"},
        {"rendering API and context", "display joined", "view hierarchy made"},
        {"graphics device", "engine graphics start", "graphics device made"},
        {"surfaces, built-in resources, error shader", "graphics device made", "built-in resources made"},
        {"global managers", "built-in resources made", "global managers loaded"},
        {"first level", "engine graphics started", "first level loaded"},
        {"first frames to the first present", "first level loaded", "first frame presented"},
        // The first frame runs unseen; the shown one waits for the title's
        // loads (the loading thread's reads and uploads) and compiles the
        // rasteriser's variants.
        {"the unseen frame", "first level loaded", "first frame stepped"},
        {"the shown frame", "first frame stepped", "first frame presented"},
        {"engine shutdown", "engine shutdown starts", "engine shut down"},
    };
    // Not a step of the trace: the wall time after the last mark, the fork,
    // exec and the loader before the program's start with the exit handlers
    // and the process's tear-down after main.
    const char* const kOutsideTrace = "fork to the trace's start and main's return to the exit";
    std::map<std::string, std::vector<double>> spanValues;
    const Row& traced = commands.at("BM_PlayerFirstFrameOnGameData");
    std::vector<std::string> tracedEnvironment = environment(traced);
    tracedEnvironment.push_back("KELTO_STARTUP_TRACE=1");
    for (int i = 0; i < kTracedRuns; ++i)
    {
        const std::string path = root + "/trace.txt";
        ProcessRun run;
        if (!RunPinned(traced.command, &run, tracedEnvironment, path))
            continue;
        const std::map<std::string, double> steps = TracedSteps(path);
        if (const auto ended = steps.find("application ended"); ended != steps.end())
            spanValues[kOutsideTrace].push_back(run.milliseconds - ended->second);
        for (const auto& span : spans)
        {
            const auto to = steps.find(span.to);
            const auto from = span.from ? steps.find(span.from) : steps.end();
            if (to != steps.end() && (!span.from || from != steps.end()))
                spanValues[span.label].push_back(to->second - (span.from ? from->second : 0.0));
        }
    }
    std::vector<const char*> labels;
    for (const auto& span : spans)
        labels.push_back(span.label);
    labels.push_back(kOutsideTrace);
    std::string breakdown;
    for (const char* label : labels)
    {
        std::vector<double>& values = spanValues[label];
        if (values.empty())
            continue;
        std::sort(values.begin(), values.end());
        char item[160];
        std::snprintf(item, sizeof(item), "%s%s %.1f ms", breakdown.empty() ? "" : "; ", label,
                      values[values.size() / 2]);
        breakdown += item;
    }
    report.AddNote("Steps of a warm run on make run's data (KELTO_STARTUP_TRACE, median of " +
                   std::to_string(kTracedRuns) + " runs): " + (breakdown.empty() ? "none traced" : breakdown) + ".");

    const std::set<std::string> playerObjects =
        LoadedObjects(commands.at("BM_PlayerFirstFrame").command, root + "/objects-player");
    const std::set<std::string> gameObjects =
        LoadedObjects(commands.at("BM_PlayerFirstFrameOnGameData").command, root + "/objects-game");
    const std::set<std::string> peerObjects = LoadedObjects(peer, root + "/objects-peer");
    std::set<std::string> playerOnly, stacks;
    for (const std::string& name : gameObjects)
    {
        if (!peerObjects.count(name))
            playerOnly.insert(name);
        for (const char* stack : {"libSDL2", "libcurl", "libX11.", "libwayland-cursor", "libpulse", "libgnutls",
                                  "libldap", "libkrb5", "libgssapi"})
            if (name.rfind(stack, 0) == 0)
                stacks.insert(name);
    }
    report.AddNote("Shared objects mapped in a one-frame run (the dynamic loader's own count, LD_DEBUG=files): "
                   "player " + std::to_string(playerObjects.size()) + " on the sample data, " +
                   std::to_string(gameObjects.size()) + " on make run's data; peer " +
                   std::to_string(peerObjects.size()) + ".");
    report.AddNote("The player's beyond the peer's (make run's data): " + Joined(playerOnly) + ".");
    report.AddNote("Of the window system and HTTP stacks (SDL2, X11, Wayland's cursor, PulseAudio, libcurl, GnuTLS, "
                   "LDAP, Kerberos) a headless run without web requests maps: " + Joined(stacks) + ".");
    const auto medians = [&](std::map<std::string, std::vector<long>>& values, long scale, const char* unit) {
        return "player " + std::to_string(MedianOf(values["BM_PlayerFirstFrame"]) / scale) + unit + " (" +
               std::to_string(MedianOf(values["BM_PlayerFirstFrameOnGameData"]) / scale) + unit +
               " on make run's data), peer " + std::to_string(MedianOf(values["BM_PeerFirstFrame"]) / scale) + unit;
    };
    report.AddNote("Peak memory (maximum resident set, median): " + medians(peak, 1, " KB") + ".");
    report.AddNote("Processor time (user + system of all threads, median): " + medians(processor, 1000, " ms") + ".");
    report.AddNote("Cold rows (an empty home and Mesa shader cache before each run), median: player " +
                   std::to_string(MedianOf(processor["BM_PlayerFirstFrameOnGameDataCold"]) / 1000) +
                   " ms of processor time on make run's data, peer " +
                   std::to_string(MedianOf(processor["BM_PeerFirstFrameCold"]) / 1000) + " ms.");
    char cpus[64];
    std::snprintf(cpus, sizeof(cpus), "%d", s_ProcessorCount);
    report.AddNote(std::string("A run: fork, exec, wait for the exit (start-up, one frame, shut-down), pinned to the "
                               "same ") + cpus + " processors; " + std::to_string(kRepetitions) +
                   " repetitions, each running every program once in a shuffled order.");
    const int status = report.Finish();
    std::system(("rm -rf '" + root + "'").c_str());
    return status;
}
