#pragma once
// The shell's answers about the device: identifier, system name and version,
// model, generation code, screen density and the start-up rendering size.
// Every answer is computed on first use and kept for the process; the texts
// stay valid for the process.
//
// Threads: main thread only.

#include <cstdint>

// ShellKit::DeviceUniqueIdentifier: the vendor identifier on systems of 7.0
// and later, before a random identifier per install. Null when none could be
// made.
const char* KeltoDeviceUniqueIdentifier();
const char* KeltoVendorIdentifier();
const char* KeltoSystemName();
const char* KeltoSystemVersion();
// The hardware model string ("iPad3,4").
const char* KeltoDeviceModel();
// The generation code of the model; 0 (unknown) is computed again next time.
int KeltoDeviceGeneration();
// KeltoScreenDPI (declared with the engine's interface): the density of the
// generation, -1 when unknown.

// The start-up rendering size for a target-resolution setting, generation and
// main-screen size in pixels.
void RequestedResolutionFor(int setting, int generation, unsigned screenWidth, unsigned screenHeight,
                            unsigned* width, unsigned* height);
// The same for the engine's setting, this device and the main screen.
void KeltoRequestedResolution(unsigned* width, unsigned* height);

// Tests: forget every cached answer.
void ResetDeviceInfo();
