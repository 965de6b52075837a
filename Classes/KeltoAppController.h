#pragma once
// KeltoAppController: the application's delegate. At launch it starts the
// engine without graphics, chooses the rendering API and creates the main
// display; on the first activation it schedules StartKelto (graphics, first
// level, game view, display link, focus); from then on activation,
// deactivation and termination become the engine's focus, pause and
// shutdown, and notifications and opened URLs are forwarded. It also paces
// frames (a display link, one pending frame at most) and receives the
// engine's graphics callbacks (KeltoAppController_Rendering.cpp).
//
// One instance is the shared application's delegate (KeltoGetAppController).
// The engine is reached only through Runtime/IPhone/EngineInterface.h.
//
// Threads: main thread only.

#include "Platform/ShellKit/Application.h"

#include <memory>
#include <vector>

class DisplayConnection;
class KeltoView;
class RenderPluginDelegate;
typedef struct KeltoFrameStats KeltoFrameStats;

namespace ShellKit
{
class Bundle;
class DisplayLink;
class View;
class ViewController;
class Window;
} // namespace ShellKit

// Notifications posted for plugins, with the controller as sender.
extern const char kKeltoDidReceiveLocalNotification[];
extern const char kKeltoDidReceiveRemoteNotification[];
extern const char kKeltoDidRegisterForRemoteNotificationsWithDeviceToken[];
extern const char kKeltoDidFailToRegisterForRemoteNotificationsWithError[];
extern const char kKeltoOnOpenURL[];

// One row of the rendering-API table: the API, whether the OS allows it
// (null: always) and the initialisation that must succeed.
struct RenderingApiCandidate
{
    int api;
    const bool* allowed;
    bool (*initialise)();
};

// The table tried at launch: Metal from OS 8.0, GL ES 3.0 from OS 7.0, GL ES
// 2.0 always.
std::vector<RenderingApiCandidate> DefaultRenderingApiCandidates();
// The first candidate that is allowed, that the engine supports
// (EngineIsRenderingAPISupported) and whose initialisation succeeds; 0 when
// none. A candidate is dropped at its first failing test.
int PickRenderingAPI(const std::vector<RenderingApiCandidate>& candidates);

// Display-link intervals (refreshes per frame, at least 1) for a target frame
// rate: at creation from the engine's clamped rate, and for a later change,
// where a rate of 0 or less means 60.
int DisplayLinkIntervalForFPS(int framesPerSecond);
int FrameIntervalForFramerateChange(int framesPerSecond);

class KeltoAppController : public ShellKit::ApplicationDelegate
{
public:
    KeltoAppController();
    ~KeltoAppController() override;

    // Lifecycle.
    bool DidFinishLaunching(ShellKit::Application& application, const ShellKit::PropertyValue& launchOptions) override;
    void DidBecomeActive(ShellKit::Application& application) override;
    void WillResignActive(ShellKit::Application& application) override;
    void DidEnterBackground(ShellKit::Application& application) override;
    void WillEnterForeground(ShellKit::Application& application) override;
    void DidReceiveMemoryWarning(ShellKit::Application& application) override;
    void WillTerminate(ShellKit::Application& application) override;
    void DidReceiveLocalNotification(ShellKit::Application& application, const ShellKit::PropertyValue& notification) override;
    void DidReceiveRemoteNotification(ShellKit::Application& application, const ShellKit::PropertyValue& payload) override;
    void DidRegisterForRemoteNotifications(ShellKit::Application& application, const std::string& deviceToken) override;
    void DidFailToRegisterForRemoteNotifications(ShellKit::Application& application, const std::string& error) override;
    // Posts kKeltoOnOpenURL with "url", "sourceApplication" (when not empty)
    // and "annotation" (when not None); answers true.
    bool OpenURL(ShellKit::Application& application, const std::string& url, const std::string& sourceApplication,
                 const ShellKit::PropertyValue& annotation) override;
    // All four interface orientations.
    unsigned SupportedInterfaceOrientationsForWindow(ShellKit::Application& application, ShellKit::Window* window) override;

    // Graphics start and first frame, once, after the first activation.
    void StartKelto(ShellKit::Application& application);
    // Hooks for a subclass: the last step of launch, and the moment to set
    // the render delegate (graphics ready, before the delegate is told).
    virtual void PreStartKelto() {}
    virtual void ShouldAttachRenderDelegate() {}

    // Rendering (KeltoAppController_Rendering.cpp).
    // Chooses the API once from the candidates (the default table unless
    // a test set others); no API passing is fatal (logged, exit status 1).
    void SelectRenderingAPI();
    void SetRenderingApiCandidates(std::vector<RenderingApiCandidate> candidates);
    // The chosen API; asserts that SelectRenderingAPI ran.
    int RenderingAPI() const;
    void CreateDisplayLink();
    void RepaintDisplayLink();
    void Repaint();
    void CallbackGfxInited();
    void CallbackPresent(const KeltoFrameStats* stats);
    void CallbackFramerateChange(int framesPerSecond);

