#pragma once
// The device generation code of a hardware model string and the screen
// density that follows from it: the platform's table of known models, shared
// by the shell's device information and the engine's device services.
//
// Threads: any (pure functions).

#include <string>

namespace ShellKit
{
constexpr int kUnknownIPhoneGeneration = 10001;
constexpr int kUnknownIPadGeneration = 10002;
constexpr int kUnknownIPodGeneration = 10003;

// The first matching rule of the model table wins ("iPad3,4" gives 16); a
// model of no rule gives the unknown code of its family (iPhone, iPad, iPod),
// else 0.
int DeviceGenerationFromModel(const std::string& model);
// Dots per inch of a generation code; -1 when the code has no known screen.
float ScreenDPIFromGeneration(int generation);
} // namespace ShellKit
