/*
 * Checks how the current graphics device comes into being: an API choice is turned into a renderer
 * code, the factory registered for that code builds the device, and the result is installed
 * globally. Counting factories and a fake service for the choice show which path was taken. Since
 * nearly everything here is global, the fixture registers its factories before each test and
 * afterwards deletes the current device and withdraws them. Deleting a device doesn't clear the
 * global pointer, so code that deletes one has to reset the pointer itself.
 */
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
// Read by the fake service at each initialisation, so a test picks the API by assigning it
// beforehand.
int s_ApiChoice = 0;
int s_DevicesMade = 0;
int s_ClientCalls = 0;
uint32_t s_ClientFlags = 0;
size_t s_ClientBufferSize = 0;
int s_PrePassUpdates = 0;

// Each renderer code gives a function of its own that fits a plain factory pointer. The code is
// stamped on the device so that a test can tell which factory ran. The device is allocated under
// kMemGfxDevice and must be deleted under the same label.
template<int Renderer>
GfxDevice* MakeTestDevice()
{
    ++s_DevicesMade;
    RecordingNullGfxDevice* device = KELTO_NEW(RecordingNullGfxDevice, kMemGfxDevice)();
    device->SetRenderer(Renderer);
    return device;
}

// Notes its arguments for the test to check. It builds its device through MakeTestDevice, so a
// client also counts in s_DevicesMade.
GfxDevice* MakeTestClient(int, uint32_t flags, size_t bufferSize)
{
    ++s_ClientCalls;
    s_ClientFlags = flags;
    s_ClientBufferSize = bufferSize;
    return MakeTestDevice<kGfxRendererNone>();
}

// The functions return or change file-level variables, so one set of services serves every test.
GfxDeviceServices MakeServices()
{
    GfxDeviceServices services;
    services.getGraphicsApiChoice = [] { return s_ApiChoice; };
    services.updatePrePassSupport = [](GraphicsCaps&) { ++s_PrePassUpdates; };
    return services;
}

// Test factories for the three back-end codes, a client factory that should
// only run when asked for directly, and every global put back afterwards.
class GfxDeviceSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_ApiChoice = 0;
        s_DevicesMade = 0;
        s_ClientCalls = 0;
        s_PrePassUpdates = 0;
        RegisterGfxDeviceFactory(kGfxRendererGLES20, &MakeTestDevice<kGfxRendererGLES20>);
        RegisterGfxDeviceFactory(kGfxRendererGLES30, &MakeTestDevice<kGfxRendererGLES30>);
        RegisterGfxDeviceFactory(kGfxRendererMetal, &MakeTestDevice<kGfxRendererMetal>);
        SetGfxDeviceClientFactory(&MakeTestClient);
    }

    void TearDown() override
    {
        // A test may end without a current device, hence the accessor that tolerates null.
        if (GfxDevice* device = GetGfxDeviceNoCheck())
            KELTO_DELETE(device, kMemGfxDevice);
        // Both pointers are cleared after the deletion, otherwise the next test would start with a
        // dangling device.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        for (int renderer : {kGfxRendererGLES20, kGfxRendererGLES30, kGfxRendererMetal})
            RegisterGfxDeviceFactory(renderer, nullptr);
        SetGfxDeviceClientFactory(nullptr);
        // Minus one withdraws the override, for the processor count as well.
        SetGfxThreadingModeForTests(-1);
        SetGfxProcessorCountForTests(-1);
    }

    ScopedGfxDeviceServices m_Services{MakeServices()};
};
} // namespace

TEST_F(GfxDeviceSetupTest, ApiChoiceGivesItsRendererDirectlyOnAnyCoreCount)
{
    // One row per API number with a back end and the renderer expected for it.
    const struct
    {
        int api;
        int renderer;
    } cases[] = {{2, kGfxRendererGLES20}, {3, kGfxRendererGLES30}, {4, kGfxRendererMetal}};
    for (const auto& c : cases)
    {
        // One core up to 64: the core count must not bring a client or a worker into play.
        for (int processors : {1, 2, 4, 64})
        {
            SCOPED_TRACE(testing::Message() << "api " << c.api << ", " << processors << " processors");
            s_ApiChoice = c.api;
            SetGfxProcessorCountForTests(processors);
            // The counter runs on through the loops, so each round compares with its own starting
            // value.
            const int devicesBefore = s_DevicesMade;
            ASSERT_TRUE(InitializeGfxDevice());
            EXPECT_EQ(s_DevicesMade, devicesBefore + 1);
            EXPECT_EQ(GetGfxDevice().GetRenderer(), c.renderer);
            EXPECT_EQ(&GetRealGfxDevice(), &GetGfxDevice()) << "no client in front: the real device is the current one";
            EXPECT_EQ(s_ClientCalls, 0) << "no recording client, no worker";
            EXPECT_EQ(GetClientMode(), kGfxClientNone);
            EXPECT_EQ(GetGfxThreadingMode(), 0);
            // The next round needs a start without a device, so this one is deleted and the
            // pointer cleared.
            KELTO_DELETE(GetGfxDeviceNoCheck(), kMemGfxDevice);
            SetGfxDevice(nullptr);
        }
    }
    // Three APIs times four processor counts make twelve creations, each followed by one update.
    EXPECT_EQ(s_PrePassUpdates, 12) << "the material system derives its flag after every creation";
}

