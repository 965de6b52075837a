/*
 * Turns application events into engine calls, from launch to shutdown. Launch opens the GL ES
 * display on a second thread while the engine starts without graphics, and joins the two before a
 * rendering API is chosen, since that choice may need the display. The first activation queues
 * StartKelto on the run loop; later ones resume and refocus the engine. The flags gameViewShown,
 * engineStartScheduled and applicationInactive decide which of these an event leads to. The free
 * functions at the end reach the controller through the shared application and answer null or 0
 * when it isn't there.
 */
#include "Classes/KeltoAppController.h"

#include "Classes/KeyboardDelegate.h"
#include "Classes/MotionSensors.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/DisplayConnection.h"
#include "Classes/DisplayManager.h"
#include "Classes/KeltoView.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellConsole.h"
#include "Classes/ShellState.h"
#include "Classes/SplashScreen.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/ShellKit/Bundle.h"
#include "Platform/ShellKit/DisplayLink.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/ViewController.h"
#include "Platform/ShellKit/Window.h"

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Utilities/StartupTrace.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

// A const at namespace scope is private to its source file by default; the extern declarations in
// the header are what make these names visible to plugins.
const char kKeltoDidReceiveLocalNotification[] = "kKeltoDidReceiveLocalNotification";
const char kKeltoDidReceiveRemoteNotification[] = "kKeltoDidReceiveRemoteNotification";
const char kKeltoDidRegisterForRemoteNotificationsWithDeviceToken[] =
    "kKeltoDidRegisterForRemoteNotificationsWithDeviceToken";
const char kKeltoDidFailToRegisterForRemoteNotificationsWithError[] =
    "kKeltoDidFailToRegisterForRemoteNotificationsWithError";
const char kKeltoOnOpenURL[] = "kKeltoOnOpenURL";

namespace
{
// One bit for each interface orientation from 1 to 4, as 1 << orientation, which adds up to 30.
const unsigned kAllInterfaceOrientations = 2 + 4 + 8 + 16;

// Hands over the address of the caller's value under an opaque type. No copy is made here, so the
// value must stay alive during the engine call.
KeltoNotification ToEngine(const ShellKit::PropertyValue& value)
{
    return reinterpret_cast<KeltoNotification>(const_cast<ShellKit::PropertyValue*>(&value));
}

void Post(const char* name, const KeltoAppController* sender, ShellKit::PropertyValue userInfo)
{
    ShellKit::NotificationCenter::Default().Post(name, sender, std::move(userInfo));
}

// Destroying a std::thread that is still joinable ends the process through std::terminate, so
// FinishDisplayPreparation has to join it before static objects are torn down.
std::thread s_DisplayPreparation;
// Stays true once set, even if the thread couldn't be created, so the preparation isn't tried a
// second time.
bool s_DisplayPreparationStarted = false;

// The display's preparation and the engine's start without graphics run side
// by side and share nothing; KELTO_STARTUP_ORDER (tests only) makes one end
// first: "display-first" or "engine-first".
enum class StartupOrder
{
    Free,
    DisplayFirst,
    EngineFirst
};

StartupOrder GetStartupOrder()
{
    // Read once and then kept, as both the main thread and the preparation thread ask; C++ makes
    // the initialisation of a local static safe between threads. An unset or unknown value gives
    // Free.
    static const StartupOrder s_Order = [] {
        const char* order = std::getenv("KELTO_STARTUP_ORDER");
        if (order && std::strcmp(order, "display-first") == 0)
            return StartupOrder::DisplayFirst;
        if (order && std::strcmp(order, "engine-first") == 0)
            return StartupOrder::EngineFirst;
        return StartupOrder::Free;
    }();
    return s_Order;
}

// Signalled when the engine's start has ended, or the process is ending: a
// held display preparation may go on (it waits once; a second signal is
// never waited for).
Semaphore s_EngineStartEnded;

void FinishDisplayPreparation()
{
    // The signal must come before the join: under engine-first the thread is waiting for it, and
    // joining first would block both sides for good. The joinable test lets launch and the exit
    // handler both call this.
    s_EngineStartEnded.Signal();
    if (s_DisplayPreparation.joinable())
        s_DisplayPreparation.join();
}

void PrepareDisplay()
{
    // Runs on the preparation thread. Under engine-first it holds here until
    // FinishDisplayPreparation signals, which at launch happens after EngineInitNoGraphics has
    // returned.
    if (GetStartupOrder() == StartupOrder::EngineFirst)
        s_EngineStartEnded.WaitForSignal();
    StartupTraceMark("display preparation starts");
    PrepareGlesDisplay();
    StartupTraceMark("display prepared");
}
} // namespace

