// KeltoEngine.LayerMask and KeltoEngine.SystemInfo as scripts call them: layer
// names through the engine's layer registry, masks built from names, and the
// device profile's answers.
#include "ScriptingApi/Core/LayerMask.h"
#include "ScriptingApi/Core/SystemInfo.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/ShellKit/DeviceProfile.h"

#include "Runtime/PlatformServices/DeviceServices.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/TagsAndLayers.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

using KeltoEngine::LayerMask;
using KeltoEngine::SystemInfo;

namespace
{
// Registers four layers before each test and drops the registries after it. The gaps between them
// leave valid but unnamed layers to ask for.
class LayerMaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateTagAndLayerRegistries();
        RegisterLayer(0, "Default");
        RegisterLayer(2, "Ignore Raycast");
        RegisterLayer(8, "Enemies");
        // Layer 31 is the highest index, and its mask bit is the sign bit of an int32_t.
        RegisterLayer(31, "Last");
    }
    void TearDown() override { DestroyTagAndLayerRegistries(); }

    static Aotrun::Ref<System::String> Text(const char* utf8) { return System::String::New(utf8); }
    static Aotrun::Ref<Aotrun::Array<System::String>> Names(std::initializer_list<const char*> names)
    {
        auto array = Aotrun::Array<System::String>::New(int32_t(names.size()));
        int32_t index = 0;
        for (const char* name : names)
            array[index++] = Text(name);
        return array;
    }
};
} // namespace

TEST_F(LayerMaskTest, NamesAndNumbers)
{
    EXPECT_EQ(LayerMask::NameToLayer(Text("Enemies")), 8);
    // Names match by case, and a name that is not found gives -1.
    EXPECT_EQ(LayerMask::NameToLayer(Text("enemies")), -1);
    EXPECT_EQ(LayerMask::NameToLayer(Text("Nobody")), -1);
    EXPECT_EQ(LayerMask::LayerToName(8)->ToUtf8(), "Enemies");
    // Layer 5 is in range but has no name, which gives an empty string.
    EXPECT_EQ(LayerMask::LayerToName(5)->ToUtf8(), "");

    ConsoleCapture console;
    // These are the nearest values outside 0 to 31. Each gives an empty string, not null, and logs
    // one message, hence the count of two.
    for (int32_t layer : {32, -1})
    {
        Aotrun::Ref<System::String> name = LayerMask::LayerToName(layer);
        ASSERT_NE(name.Get(), nullptr);
        EXPECT_EQ(name->ToUtf8(), "") << layer;
    }
    EXPECT_EQ(console.Count("Layer index out of bounds"), 2);
}

TEST_F(LayerMaskTest, MasksFromNames)
{
    // Layer 0 adds no bit, so "Default" with "Enemies" gives 256 and not 257. An unknown name
    // looks up as -1, and a managed shift uses only the low five bits of its count, so 1 << -1
    // sets bit 31. "Nobody" therefore gives the same mask as "Last".
    const struct
    {
        std::initializer_list<const char*> names;
        int32_t mask;
    } kCases[] = {
        {{"Default", "Enemies"}, 256},
        {{"Enemies", "Ignore Raycast"}, 256 | 4},
        {{"Nobody"}, int32_t(0x80000000u)},
        {{"Last"}, int32_t(0x80000000u)},
        {{}, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(LayerMask::GetMask(Names(c.names)), c.mask);
    // A null array raises, unlike the empty array above, which gives 0.
    EXPECT_THROW(LayerMask::GetMask(nullptr), Aotrun::ManagedException);

    // The mask converts from and to int32_t without a check: 260 is bits 8 and 2, and a negative
    // value comes back unchanged.
    LayerMask mask = 260;
    EXPECT_EQ(mask.get_value(), 260);
    mask.set_value(-5);
    EXPECT_EQ(int32_t(mask), -5);
}

TEST(SystemInfoTest, AnswersOfTheDeviceProfile)
{
    // The profile is shared by the process, so it is put back below. The checks in between are
    // EXPECTs, which do not return early and skip that.
    const ShellKit::DeviceProfile saved = ShellKit::GetDeviceProfile();
    ShellKit::DeviceProfile profile = saved;
    profile.model = "iPad4,1";
    profile.systemName = "iPhone OS";
    profile.systemVersion = "7.1.2";
    ShellKit::SetDeviceProfile(profile);
    EXPECT_EQ(SystemInfo::get_deviceModel()->ToUtf8(), "iPad4,1");
    EXPECT_EQ(SystemInfo::get_operatingSystem()->ToUtf8(), "iPhone OS 7.1.2");
    ShellKit::SetDeviceProfile(saved);

    EXPECT_EQ(SystemInfo::get_systemMemorySize(), GetPhysicalMemoryMB());
    EXPECT_GT(SystemInfo::get_systemMemorySize(), 0);

    const float savedVideo = g_GraphicsCaps.videoMemoryMB;
    // The fraction is cut off, not rounded: 255.9 reports 255 and 0.5 reports 0. A value too large
    // for int32_t, such as 1e20, reports 0.
    const struct
    {
        float megabytes;
        int32_t reported;
    } kVideo[] = {{255.9f, 255}, {16.0f, 16}, {0.5f, 0}, {1e20f, 0}};
    for (const auto& c : kVideo)
    {
        g_GraphicsCaps.videoMemoryMB = c.megabytes;
        EXPECT_EQ(SystemInfo::get_graphicsMemorySize(), c.reported) << c.megabytes;
    }
    // The graphics caps are global, so later tests need the old value back.
    g_GraphicsCaps.videoMemoryMB = savedVideo;
}
