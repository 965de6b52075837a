#pragma once
// DisplayManager: one DisplayConnection per connected screen. It follows
// screens connecting and disconnecting, tells the engine the display list,
// and runs the per-frame start, end and present steps over every display
// that has a surface record (in the order the screens were registered).
//
// The C functions below give the engine its displays (declared with the
// engine's interface: KeltoGetDisplaySystemSize and friends); a screen
// without a connection answers zeros there.
//
// Threads: main thread only; screen notifications arrive there.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DisplayConnection;
struct KeltoDisplaySurfaceBase;
class GlesContext;

namespace ShellKit
{
class Screen;
struct Notification;
} // namespace ShellKit

class DisplayManager
{
public:
    // Creates the instance; asserts when it exists already.
    static void Initialize();
    // Created on first use.
    static DisplayManager* Instance();
    // Tests: drops the instance and its connections.
    static void Destroy();

    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    DisplayConnection* GetMainDisplay() const { return m_MainDisplay; }
    // A connection for the screen; one for the same screen is replaced.
    void RegisterScreen(ShellKit::Screen* screen);
    size_t DisplayCount() const { return m_Connections.size(); }
    // Compares by identity only: a stale screen pointer is never read.
    DisplayConnection* Display(const void* screen) const;
    bool DisplayAvailable(const void* screen) const { return Display(screen) != nullptr; }

    void UpdateDisplayListInKelto();
    // Every connection with a surface record.
    void EnumerateDisplays(const std::function<void(DisplayConnection&)>& block);

    void PrepareFrameRendering();
    void StartFrameRendering();
    void TeardownRendering();
    void Present();

    void ScreenDidConnect(const ShellKit::Notification& notification);
    void ScreenDidDisconnect(const ShellKit::Notification& notification);

private:
    DisplayManager();

    std::vector<std::pair<ShellKit::Screen*, std::unique_ptr<DisplayConnection>>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
};

DisplayConnection* KeltoMainDisplay();
KeltoDisplaySurfaceBase* KeltoMainDisplaySurface();
// The lazy start of a display for the engine: view, shown window, surface.
void ActivateDisplay(DisplayConnection* connection);