TEST_F(GfxDeviceSetupTest, UnknownApiGivesNoDevice)
{
    // Numbers below, between and above the known choices 2, 3 and 4, including a negative one.
    for (int api : {0, 1, 5, 7, -3})
    {
        s_ApiChoice = api;
        EXPECT_FALSE(InitializeGfxDevice()) << "api " << api;
        EXPECT_FALSE(IsGfxDeviceCreated());
        EXPECT_EQ(GetGfxDeviceNoCheck(), nullptr);
    }
    EXPECT_EQ(s_DevicesMade, 0);
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererNull), nullptr) << "code 4 has no back end";
    EXPECT_EQ(CreateRealGfxDevice(99), nullptr);

    // An API whose back end did not register gives no device either.
    RegisterGfxDeviceFactory(kGfxRendererGLES30, nullptr);
    // API 3 is a valid choice, so the failure comes from the missing factory and not from the
    // mapping.
    s_ApiChoice = 3;
    EXPECT_FALSE(InitializeGfxDevice());
}

TEST_F(GfxDeviceSetupTest, ThreadingOverrideStillDrivesTheseRenderersDirectly)
{
    // The mode decides the flags only of renderers no back end has here; for
    // 8, 11 and 16 the device is always created directly.
    for (int mode : {1, 2})
    {
        // The forced mode is reported back unchanged, but it doesn't alter how the device is made.
        SetGfxThreadingModeForTests(mode);
        s_ApiChoice = 3;
        ASSERT_TRUE(InitializeGfxDevice());
        EXPECT_EQ(GetGfxThreadingMode(), mode);
        EXPECT_EQ(s_ClientCalls, 0);
        KELTO_DELETE(GetGfxDeviceNoCheck(), kMemGfxDevice);
        SetGfxDevice(nullptr);
    }

    // The client is made on request, with the default stream size.
    GfxDevice* client = CreateClientGfxDevice(kGfxRendererGLES30, kGfxCreateThreaded, 0);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(s_ClientCalls, 1);
    EXPECT_EQ(s_ClientFlags, uint32_t(kGfxCreateThreaded));
    // The request passes size 0, which is replaced by 0x800000 bytes, that is 8 MiB, before the
    // factory sees it.
    EXPECT_EQ(s_ClientBufferSize, size_t(0x800000));
    KELTO_DELETE(client, kMemGfxDevice);

    // Without a factory the request gives null and a console message instead of a device.
    SetGfxDeviceClientFactory(nullptr);
    ConsoleCapture console;
    EXPECT_EQ(CreateClientGfxDevice(kGfxRendererGLES30, kGfxCreateClientOnly, 0), nullptr);
    EXPECT_TRUE(console.Contains("recording graphics device client is not available"));
}

TEST_F(GfxDeviceSetupTest, RealDeviceAccessors)
{
    // Stays the current device to the end of the test and is deleted by TearDown.
    RecordingNullGfxDevice* current = KELTO_NEW(RecordingNullGfxDevice, kMemGfxDevice)();
    SetGfxDevice(current);
    EXPECT_TRUE(IsGfxDeviceCreated());
    EXPECT_EQ(&GetRealGfxDevice(), current) << "falls back to the current device";

    RecordingNullGfxDevice* real = KELTO_NEW(RecordingNullGfxDevice, kMemGfxDevice)();
    // From here the two accessors part: the real device is the new one, the current device the old
    // one.
    SetRealGfxDevice(real);
    EXPECT_EQ(&GetRealGfxDevice(), real);
    EXPECT_EQ(&GetGfxDevice(), current);
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(GetRenderThreadID()));

    DestroyRealGfxDevice(); // frees it under its label; ASan would see a mismatch
    // Destroying the real device also clears its pointer, so the accessor falls back to the
    // current device again.
    EXPECT_EQ(&GetRealGfxDevice(), current);
    // Must not take the fallback for a real device, or the current one would be freed here and
    // again in TearDown.
    DestroyRealGfxDevice(); // nothing left: nothing happens

    SetClientMode(kGfxClientUnthreaded);
    EXPECT_EQ(GetClientMode(), kGfxClientUnthreaded);
    // The client mode is global and TearDown doesn't touch it, so the test puts it back itself.
    SetClientMode(kGfxClientNone);
}
