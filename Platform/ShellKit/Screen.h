#pragma once
// Screen: one display the application can show windows on. The main screen
// comes from the device profile; external screens connect and disconnect at
// run time (from the input script or a test) and are announced with
// kScreenDidConnectNotification / kScreenDidDisconnectNotification, the
// screen as sender. Presented frames go to the screen's output, if any.
//
// Threads: main thread only.

#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace ShellKit
{
extern const char kScreenDidConnectNotification[];
extern const char kScreenDidDisconnectNotification[];

struct ScreenMode
{
    Size size; // pixels
};

class Screen
{
public:
    // size in points (portrait for the main screen), scale pixels per point.
    Screen(int identifier, Size size, double scale, bool external);
    ~Screen();

    // The main screen, made from the device profile on first use.
    static Screen* Main();
    // Connected screens, main first, then in connection order.
    static std::vector<Screen*> Screens();
    // Makes and announces an external screen; identifier must be unused.
    static Screen* Connect(int identifier, Size size, double scale);
    // Announces and removes an external screen; the object stays valid
    // until ResetScreens, so handlers may still compare it by address.
    static void Disconnect(Screen* screen);
    static Screen* Find(int identifier);
    // Drops every screen (the next Main() is made anew from the profile).
    static void ResetScreens();

    int GetIdentifier() const { return m_Identifier; }
    bool IsExternal() const { return m_External; }
    bool IsConnected() const { return m_Connected; }
    // In points. On systems of 8.0 and later the main screen's bounds follow
    // the interface orientation (landscape swaps width and height).
    Rect GetBounds() const;
    double GetScale() const { return m_Scale; }
    double GetNativeScale() const { return m_Scale; }
    // Whether the screen answers nativeScale (systems of 8.0 and later).
    bool HasNativeScale() const;
    ScreenMode GetPreferredMode() const { return ScreenMode{Size{m_Size.width * m_Scale, m_Size.height * m_Scale}}; }
    ScreenMode GetCurrentMode() const { return m_CurrentMode; }
    void SetCurrentMode(ScreenMode mode) { m_CurrentMode = mode; }
    int GetOverscanCompensation() const { return m_Overscan; }
    void SetOverscanCompensation(int value) { m_Overscan = value; }

    // Landscape interface orientations swap the bounds; set by the
    // application when it rotates.
    void SetInterfaceLandscape(bool landscape) { m_Landscape = landscape; }

    FrameOutput* GetOutput() const { return m_Output.get(); }
    void SetOutput(std::unique_ptr<FrameOutput> output) { m_Output = std::move(output); }
    // Hands a frame to the output; counts frames even without one.
    void PresentFrame(const FrameImage& frame);
    // Whether the output would use the next frame's pixels (false without
    // an output).
    bool WantsNextFrame() const { return m_Output && m_Output->WantsNextFrame(); }
    // Counts a frame presented without pixels, and tells the output.
    void SkipFrame();
    uint64_t GetPresentedFrameCount() const { return m_PresentedFrames; }

private:
    int m_Identifier;
    Size m_Size;
    double m_Scale;
    bool m_External;
    bool m_Connected = true;
    bool m_Landscape = false;
    ScreenMode m_CurrentMode;
    int m_Overscan = 0;
    std::unique_ptr<FrameOutput> m_Output;
    uint64_t m_PresentedFrames = 0;
};
} // namespace ShellKit
