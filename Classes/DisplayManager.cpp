/*
 * Keeps the list of displays in line with the connected screens and drives their frames. Screen
 * notifications add or remove connections and then pass the new list to the engine, while the
 * frame steps visit the connections that already have a surface record. The engine's C calls look
 * a screen up in the same list and start its display on demand through ActivateDisplay, so a view
 * and surface appear when the engine first asks for them. The single instance in s_DisplayManager
 * is shared by all of this, and the free functions cope with its absence.
 */
#include "Classes/DisplayManager.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/DisplayConnection.h"
#include "Classes/DisplaySurface.h"
#include "Classes/ShellConsole.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/Screen.h"

#include <algorithm>

namespace
{
// Never freed at exit: the displays' GL objects must not be torn down after
// EGL itself, in whatever order static destruction picks.
DisplayManager* s_DisplayManager = nullptr;

ShellKit::Screen* NotifiedScreen(const ShellKit::Notification& notification)
{
    // The notification carries the screen as an untyped const pointer, so both casts are needed to
    // get it back.
    return static_cast<ShellKit::Screen*>(const_cast<void*>(notification.object));
}

DisplayConnection* FindDisplay(KeltoScreen screen)
{
    // Looking up a display does not create the manager; before it exists the answer is null.
    return s_DisplayManager ? s_DisplayManager->Display(screen) : nullptr;
}
} // namespace

void DisplayManager::Initialize()
{
    KELTO_SHELL_ASSERT(!s_DisplayManager, "[DisplayManager Initialize] called after creating handler");
    if (!s_DisplayManager)
        s_DisplayManager = new DisplayManager();
}

DisplayManager* DisplayManager::Instance()
{
    if (!s_DisplayManager)
        s_DisplayManager = new DisplayManager();
    return s_DisplayManager;
}

void DisplayManager::Destroy()
{
    // The global still points to the manager while its destructor runs. KeltoMainDisplay answers
    // null in that time, because the destructor clears m_MainDisplay first.
    delete s_DisplayManager;
    s_DisplayManager = nullptr;
}

DisplayManager::DisplayManager()
{
    ShellKit::NotificationCenter& center = ShellKit::NotificationCenter::Default();
    // The observers capture this, so the destructor has to remove them before anything else goes.
    center.AddObserver(this, ShellKit::kScreenDidConnectNotification, nullptr,
                       [this](const ShellKit::Notification& note) { ScreenDidConnect(note); });
    center.AddObserver(this, ShellKit::kScreenDidDisconnectNotification, nullptr,
                       [this](const ShellKit::Notification& note) { ScreenDidDisconnect(note); });
    m_Connections.reserve(1);
    for (ShellKit::Screen* screen : ShellKit::Screen::Screens())
        RegisterScreen(screen);
    // With no screens listed, the main screen is registered anyway, so that there is a display to
    // start with.
    if (m_Connections.empty())
        RegisterScreen(ShellKit::Screen::Main());
    // The main display is looked up once the list is filled; until then the pointer is null.
    m_MainDisplay = Display(ShellKit::Screen::Main());
}

DisplayManager::~DisplayManager()
{
    ShellKit::NotificationCenter::Default().RemoveObserver(this);
    // The main display goes last: the other displays' contexts share its
    // objects.
    m_MainDisplay = nullptr;
    // Connections are removed from the back, in reverse order of registration. A vector's own
    // destructor promises no such order, hence the explicit loop.
    while (!m_Connections.empty())
        m_Connections.pop_back();
}

void DisplayManager::RegisterScreen(ShellKit::Screen* screen)
{
    if (!screen)
        return;
    // The new connection is complete before an old one for the same screen is destroyed, so for a
    // moment both exist.
    auto connection = std::make_unique<DisplayConnection>(screen);
    for (auto& entry : m_Connections)
        if (entry.first == screen)
        {
            // The main pointer is moved over first, since the assignment below destroys the
            // connection it refers to. The replacement keeps its place in the list but starts
            // without a view or surface.
            if (m_MainDisplay == entry.second.get())
                m_MainDisplay = connection.get();
            entry.second = std::move(connection);
            return;
        }
    m_Connections.emplace_back(screen, std::move(connection));
}

DisplayConnection* DisplayManager::Display(const void* screen) const
{
    for (const auto& entry : m_Connections)
        if (entry.first == screen)
            return entry.second.get();
    return nullptr;
}

// The engine gets this manager as an opaque handle.
void DisplayManager::UpdateDisplayListInKelto() { EngineUpdateDisplayList(reinterpret_cast<KeltoDisplayManager>(this)); }

// The block must not register or remove screens, as that could invalidate the loop over
// m_Connections.
void DisplayManager::EnumerateDisplays(const std::function<void(DisplayConnection&)>& block)
{
    for (auto& entry : m_Connections)
        if (entry.second->GetSurface())
            block(*entry.second);
}

// The :: picks the global function; without it the call would go to the method of the same name
// below.
void DisplayManager::PrepareFrameRendering() { ::StartFrameRendering(); }

void DisplayManager::StartFrameRendering()
{
    EnumerateDisplays([](DisplayConnection& display) { StartDisplayFrameRendering(display.GetSurface()); });
}

