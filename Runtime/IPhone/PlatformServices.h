#pragma once
// The platform layer's part of the neighbour tables: the screen manager's
// entries of PlayerServices (created and destroyed by the engine start and
// clean-up, screen size, cursor, pending resolution), the shell events, the
// frame-rate notification, the preferences write, and the present,
// API-choice and physical-memory entries of GfxDeviceServices. Installed by EngineInitNoGraphics.
//
// Thread: main thread, while no frame runs.

struct KeltoFrameStats;
class GfxDevice;

// Fills the platform's entries of both tables, keeping the others, and
// the scripts' display hooks.
void InstallPlatformServices();

// The frame's timing counters and the device's statistics as the shell's
// present hook receives them.
void FillFrameStats(const GfxDevice& device, KeltoFrameStats& stats);
