#pragma once
// A clean kit for each test: a virtual clock driving the main run loop, the
// default device profile, no screens, windows or observers left over.

#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/GameController.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/Screen.h"
#include "Runtime/Core/Time/MonotonicClock.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

class ShellKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellKit::SetDeviceProfile(ShellKit::DeviceProfile());
        ShellKit::Screen::ResetScreens();
        ShellKit::RunLoop::Main().Reset();
        ShellKit::RunLoop::Main().SetVirtualClock(&m_Clock);
    }

    void TearDown() override
    {
        ShellKit::RunLoop::Main().Reset();
        ShellKit::RunLoop::Main().SetVirtualClock(nullptr);
        ShellKit::Screen::ResetScreens();
        ShellKit::GameController::DisconnectAll();
        ShellKit::SetDeviceProfile(ShellKit::DeviceProfile());
    }

    ShellKit::RunLoop& Loop() { return ShellKit::RunLoop::Main(); }

    VirtualClock m_Clock;
    ScopedMonotonicClock m_ClockScope{m_Clock};
};

// A fresh folder under the temporary directory, removed with the object.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/kelto-shellkit-XXXXXX";
        m_Path = ::mkdtemp(pattern);
    }
    ~TemporaryFolder() { std::system(("rm -rf '" + m_Path + "'").c_str()); }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};
