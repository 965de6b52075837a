#pragma once
// Frame tests run the data builder and the player as programs: a command
// line through the shell with its output (standard output and error) caught.

#include <string>
#include <vector>

namespace ShellKit
{
// Runs command through /bin/sh; its wait status (-1 when it could not start).
int RunProgram(const std::string& command, std::string& output);
// text as one shell word.
std::string ShellQuote(const std::string& text);
// CI=true: a frame test that cannot render fails instead of skipping.
bool IsCiRun();

// The data builder program writes dataFolder from the JSON descriptions;
// false with the builder's output in log when it fails.
bool BuildDataFolder(const std::string& builder, const std::string& dataFolder,
                     const std::vector<std::string>& descriptions, std::string& log);
// The player program runs headless for frames frames on dataFolder (home
// folder home) with the extra arguments, capturing into captureFolder. The
// last frame's PNG path, or "" with the reason in log when none was written.
std::string RenderLastFrame(const std::string& player, const std::string& dataFolder, const std::string& home,
                            const std::string& captureFolder, int frames, const std::string& extra, std::string& log);
} // namespace ShellKit