KeltoAppController::KeltoAppController() : m_Candidates(DefaultRenderingApiCandidates()) {}

KeltoAppController::~KeltoAppController()
{
    // The display link is stopped first, so that it can't ask for a frame while the views are
    // being released.
    if (m_DisplayLink)
        m_DisplayLink->Invalidate();
    KeltoStopMotionUpdates();
    ReleaseViewHierarchy();
}

bool KeltoAppController::DidFinishLaunching(ShellKit::Application& application,
                                            const ShellKit::PropertyValue& launchOptions)
{
    KeltoPrintLine("-> applicationDidFinishLaunching()\n");
    // Launch notifications are queued before EngineInitNoGraphics, so the queue has to accept them
    // that early. Unlike later ones, they aren't posted to plugins.
    if (const ShellKit::PropertyValue* local = launchOptions.Find(ShellKit::kLaunchOptionsLocalNotificationKey))
        EngineQueueLocalNotification(ToEngine(*local));
    if (const ShellKit::PropertyValue* remote = launchOptions.Find(ShellKit::kLaunchOptionsRemoteNotificationKey))
        EngineQueueRemoteNotification(ToEngine(*remote));
    if (!application.IsGeneratingDeviceOrientationNotifications())
        application.BeginGeneratingDeviceOrientationNotifications();

    // Does nothing if the preparation was already started before launch.
    KeltoStartDisplayPreparation();
    // Joining here, ahead of the engine's start, is what makes display-first strictly sequential.
    // The later call then finds nothing to join.
    if (GetStartupOrder() == StartupOrder::DisplayFirst)
        FinishDisplayPreparation();
    EngineInitNoGraphics(ShellKit::Bundle::Main().GetPath().c_str());
    StartupTraceMark("engine started without graphics");
    // SelectRenderingAPI may open a GL ES context, so the thread that opens the display must be
    // finished by now.
    FinishDisplayPreparation();
    StartupTraceMark("display joined");
    SelectRenderingAPI();
    // The view class has to know the API before the main display creates its view below.
    KeltoRenderingView::InitializeForAPI(RenderingAPI());

    DisplayManager::Initialize();
    m_MainDisplay = DisplayManager::Instance()->GetMainDisplay()->CreateView(true, false);
    m_Window = m_MainDisplay->GetWindow();

    KeyboardDelegate::Initialize();
    CreateViewHierarchy();
    PreStartKelto();
    StartupTraceMark("view hierarchy made");
    return true;
}

void KeltoAppController::DidBecomeActive(ShellKit::Application& application)
{
    KeltoPrintLine("-> applicationDidBecomeActive()\n");
    if (gameViewShown)
    {
        // Pause is lifted only if WillResignActive came before; an activation without it just sets
        // the focus again.
        if (applicationInactive)
            EngineSetPaused(false);
        EngineSetFocus(true);
    }
    else if (!engineStartScheduled)
    {
        // Set before queueing, so a second activation that arrives before StartKelto runs doesn't
        // queue another start. The queued call holds this and application by reference, so both
        // must outlive it.
        engineStartScheduled = true;
        // After the activation has returned.
        ShellKit::RunLoop::Main().Perform([this, &application] { StartKelto(application); });
    }
    // Cleared last, because the pause test above still needs the old value.
    applicationInactive = false;
}

