/*
 * Connects the application's notifications to virtual handlers and passes render events on to a
 * list of plugins. Registration walks a table pairing notification names with handlers, adding one
 * observer per row; the listener's destructor removes them. A render plugin is registered by the
 * base MainDisplayInited, so an override relies on calling it to hear the lifecycle.
 */
#include "Classes/RenderPluginDelegate.h"

#include "Classes/KeltoAppController.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/NotificationCenter.h"

namespace
{
struct LifeCycleRow
{
    const char* name;
    void (LifeCycleListener::*handler)(const ShellKit::Notification&);
};

// Calls through these pointers are still virtual, so a subclass's override runs although the table
// names the base methods.
const LifeCycleRow kLifeCycleRows[] = {
    {ShellKit::kApplicationDidFinishLaunchingNotification, &LifeCycleListener::DidFinishLaunching},
    {ShellKit::kApplicationDidBecomeActiveNotification, &LifeCycleListener::DidBecomeActive},
    {ShellKit::kApplicationWillResignActiveNotification, &LifeCycleListener::WillResignActive},
    {ShellKit::kApplicationDidEnterBackgroundNotification, &LifeCycleListener::DidEnterBackground},
    {ShellKit::kApplicationWillEnterForegroundNotification, &LifeCycleListener::WillEnterForeground},
    {ShellKit::kApplicationWillTerminateNotification, &LifeCycleListener::WillTerminate},
};
} // namespace

// The observers capture the raw listener pointer, so they must be gone before its memory is.
LifeCycleListener::~LifeCycleListener() { ShellKit::NotificationCenter::Default().RemoveObserver(this); }

void RegisterLifeCycleListener(LifeCycleListener* listener)
{
    if (!listener)
        return;
    ShellKit::NotificationCenter& center = ShellKit::NotificationCenter::Default();
    for (const LifeCycleRow& row : kLifeCycleRows)
    {
        // Dropping an earlier observer for this name first makes a second registration replace it
        // instead of doubling the calls.
        center.RemoveObserver(listener, row.name);
        const auto handler = row.handler;
        center.AddObserver(listener, row.name, nullptr,
                           [listener, handler](const ShellKit::Notification& note) { (listener->*handler)(note); });
    }
}

void RenderPluginDelegate::MainDisplayInited(KeltoDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    RegisterLifeCycleListener(this);
}

void RenderPluginArrayDelegate::MainDisplayInited(KeltoDisplaySurfaceBase* surface)
{
    // Registers the array itself. Members that reach the base version in the next step register
    // themselves, so lifecycle notifications come to them directly and not through the array.
    RenderPluginDelegate::MainDisplayInited(surface);
    CallOnArray(&RenderPluginDelegate::MainDisplayInited, surface);
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    // The members share one params pointer, so a later one sees what earlier ones changed.
    CallOnArray(&RenderPluginDelegate::OnBeforeMainDisplaySurfaceRecreate, params);
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    CallOnArray(&RenderPluginDelegate::OnAfterMainDisplaySurfaceRecreate);
}

void RenderPluginArrayDelegate::OnOrientationChange(int orientation)
{
    CallOnArray(&RenderPluginDelegate::OnOrientationChange, orientation);
}

void RenderPluginArrayDelegate::OnFrameResolved() { CallOnArray(&RenderPluginDelegate::OnFrameResolved); }

void RenderPluginArrayDelegate::OnDidBecomeActive() { CallOnArray(&RenderPluginDelegate::OnDidBecomeActive); }

void RenderPluginArrayDelegate::OnWillResignActive() { CallOnArray(&RenderPluginDelegate::OnWillResignActive); }

void RenderPluginArrayDelegate::OnDidReceiveMemoryWarning()
{
    CallOnArray(&RenderPluginDelegate::OnDidReceiveMemoryWarning);
}

void RenderPluginArrayDelegate::OnWillTerminate() { CallOnArray(&RenderPluginDelegate::OnWillTerminate); }

RenderPluginDelegate* KeltoRenderDelegate()
{
    KeltoAppController* controller = KeltoGetAppController();
    return controller ? controller->GetRenderDelegate() : nullptr;
}
