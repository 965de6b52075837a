#pragma once
// The shell on the recording fake engine: a clean kit on a virtual clock, a
// small main screen whose presented frames are logged as "shown" in the
// engine's log, one application with a KeltoAppController, and helpers to
// launch it and to run the main loop.

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/KeltoAppController.h"
#include "Classes/ShellState.h"
#include "Classes/Tests/FakeEngine.h"
#include "Platform/Gles/Tests/GlesTestFixture.h"
#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include <memory>

class ShellTest : public GlesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Launches the application (the first activation runs on the next pass).
    void Launch(const ShellKit::PropertyValue& launchOptions = ShellKit::PropertyValue());
    // Launch, then passes until StartKelto has shown the game.
    void StartGame();
    // Passes of the main loop until seconds of the virtual clock have gone,
    // then the frame a tick at the end queued.
    void RunFor(double seconds);
    // Passes that run what is due now, without moving the clock.
    void RunPending();

    ShellKit::RunLoop& Loop();

    VirtualClock m_Clock;
    KeltoAppController& Controller() { return *m_Controller; }

    std::unique_ptr<KeltoAppController> m_Controller;
    std::unique_ptr<ShellKit::Application> m_Application;
};