void KeltoAppController::WillResignActive(ShellKit::Application&)
{
    KeltoPrintLine("-> applicationWillResignActive()\n");
    if (gameViewShown)
    {
        EngineSetFocus(false);
        EngineSetPaused(true);
        StopFullScreenMovie();
        // This frame variant skips the pause check, so it still draws although the engine was
        // paused just above.
        KeltoRepaintLastFrame();
    }
    // Recorded even when the game view isn't shown yet. If the view appears before the next
    // activation, that activation lifts the pause.
    applicationInactive = true;
}

void KeltoAppController::DidEnterBackground(ShellKit::Application&)
{
    KeltoPrintLine("-> applicationDidEnterBackground()\n");
}

void KeltoAppController::WillEnterForeground(ShellKit::Application&)
{
    KeltoPrintLine("-> applicationWillEnterForeground()\n");
    // There may be no view yet, and then there is no surface to recreate.
    if (m_KeltoView)
        m_KeltoView->RecreateGLESSurfaceIfNeeded();
}

void KeltoAppController::DidReceiveMemoryWarning(ShellKit::Application&)
{
    KeltoPrintLine("WARNING -> applicationDidReceiveMemoryWarning()\n");
}

void KeltoAppController::WillTerminate(ShellKit::Application&)
{
    KeltoPrintLine("-> applicationWillTerminate()\n");
    StartupTraceMark("engine shutdown starts");
    EngineShutdown();
    StartupTraceMark("engine shut down");
}

void KeltoAppController::DidReceiveLocalNotification(ShellKit::Application&, const ShellKit::PropertyValue& notification)
{
    // Plugins observing the notification centre are told first, then the engine gets the same
    // value.
    Post(kKeltoDidReceiveLocalNotification, this, notification);
    EngineQueueLocalNotification(ToEngine(notification));
}

void KeltoAppController::DidReceiveRemoteNotification(ShellKit::Application&, const ShellKit::PropertyValue& payload)
{
    Post(kKeltoDidReceiveRemoteNotification, this, payload);
    EngineQueueRemoteNotification(ToEngine(payload));
}

void KeltoAppController::DidRegisterForRemoteNotifications(ShellKit::Application&, const std::string& deviceToken)
{
    Post(kKeltoDidRegisterForRemoteNotificationsWithDeviceToken, this, ShellKit::PropertyValue::MakeData(deviceToken));
    // The token is raw bytes that may contain zeros, so its length goes along; the error text
    // below is passed as a C string instead.
    EngineSetDeviceToken(deviceToken.data(), unsigned(deviceToken.size()));
}

void KeltoAppController::DidFailToRegisterForRemoteNotifications(ShellKit::Application&, const std::string& error)
{
    Post(kKeltoDidFailToRegisterForRemoteNotificationsWithError, this, ShellKit::PropertyValue(error));
    EngineSetRemoteNotificationError(error.c_str());
}

// The URL goes to observers of the notification only, not to the engine, and the answer is true
// even if nobody observes it.
bool KeltoAppController::OpenURL(ShellKit::Application&, const std::string& url, const std::string& sourceApplication,
                                 const ShellKit::PropertyValue& annotation)
{
    ShellKit::PropertyValue info = ShellKit::PropertyValue::MakeDictionary();
    info.Set("url", ShellKit::PropertyValue(url));
    if (!sourceApplication.empty())
        info.Set("sourceApplication", ShellKit::PropertyValue(sourceApplication));
    if (!annotation.IsNone())
        info.Set("annotation", annotation);
    Post(kKeltoOnOpenURL, this, std::move(info));
    return true;
}

unsigned KeltoAppController::SupportedInterfaceOrientationsForWindow(ShellKit::Application&, ShellKit::Window*)
{
    return kAllInterfaceOrientations;
}

