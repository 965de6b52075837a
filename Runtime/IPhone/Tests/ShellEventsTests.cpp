/*
 * Checks how events raised by the shell reach managed code: raising one only sets a flag, and
 * RaisePendingShellEvents later calls the receivers in a fixed order and clears the flags. Three
 * small managed classes act as receivers and append each call to one shared list, which the tests
 * compare with the calls they expect. The scripting runtime starts once per process, while each
 * test creates its own AotrunManager, puts it in the manager context and destroys it afterwards.
 * Flags and list outlive a test, so SetUp has to empty both.
 */
#include "Runtime/IPhone/ShellEvents.h"

#include "Runtime/IPhone/EngineInterface.h"
#include "Runtime/IPhone/Tests/FakeShell.h"
#include "Runtime/IPhone/Tests/IPhoneTestEnvironment.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Managed.h"
#include "Platform/ShellKit/Screen.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace IPhoneTest
{
using namespace Aotrun;

// The receivers are static methods with no access to the fixture, so they share this list. It is
// built on first use and lives until the process ends.
std::vector<std::string>& ManagedCalls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// The engine API's receivers of the shell events.
class Display : public System::Object
{
    KELTO_MANAGED_CLASS(Display, System::Object)
    KELTO_METHOD(public_static, void, FireDisplaysUpdated, ());
    KELTO_METHOD(public_static, void, RecreateDisplayList, (Ref<Array<void*>> screens));
};

class ADBannerView : public System::Object
{
    KELTO_MANAGED_CLASS(ADBannerView, System::Object)
    KELTO_METHOD(public_static, void, FireBannerWasClicked, ());
    KELTO_METHOD(public_static, void, FireBannerWasLoaded, ());
};

class ADInterstitialAd : public System::Object
{
    KELTO_MANAGED_CLASS(ADInterstitialAd, System::Object)
    KELTO_METHOD(public_static, void, FireInterstitialWasLoaded, ());
};

void Display::FireDisplaysUpdated() { ManagedCalls().push_back("Display.FireDisplaysUpdated"); }

// Writes the identifiers in array order with a space between them, so screens 7 and 8 give
// "Display.RecreateDisplayList(7 8)". The elements are untyped pointers and must point to ShellKit
// screens.
void Display::RecreateDisplayList(Ref<Array<void*>> screens)
{
    std::string call = "Display.RecreateDisplayList(";
    for (int32_t i = 0; i < screens->Length(); ++i)
        call += (i ? " " : "") + std::to_string(static_cast<ShellKit::Screen*>(screens[i])->GetIdentifier());
    ManagedCalls().push_back(call + ")");
}

void ADBannerView::FireBannerWasClicked() { ManagedCalls().push_back("ADBannerView.FireBannerWasClicked"); }
void ADBannerView::FireBannerWasLoaded() { ManagedCalls().push_back("ADBannerView.FireBannerWasLoaded"); }
void ADInterstitialAd::FireInterstitialWasLoaded()
{
    ManagedCalls().push_back("ADInterstitialAd.FireInterstitialWasLoaded");
}
} // namespace IPhoneTest

// In C++ the receivers live in IPhoneTest, but they are registered under KeltoEngine names,
// matching the image added in StartScripting.
KELTO_REGISTER_CLASS(IPhoneTest::Display, "KeltoEngine", "KeltoEngine", "Display") {}
KELTO_REGISTER_CLASS(IPhoneTest::ADBannerView, "KeltoEngine", "KeltoEngine", "ADBannerView") {}
KELTO_REGISTER_CLASS(IPhoneTest::ADInterstitialAd, "KeltoEngine", "KeltoEngine", "ADInterstitialAd") {}

namespace
{
using IPhoneTest::ManagedCalls;
using IPhoneTest::Shell;

// Once per process: the object model and the scripting runtime with a small
// engine assembly holding the receivers.
void StartScripting()
{
    IPhoneTest::StartObjectModelOnce();
    static std::once_flag s_Once;
    // Every test's SetUp comes through here, but the image and the runtime are set up by the first
    // one only; later tests share them.
    std::call_once(s_Once, [] {
        // The image is added before the runtime is initialized. Its callback asks for the class of
        // each receiver, so a new receiver needs a line here as well as its registration.
        aotrun_add_image("KeltoEngine", [] {
            IPhoneTest::Display::GetClass();
            IPhoneTest::ADBannerView::GetClass();
            IPhoneTest::ADInterstitialAd::GetClass();
        });
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    });
}

// A scripting manager over the test's engine assembly in its slot.
class ShellEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartScripting();
        IPhoneTest::ResetShell();
        ManagedCalls().clear();
        m_Manager = KELTO_NEW(AotrunManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(m_Manager);
        m_Manager->ResetToDefaults();
        // Delivery depends on this slot: with no manager in it, RaisePendingShellEvents drops the
        // events.
        SetManagerInContext(ManagerContext::kAotrunManager, m_Manager);
        // Set after ResetToDefaults, so the defaults cannot replace it, and before AwakeAfterLoad,
        // so the manager wakes with the test's assembly as its only one.
        m_Manager->GetAssemblyNames() = {"KeltoEngine.dll"};
        // Captures the console until SetUp returns, since the small assembly lacks most engine
        // classes and the manager's messages about them would only be noise.
        ConsoleCapture swallowMissingEngineClasses;
        m_Manager->AwakeAfterLoad(kAwakePlain);
        RaisePendingShellEvents(); // nothing left over from another test
        // Delivering the leftovers may itself have recorded calls, so the list is cleared once
        // more.
        ManagedCalls().clear();
    }

