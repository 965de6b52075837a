/*
 * A static list owns the connected screens, with the profile's main screen made on demand at its
 * front. Disconnecting moves a screen to a second list, which keeps its address valid until
 * ResetScreens. Both changes are made before their notification is posted, so handlers already see
 * the new list.
 */
#include "Platform/ShellKit/Screen.h"

#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/NotificationCenter.h"

#include <algorithm>

namespace ShellKit
{
const char kScreenDidConnectNotification[] = "ScreenDidConnect";
const char kScreenDidDisconnectNotification[] = "ScreenDidDisconnect";

namespace
{
std::vector<std::unique_ptr<Screen>> s_Connected;
std::vector<std::unique_ptr<Screen>> s_Retired;

void EnsureMain()
{
    if (!s_Connected.empty())
        return;
    const DeviceProfile& profile = GetDeviceProfile();
    s_Connected.push_back(std::make_unique<Screen>(0, profile.screenSize, profile.screenScale, false));
}
} // namespace

Screen::Screen(int identifier, Size size, double scale, bool external)
    : m_Identifier(identifier), m_Size(size), m_Scale(scale), m_External(external)
{
    // Needs the size and scale set above: 320 x 568 points at scale 2 give a mode of 640 x 1136
    // pixels.
    m_CurrentMode = GetPreferredMode();
}

Screen::~Screen() = default;

Screen* Screen::Main()
{
    EnsureMain();
    return s_Connected.front().get();
}

std::vector<Screen*> Screen::Screens()
{
    EnsureMain();
    std::vector<Screen*> screens;
    for (const auto& screen : s_Connected)
        screens.push_back(screen.get());
    return screens;
}

Screen* Screen::Find(int identifier)
{
    EnsureMain();
    for (const auto& screen : s_Connected)
        if (screen->m_Identifier == identifier)
            return screen.get();
    return nullptr;
}

Screen* Screen::Connect(int identifier, Size size, double scale)
{
    // Find also makes the main screen first, so an external one can't land at the front;
    // identifier 0 is therefore taken.
    if (Find(identifier))
        return nullptr;
    s_Connected.push_back(std::make_unique<Screen>(identifier, size, scale, true));
    Screen* screen = s_Connected.back().get();
    NotificationCenter::Default().Post(kScreenDidConnectNotification, screen);
    return screen;
}

void Screen::Disconnect(Screen* screen)
{
    // Searched by address before screen is dereferenced, so null or an already retired screen is
    // simply not found. The main screen is refused too.
    auto it = std::find_if(s_Connected.begin(), s_Connected.end(), [screen](const auto& s) { return s.get() == screen; });
    if (it == s_Connected.end() || !screen->m_External)
        return;
    s_Retired.push_back(std::move(*it));
    s_Connected.erase(it);
    screen->m_Connected = false;
    // The output is destroyed before handlers run; a later PresentFrame only counts.
    screen->m_Output.reset();
    NotificationCenter::Default().Post(kScreenDidDisconnectNotification, screen);
}

void Screen::ResetScreens()
{
    s_Connected.clear();
    s_Retired.clear();
}

bool Screen::HasNativeScale() const
{
    return GetDeviceProfile().CompareSystemVersion("8.0") >= 0;
}

Rect Screen::GetBounds() const
{
    // A 320 x 568 main screen in landscape reports 568 x 320 from 8.0 on, and stays 320 x 568 on
    // earlier systems.
    const bool swap = m_Landscape && !m_External && GetDeviceProfile().CompareSystemVersion("8.0") >= 0;
    return swap ? MakeRect(0, 0, m_Size.height, m_Size.width) : MakeRect(0, 0, m_Size.width, m_Size.height);
}

void Screen::PresentFrame(const FrameImage& frame)
{
    ++m_PresentedFrames;
    if (m_Output)
        m_Output->PresentFrame(frame);
}

void Screen::SkipFrame()
{
    ++m_PresentedFrames;
    if (m_Output)
        m_Output->SkipFrame();
}
} // namespace ShellKit
