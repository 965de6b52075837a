#pragma once
// A test with the object model, the serialization and player-manager class
// lists and their class hooks, on a virtual clock installed before anything
// reads it. A fresh time manager and input manager sit in their context slots.

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Core/Time/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>

class PlayerManagersTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates an object of the class as code does: runtime instance ID, reset
    // to defaults, woken.
    template<class T>
    T* NewManager()
    {
        T* manager = KELTO_NEW(T, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(manager);
        manager->ResetToDefaults();
        manager->AwakeAfterLoad(kAwakePlain);
        return manager;
    }

    // Moves the virtual clock by realSeconds, then advances the frame.
    void AdvanceFrame(double realSeconds)
    {
        m_Clock.Advance(realSeconds);
        m_Time->AdvanceFrame();
    }
    // The two frames after a reset that do not follow the clock (no advance,
    // then a nominal step), and the fixed step in place: afterwards every
    // frame follows the clock and the fixed clock is due only in whole steps.
    void RunStartFrames();

    VirtualClock m_Clock;
    std::unique_ptr<ScopedMonotonicClock> m_ClockScope;
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
};
