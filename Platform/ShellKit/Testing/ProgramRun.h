#pragma once
// Frame tests run the data builder and the player as programs: a command
// line through the shell with its output (standard output and error) caught.

#include <string>

namespace ShellKit
{
// Runs command through /bin/sh; its wait status (-1 when it could not start).
int RunProgram(const std::string& command, std::string& output);
// text as one shell word.
std::string ShellQuote(const std::string& text);
// CI=true: a frame test that cannot render fails instead of skipping.
bool IsCiRun();
} // namespace ShellKit
