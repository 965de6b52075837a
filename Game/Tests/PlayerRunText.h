#pragma once
// Text helpers of the tests that run the test player and the data builder as
// programs: shell quoting, the descriptions list a build passes joined, and
// the data build and headless run both kinds of run test make.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace GameRunTest
{
inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Every piece between separators, empty ones kept.
inline std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    for (size_t start = 0, end; start <= text.size(); start = end + 1)
    {
        end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
    }
    return parts;
}
// Builds the game's content (descriptions joined by "|") and scene into
// folder/Data, logging to folder/build.log; false when the builder failed.
inline bool BuildData(const std::filesystem::path& folder, const std::string& builder, const std::string& content,
                      const std::string& scene)
{
    std::string command = Quote(builder) + " --out " + Quote((folder / "Data").string());
    for (const std::string& description : Split(content, '|'))
        command += " " + Quote(description);
    command += " " + Quote(scene);
    return std::system((command + " > " + Quote((folder / "build.log").string()) + " 2>&1").c_str()) == 0;
}

// Runs the player headless on folder/Data with that home for frames frames,
// its output into log; the exit status, and the output in output.
inline int RunHeadless(const std::filesystem::path& folder, const std::string& player, const std::filesystem::path& home,
                       int frames, const std::filesystem::path& log, std::string& output)
{
    const std::string command = Quote(player) + " --headless --frames " + std::to_string(frames) +
                                " --screen 160x240@1 --data " + Quote((folder / "Data").string()) + " --home " +
                                Quote(home.string()) + " > " + Quote(log.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log, std::ios::binary);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return status;
}
} // namespace GameRunTest