    // Connected screens are kept by ShellKit and not by the fixture, so they are reset here to
    // keep them out of the next test.
    void TearDown() override
    {
        DestroySingleObject(m_Manager);
        ShellKit::Screen::ResetScreens();
    }

    AotrunManager* m_Manager = nullptr;
};

// The events are raised in nearly the reverse of the delivery order, which shows that the order is
// fixed and not that of arrival. The banner load is raised twice but delivered once, so five
// raises make four calls.
TEST_F(ShellEventsTest, RaisedEventsAreDeliveredOnceInTheirOrderAtTheNextFrame)
{
    EngineNotifyInterstitialLoaded();
    EngineNotifyBannerLoaded();
    EngineNotifyBannerLoaded();
    EngineNotifyBannerActionFinished();
    RaiseDisplaysChanged();
    EXPECT_TRUE(ManagedCalls().empty()) << "raising calls no script";

    RaisePendingShellEvents();
    EXPECT_EQ(ManagedCalls(), (std::vector<std::string>{
                                  "Display.FireDisplaysUpdated", "ADBannerView.FireBannerWasClicked",
                                  "ADBannerView.FireBannerWasLoaded", "ADInterstitialAd.FireInterstitialWasLoaded"}));
    ManagedCalls().clear();
    RaisePendingShellEvents();
    EXPECT_TRUE(ManagedCalls().empty()) << "every flag is cleared after its turn";
}

// While the loop is paused nothing delivers; the first frame that runs does.
TEST_F(ShellEventsTest, AnEventRaisedWhilePausedWaitsForTheFirstFrame)
{
    // A flag does not count, so two loads during the pause arrive as one call.
    EngineNotifyBannerLoaded();
    EngineNotifyBannerLoaded();
    RaisePendingShellEvents();
    EXPECT_EQ(ManagedCalls(), (std::vector<std::string>{"ADBannerView.FireBannerWasLoaded"}));
}

TEST_F(ShellEventsTest, WithoutAScriptingManagerTheFlagsAreClearedUndelivered)
{
    SetManagerInContext(ManagerContext::kAotrunManager, nullptr);
    EngineNotifyBannerLoaded();
    RaisePendingShellEvents();
    // With the manager back, a flag that had survived the first delivery would now produce a call,
    // so the empty list proves that it was cleared.
    SetManagerInContext(ManagerContext::kAotrunManager, m_Manager);
    RaisePendingShellEvents();
    EXPECT_TRUE(ManagedCalls().empty());
}

TEST_F(ShellEventsTest, TheDisplayListHoldsTheScreensWithAConnectionAndRaisesTheUpdate)
{
    ShellKit::Screen* main = ShellKit::Screen::Main();
    ShellKit::Screen* external = ShellKit::Screen::Connect(7, ShellKit::Size{1920, 1080}, 1.0);
    ShellKit::Screen::Connect(8, ShellKit::Size{800, 600}, 1.0);
    // Screen 8 is connected to the kit but missing here, and the external screen comes before the
    // main one. The expected list has the main screen first, then 7, and no 8.
    Shell().availableScreens = {reinterpret_cast<KeltoScreen>(external), reinterpret_cast<KeltoScreen>(main)};

    // The list is rebuilt inside this call, while the update event is only raised and waits for
    // the next delivery.
    EngineUpdateDisplayList(nullptr);
    const std::string list = "Display.RecreateDisplayList(" + std::to_string(main->GetIdentifier()) + " 7)";
    EXPECT_EQ(ManagedCalls(), (std::vector<std::string>{list}));
    RaisePendingShellEvents();
    EXPECT_EQ(ManagedCalls(), (std::vector<std::string>{list, "Display.FireDisplaysUpdated"}));
}
} // namespace
