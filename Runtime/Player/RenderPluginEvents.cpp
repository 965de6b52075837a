/*
 * Keeps a list of plugin callbacks and calls each with an event number, in registration order,
 * between the device's begin and end calls. Installing puts the dispatcher into the device's
 * service table, which is how events reach the list.
 */
#include "Runtime/Player/RenderPluginEvents.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

#include <vector>

namespace
{
std::vector<RenderPluginEntry> s_Plugins;
} // namespace

void RegisterRenderPlugin(const RenderPluginEntry& entry)
{
    if (entry.onRenderEvent)
        s_Plugins.push_back(entry);
}

void ClearRenderPlugins() { s_Plugins.clear(); }

void DispatchRenderPluginEvent(int eventID)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return;
    // By index: a callback may register another plugin.
    for (size_t i = 0; i < s_Plugins.size(); ++i)
    {
        device->BeginPluginEvent();
        s_Plugins[i].onRenderEvent(eventID);
        device->EndPluginEvent();
    }
}

void InstallRenderPluginEventService()
{
    // The table is copied, changed and set back whole, so its other services keep their values.
    GfxDeviceServices services = GetGfxDeviceServices();
    services.sendPluginRenderEvent = &DispatchRenderPluginEvent;
    SetGfxDeviceServices(services);
}

void UninstallRenderPluginEventService()
{
    GfxDeviceServices services = GetGfxDeviceServices();
    // Another dispatcher installed since then is left in place.
    if (services.sendPluginRenderEvent == &DispatchRenderPluginEvent)
    {
        services.sendPluginRenderEvent = nullptr;
        SetGfxDeviceServices(services);
    }
}