void DisplayManager::TeardownRendering()
{
    EnumerateDisplays([](DisplayConnection& display) { EndDisplayFrameRendering(display.GetSurface()); });
    // Ends the frame as a whole, after the separate displays have ended theirs.
    EndFrameRendering();
}

void DisplayManager::Present()
{
    EnumerateDisplays([](DisplayConnection& display) { display.Present(); });
}

void DisplayManager::ScreenDidConnect(const ShellKit::Notification& notification)
{
    // The connection is registered before the engine is told, so the engine finds the new screen
    // in the list.
    RegisterScreen(NotifiedScreen(notification));
    UpdateDisplayListInKelto();
}

void DisplayManager::ScreenDidDisconnect(const ShellKit::Notification& notification)
{
    ShellKit::Screen* screen = NotifiedScreen(notification);
    auto it = std::find_if(m_Connections.begin(), m_Connections.end(),
                           [screen](const auto& entry) { return entry.first == screen; });
    if (it != m_Connections.end())
    {
        // The engine is told while the surface record still exists, because erasing the connection
        // destroys the record that holds these buffers. A display that never got a surface has
        // nothing to report.
        if (KeltoDisplaySurfaceBase* surface = it->second->GetSurface())
            EngineDisplayDisconnected(surface->engineColorBuffer, surface->engineDepthBuffer);
        // Cleared before the erase so that KeltoMainDisplay never returns a destroyed connection.
        if (m_MainDisplay == it->second.get())
            m_MainDisplay = nullptr;
        m_Connections.erase(it);
    }
    // The list is sent even when the screen had no connection.
    UpdateDisplayListInKelto();
}

DisplayConnection* KeltoMainDisplay() { return s_DisplayManager ? s_DisplayManager->GetMainDisplay() : nullptr; }

KeltoDisplaySurfaceBase* KeltoMainDisplaySurface()
{
    DisplayConnection* main = KeltoMainDisplay();
    return main ? main->GetSurface() : nullptr;
}

void ActivateDisplay(DisplayConnection* connection)
{
    if (!connection)
        return;
    if (!connection->GetView())
        connection->CreateView(true);
    KeltoDisplaySurfaceBase* surface = connection->GetSurface();
    // A Metal record is enough by itself, while a GL ES record also needs its system surface. A GL
    // ES display whose buffers were dropped after a failure is therefore tried again on the next
    // call.
    const bool needSurface = !surface || (surface->api != kKeltoApiMetal && !HasSystemRenderingSurface(surface));
    if (!needSurface)
        return;
    RenderingSurfaceParams params;
    params.msaaSampleCount = 0;
    // Sides of -1 ask for the screen's own size.
    params.renderW = params.renderH = -1;
    params.use32bitColor = EngineGetUse32BitDisplayBuffer();
    params.use24bitDepth = EngineGetUse24BitDepthBuffer();
    params.useCVTextureCache = false;
    connection->RecreateSurface(params);
    // Other GL displays have contexts of their own, so the main display's context is made current
    // before its frame is started again below, whichever display was activated.
    if (KeltoSelectedRenderingAPI() != kKeltoApiMetal)
        GlesContext::SetCurrent(reinterpret_cast<GlesContext*>(KeltoMainDisplayEAGLContext()));
    StartDisplayFrameRendering(KeltoMainDisplaySurface());
}

// The engine's side.

bool KeltoDisplayAvailable(KeltoScreen screen) { return FindDisplay(screen) != nullptr; }

// Asking for the size can create the view and surface, as the size is read from the record. An
// unknown screen gives 0 x 0, and either output pointer may be null.
void KeltoGetDisplaySystemSize(KeltoScreen screen, int* width, int* height)
{
    int w = 0, h = 0;
    if (DisplayConnection* display = FindDisplay(screen))
    {
        ActivateDisplay(display);
        if (KeltoDisplaySurfaceBase* surface = display->GetSurface())
        {
            w = int(surface->systemW);
            h = int(surface->systemH);
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// Works like the size query: the display is started first, and both buffers are null when the
// screen has no connection or no record.
void KeltoGetDisplayRenderBuffers(KeltoScreen screen, KeltoRenderBuffer* color, KeltoRenderBuffer* depth)
{
    KeltoRenderBuffer c = nullptr, d = nullptr;
    if (DisplayConnection* display = FindDisplay(screen))
    {
        ActivateDisplay(display);
        if (KeltoDisplaySurfaceBase* surface = display->GetSurface())
        {
            c = surface->engineColorBuffer;
            d = surface->engineDepthBuffer;
        }
    }
    if (color)
        *color = c;
    if (depth)
        *depth = d;
}

void KeltoSetDisplayRenderingResolution(KeltoScreen screen, int width, int height)
{
    DisplayConnection* display = FindDisplay(screen);
    if (!display)
        return;
    ActivateDisplay(display);
    // The main display's size goes through the engine, with negative sides passed as 0. Other
    // displays store the request as given, and their next Present applies it.
    if (display == KeltoMainDisplay())
        EngineRequestResolution(unsigned(width > 0 ? width : 0), unsigned(height > 0 ? height : 0));
    else
        display->RequestRenderingResolution(ShellKit::Size{double(width), double(height)});
}

void KeltoStartFrameRenderingOnDisplays(void)
{
    // Does nothing before the manager exists, and does not create it.
    if (s_DisplayManager)
        s_DisplayManager->StartFrameRendering();
}
