/*
 * Builds shell command lines from quoted words, runs them and hands back their output.
 * BuildDataFolder and RenderLastFrame both go through ShellQuote and then RunProgram; the first
 * judges success by the wait status, the second by whether the expected PNG can be opened.
 */
#include "Platform/ShellKit/Testing/ProgramRun.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ShellKit
{
int RunProgram(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 4096> buffer;
    size_t read;
    // Reading goes on to end of file before pclose waits, since a child blocked on a full pipe
    // would never exit.
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), read);
    return pclose(pipe);
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    // A single quote can't stand inside single quotes, so it closes the word, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool IsCiRun()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

bool BuildDataFolder(const std::string& builder, const std::string& dataFolder,
                     const std::vector<std::string>& descriptions, std::string& log)
{
    std::string command = ShellQuote(builder) + " --out " + ShellQuote(dataFolder);
    for (const std::string& description : descriptions)
        command += " " + ShellQuote(description);
    return RunProgram(command, log) == 0;
}

std::string RenderLastFrame(const std::string& player, const std::string& dataFolder, const std::string& home,
                            const std::string& captureFolder, int frames, const std::string& extra, std::string& log)
{
    // extra goes in unquoted so that it can hold several arguments; the caller quotes them where
    // needed.
    const std::string command = ShellQuote(player) + " --headless --frames " + std::to_string(frames) + " --data " +
                                ShellQuote(dataFolder) + " --home " + ShellQuote(home) + " --capture " +
                                ShellQuote(captureFolder) + " " + extra;
    std::string output;
    const int status = RunProgram(command, output);
    char name[32];
    // Frames count from zero: a run of 10 ends with /frame_000009.png.
    std::snprintf(name, sizeof(name), "/frame_%06d.png", frames - 1);
    const std::string last = captureFolder + name;
    if (FILE* file = std::fopen(last.c_str(), "rb"))
    {
        std::fclose(file);
        return last;
    }
    log = "no frame written (exit " + std::to_string(status) + "):\n" + output;
    return "";
}
} // namespace ShellKit