void KeltoAppController::StartKelto(ShellKit::Application& application)
{
    // A stop that came before the deferred start has shut the engine down:
    // starting its graphics now would read the data as if it were broken.
    if (application.IsTerminated())
        return;
    KELTO_SHELL_ASSERT(!gameViewShown, "[KeltoAppController startKelto:] called after Kelto has been initialized");
    if (gameViewShown)
        return;
    // The settings are loaded: the screen turns to the game's orientation
    // before the graphics start, so the first surface is made at its final
    // size instead of once more after the turn.
    UpdateOrientationFromController(SplashScreenController::Instance());
    StartupTraceMark("engine graphics start");
    EngineInitGraphics();
    StartupTraceMark("engine graphics started");
    // Comes after EngineInitGraphics and before the first level, so the level starts with the
    // display list already filled in.
    DisplayManager::Instance()->UpdateDisplayListInKelto();
    UpdateOrientationFromController(SplashScreenController::Instance());
    EngineStartFirstLevel();
    StartupTraceMark("first level loaded");
    ShowGameUI();
    // Frames start being paced only once the first level is loaded and the game view is up.
    CreateDisplayLink();
    // The activation that queued this start took the branch without EngineSetFocus, so the focus
    // is given here.
    EngineSetFocus(true);
}

void KeltoStartDisplayPreparation()
{
    // A start-up failure exits from inside the engine: the handler keeps the
    // driver's thread from running into the process's tear-down.
    static const bool s_JoinedAtExit = std::atexit(&FinishDisplayPreparation) == 0;
    // Without a registered exit handler no thread is started, as nothing would join it on an early
    // exit. The handler is registered after s_DisplayPreparation was constructed, so it runs
    // before that object's destructor.
    if (!s_JoinedAtExit || s_DisplayPreparationStarted)
        return;
    s_DisplayPreparationStarted = true;
    try
    {
        // If this throws, s_DisplayPreparation stays unjoinable and FinishDisplayPreparation
        // merely signals.
        s_DisplayPreparation = std::thread(&PrepareDisplay);
    }
    catch (const std::system_error&)
    {
        // No thread: the first context opens the display itself.
    }
}

KeltoAppController* KeltoGetAppController()
{
    ShellKit::Application* application = ShellKit::Application::Shared();
    // The cast gives null when the delegate is of another class, and the getters below pass that
    // null on.
    return application ? dynamic_cast<KeltoAppController*>(&application->GetDelegate()) : nullptr;
}

ShellKit::View* KeltoGetKeltoView()
{
    KeltoAppController* controller = KeltoGetAppController();
    return controller ? controller->GetKeltoView() : nullptr;
}

ShellKit::View* KeltoGetRootView()
{
    KeltoAppController* controller = KeltoGetAppController();
    return controller ? controller->GetRootView() : nullptr;
}

ShellKit::ViewController* KeltoGetRootViewController()
{
    KeltoAppController* controller = KeltoGetAppController();
    return controller ? controller->GetRootViewController() : nullptr;
}

int KeltoCurrentOrientation()
{
    ShellKit::ViewController* root = KeltoGetRootViewController();
    // The order of the tests matters: GetView is reached only for a loaded view. A view that isn't
    // in a window gives 0, the same answer as having no controller.
    return root && root->IsViewLoaded() && root->GetView()->GetWindow() ? root->GetInterfaceOrientation() : 0;
}

const char* const* KeltoSystemFontDirectories()
{
    // Static storage keeps the list valid for the whole run, so callers don't free it; they read
    // on until the null entry.
    static const char* const kDirectories[] = {"/System/Library/Fonts/Cache", "/System/Library/Fonts/AppFonts",
                                               "/System/Library/Fonts/Core", "/System/Library/Fonts/Extra", nullptr};
    return kDirectories;
}

const char* const* KeltoSystemFallbackFonts()
{
    // Same lifetime and null ending as the directory list above.
    static const char* const kFonts[] = {"Hiragino Kaku Gothic ProN", ".Hiragino Kaku Gothic Interface",
                                         "Heiti TC", ".Sukhumvit Set UI", "AppleGothic", ".LastResort", nullptr};
    return kFonts;
}
