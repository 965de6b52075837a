#pragma once
// The engine's one graphics device: the device that the graphics start-up
// created for the chosen rendering interface (a back end installs it), or
// none. The frame loop, the renderers and the shell reach it here; with no
// device they skip their device work (a headless player runs without one).
//
// Set on the main thread while nothing draws (start-up, shutdown, a test's
// set-up); read from the thread that drives the device afterwards.

class GfxDevice;

// The installed device; null when there is none.
GfxDevice* GetGfxDevice();
bool IsGfxDeviceCreated();
// Installs a device (borrowed: it must outlive its installation); null
// uninstalls.
void SetGfxDevice(GfxDevice* device);
