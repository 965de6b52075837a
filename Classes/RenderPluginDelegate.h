#pragma once
// Render plugins: native code that follows the main display's surface and
// the application's lifecycle. The application controller holds at most one
// RenderPluginDelegate (a subclass of the controller sets it in
// ShouldAttachRenderDelegate); with none, every call below reaches nothing.
// RenderPluginArrayDelegate fans each call out to a list of plugins, in
// order.
//
// Every method but MainDisplayInited is optional: the base does nothing, so
// a plugin overrides exactly the calls it wants.
//
// Threads: main thread only.

#include <memory>
#include <vector>

struct KeltoDisplaySurfaceBase;
struct RenderingSurfaceParams;

namespace ShellKit
{
struct Notification;
}

// The application's lifecycle notifications, once registered with
// RegisterLifeCycleListener. A listener stops hearing them when destroyed.
class LifeCycleListener
{
public:
    virtual ~LifeCycleListener();
    virtual void DidFinishLaunching(const ShellKit::Notification&) {}
    virtual void DidBecomeActive(const ShellKit::Notification&) {}
    virtual void WillResignActive(const ShellKit::Notification&) {}
    virtual void DidEnterBackground(const ShellKit::Notification&) {}
    virtual void WillEnterForeground(const ShellKit::Notification&) {}
    virtual void WillTerminate(const ShellKit::Notification&) {}
};

// Registers the listener's six handlers on the default notification center,
// from any sender. Registering twice hears each notification once.
void RegisterLifeCycleListener(LifeCycleListener* listener);

class RenderPluginDelegate : public LifeCycleListener
{
public:
    // The main display's surface record exists (graphics are ready). The base
    // keeps it in mainDisplaySurface and registers for the lifecycle.
    virtual void MainDisplayInited(KeltoDisplaySurfaceBase* surface);
    // The main surface is about to be rebuilt with params, which the plugin
    // may change.
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    // The content orientation is changing (ScreenOrientation 1-4).
    virtual void OnOrientationChange(int) {}
    // A display's frame is resolved into its system buffer and about to be
    // presented.
    virtual void OnFrameResolved() {}
    // Forwarded by RenderPluginArrayDelegate; the shell never sends them.
    virtual void OnDidBecomeActive() {}
    virtual void OnWillResignActive() {}
    virtual void OnDidReceiveMemoryWarning() {}
    virtual void OnWillTerminate() {}

    KeltoDisplaySurfaceBase* mainDisplaySurface = nullptr; // not owned
};

class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    // The members, called in order. The element type makes every member a
    // render plugin; a null entry is skipped.
    std::vector<std::shared_ptr<RenderPluginDelegate>> delegateArray;

    void MainDisplayInited(KeltoDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnOrientationChange(int orientation) override;
    void OnFrameResolved() override;
    void OnDidBecomeActive() override;
    void OnWillResignActive() override;
    void OnDidReceiveMemoryWarning() override;
    void OnWillTerminate() override;

    template <class... Parameters, class... Arguments>
    void CallOnArray(void (RenderPluginDelegate::*method)(Parameters...), Arguments... arguments)
    {
        // A copy: a member may change the list from inside the call.
        const std::vector<std::shared_ptr<RenderPluginDelegate>> members = delegateArray;
        for (const std::shared_ptr<RenderPluginDelegate>& member : members)
            if (member)
                ((*member).*method)(arguments...);
    }
};

// The application controller's render delegate; null when there is none.
RenderPluginDelegate* KeltoRenderDelegate();

// Sends method (with its argument) to the controller's render delegate, when
// there is one.
template <class... Parameters, class... Arguments>
void CallRenderPluginMethod(void (RenderPluginDelegate::*method)(Parameters...), Arguments... arguments)
{
    if (RenderPluginDelegate* delegate = KeltoRenderDelegate())
        (delegate->*method)(arguments...);
}
