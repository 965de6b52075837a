#pragma once
// Native rendering plugins: callbacks that receive rendering events by number
// from scripts. The registry starts empty (this system registers none).
//
// Thread: main thread only.

// One registered plugin: the callback is what the registry calls; the two
// leading entries belong to the plugin and are not read here.
struct RenderPluginEntry
{
    void* reserved0 = nullptr;
    void* reserved1 = nullptr;
    void (*onRenderEvent)(int eventID) = nullptr;
};

// Appends an entry (null callbacks are refused).
void RegisterRenderPlugin(const RenderPluginEntry& entry);
// Empties the registry.
void ClearRenderPlugins();

// Per registered plugin: the graphics device finishes its pending
// render-target work, the callback gets eventID, and the device forgets its
// cached render state. Nothing without a graphics device.
void DispatchRenderPluginEvent(int eventID);

// Makes the graphics device's plugin-event service dispatch here (start-up),
// and removes it (clean-up).
void InstallRenderPluginEventService();
void UninstallRenderPluginEventService();