    // The engine's pause.
    bool IsPaused() const;
    void SetPaused(bool paused);

    // View handling (KeltoAppController_ViewHandling.cpp).
    // The main view, made when the main display creates its view: the
    // main screen's scale and flexible width and height.
    std::shared_ptr<KeltoView> InitKeltoView();
    // A subclass may make another KeltoView.
    virtual std::shared_ptr<KeltoView> InitKeltoViewImpl();
    // Root view and controller, window key and visible, splash and loading
    // indicator. A subclass's CreateViewHierarchyImpl must set both roots.
    void CreateViewHierarchy();
    virtual void CreateViewHierarchyImpl();
    void ReleaseViewHierarchy();
    // The game view: splash gone, orientation taken over, surface built, one
    // frame rendered but not presented, then a presented one.
    void ShowGameUI();
    // Autorotating for request 5 (or before OS 8.0), else locked to the
    // request.
    std::shared_ptr<ShellKit::ViewController> CreateRootViewController();
    std::shared_ptr<ShellKit::ViewController> CreateAutorotatingKeltoViewController();
    // 1-4; anything else (or before OS 8.0) asserts and gives null.
    std::shared_ptr<ShellKit::ViewController> CreateKeltoViewControllerForOrientation(int orientation);
    void OrientKelto(int orientation);
    void UpdateOrientationFromController(ShellKit::ViewController* controller);
    void TransitionToViewController(std::shared_ptr<ShellKit::ViewController> controller);
    // Applies the orientation scripts asked for (start of every repaint).
    void CheckOrientationRequest();
    void OnForcedOrientation(int orientation);

    ShellKit::Window* GetWindow() const { return m_Window; }
    // The window stays the main display's; setting it has no effect.
    void SetWindow(ShellKit::Window*) {}
    KeltoView* GetKeltoView() const { return m_KeltoView.get(); }
    ShellKit::View* GetRootView() const { return m_RootView.get(); }
    ShellKit::ViewController* GetRootViewController() const { return m_RootController.get(); }
    DisplayConnection* GetMainDisplay() const { return m_MainDisplay; }
    ShellKit::DisplayLink* GetDisplayLink() const { return m_DisplayLink.get(); }
    RenderPluginDelegate* GetRenderDelegate() const { return m_RenderDelegate.get(); }
    void SetRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate) { m_RenderDelegate = std::move(delegate); }

protected:
    std::shared_ptr<KeltoView> m_KeltoView;
    std::shared_ptr<ShellKit::View> m_RootView;
    std::shared_ptr<ShellKit::ViewController> m_RootController;

private:
    std::unique_ptr<ShellKit::DisplayLink> m_DisplayLink;
    ShellKit::Window* m_Window = nullptr;
    DisplayConnection* m_MainDisplay = nullptr;
    std::shared_ptr<RenderPluginDelegate> m_RenderDelegate;
    std::vector<RenderingApiCandidate> m_Candidates;
};

// The shared application's delegate; null when there is no application or
// its delegate is another class.
KeltoAppController* KeltoGetAppController();
// The main view as the engine sees it (declared in the engine interface):
// KeltoGetAppController()->GetKeltoView() for the shell's own type.
ShellKit::View* KeltoGetKeltoView();
ShellKit::View* KeltoGetRootView();
ShellKit::ViewController* KeltoGetRootViewController();
// The orientation the main view shows: 1-4, 0 before any was applied.
int KeltoCurrentOrientation();
// The Metal framework bundle and device chosen at launch; null unless the
// API is Metal.
ShellKit::Bundle* KeltoMetalBundle();
void* KeltoMetalDevice();
// Null-terminated lists: four font folders, six fallback font names.
const char* const* KeltoSystemFontDirectories();
const char* const* KeltoSystemFallbackFonts();

// The frame step: input, the display's frame start, one loop step (the last
// frame variant skips the pause and quit checks), the frame end.
void KeltoFrameStep(bool lastFrame);
void KeltoRepaint();
void KeltoRepaintLastFrame();

// Opens the GL ES display (loads the driver) on a thread of its own, so the
// engine starts meanwhile; launching joins it before the rendering API is
// chosen, and so does the process's exit. Calls after the first do nothing.
// Call it after the shell's environment is set (KeltoShellInit).
void KeltoStartDisplayPreparation();

// Called after every frame step (the Linux player counts frames with it);
// null: none.
using FrameStepObserver = void (*)();
void SetFrameStepObserver(FrameStepObserver observer);

// Tests: forget the chosen API, the main context and the Metal objects.
void ResetRenderingSelection();
