// The shell's device facts: model to generation to density, the start-up
// rendering size and the device identifier.
#include "Classes/DeviceInfo.h"

#include "Classes/ShellState.h"
#include "Classes/Tests/ShellTestFixture.h"
#include "Platform/ShellKit/DeviceGeneration.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <string>

namespace
{
// Checks what the shell reports about the device by swapping in a made-up profile and asking the
// shell's query functions again. Model strings are mapped to a generation and the generation to a
// density, and the generation also steers the start-up rendering size. Answers are kept between
// queries, so each change of profile or defaults file has to be followed by a reset.
struct ModelCase
{
    const char* model;
    int generation;
    float dpi;
};

// Models missing from the known list fall back by family: iPhone7,3 gives 10001, iPad5,1 gives
// 10002 and iPod7,1 gives 10003, each with a usable density. A name of no family gives generation
// 0 and density -1.
const ModelCase kModelCases[] = {
    {"iPhone2,1", 3, 163},   {"iPhone3,1", 8, 326},    {"iPhone5,2", 13, 326},  {"iPhone5,3", 17, 326},
    {"iPhone7,2", 21, 326},  {"iPhone7,1", 22, 401},   {"iPhone7,3", 10001, 326}, {"iPod4,1", 9, 326},
    {"iPod5,1", 14, 326},    {"iPod7,1", 10003, 326},  {"iPad1,1", 7, 132},     {"iPad2,4", 10, 132},
    {"iPad2,5", 15, 163},    {"iPad3,3", 12, 264},     {"iPad3,4", 16, 264},    {"iPad4,4", 20, 326},
    {"iPad4,7", 23, 326},    {"iPad5,1", 10002, 264},  {"iPad5,3", 24, 264},    {"x86_64", 0, -1},
};

class DeviceInfoTest : public ShellTest
{
protected:
    // Starts from the current profile so that unrelated fields keep their values. The version
    // flags must follow the profile's version, and the reset comes last so that the next query
    // sees both.
    void UseDevice(const char* model, const char* version)
    {
        ShellKit::DeviceProfile profile = ShellKit::GetDeviceProfile();
        profile.model = model;
        profile.systemVersion = version;
        profile.identifierForVendor = "VENDOR-ID";
        ShellKit::SetDeviceProfile(profile);
        SetOSVersionFlags(version);
        ResetDeviceInfo();
    }
};
} // namespace

TEST_F(DeviceInfoTest, ModelGivesGenerationAndDensity)
{
    for (const ModelCase& c : kModelCases)
    {
        UseDevice(c.model, "8.1");
        EXPECT_EQ(KeltoDeviceGeneration(), c.generation) << c.model;
        EXPECT_EQ(KeltoScreenDPI(), c.dpi) << c.model;
        EXPECT_STREQ(KeltoDeviceModel(), c.model);
    }
    EXPECT_EQ(ShellKit::ScreenDPIFromGeneration(99), -1.0f);
}

TEST_F(DeviceInfoTest, RequestedResolutionFollowsTheSettingAndGeneration)
{
    struct Case
    {
        int setting, generation;
        unsigned width, height;
    };
    // Settings 5 to 7 are fixed sizes that ignore the screen. Settings 3 and 4 scale it by
    // generation: on 640x960, setting 3 gives 0.6 for generation 8 (384x576) but 0.5 for
    // generation 7, and setting 4 gives 0.8 and 0.75.
    const Case cases[] = {
        {5, 21, 320, 480}, {6, 21, 640, 960}, {7, 21, 768, 1024}, {3, 8, 384, 576}, {3, 7, 320, 480},
        {3, 21, 480, 720}, {4, 7, 480, 720},  {4, 8, 512, 768},   {4, 21, 640, 960}, {0, 21, 640, 960},
    };
    for (const Case& c : cases)
    {
        unsigned width = 0, height = 0;
        RequestedResolutionFor(c.setting, c.generation, 640, 960, &width, &height);
        EXPECT_EQ(width, c.width) << "setting " << c.setting << " generation " << c.generation;
        EXPECT_EQ(height, c.height) << "setting " << c.setting << " generation " << c.generation;
    }
    // The device's own: the main screen is 16 x 24 pixels here.
    Engine().targetResolutionSetting = 3;
    UseDevice("iPhone3,1", "8.1");
    unsigned width = 0, height = 0;
    KeltoRequestedResolution(&width, &height);
    // The scale is 0.6 and fractions are cut off: 16 * 0.6 = 9.6 gives 9, 24 * 0.6 = 14.4 gives
    // 14.
    EXPECT_EQ(width, 9u);
    EXPECT_EQ(height, 14u);
}

TEST_F(DeviceInfoTest, IdentifierIsTheVendorsOrARandomOnePerInstall)
{
    UseDevice("iPhone7,2", "8.1");
    EXPECT_STREQ(KeltoDeviceUniqueIdentifier(), "VENDOR-ID");
    EXPECT_STREQ(KeltoSystemVersion(), "8.1");

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kelto-install-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ShellKit::UserDefaults::SetStandardPath((folder / "a.plist").string());
    // With system version 6.1 the vendor identifier is not used, although the profile still has
    // one.
    UseDevice("iPhone3,1", "6.1");
    const std::string first = KeltoDeviceUniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_NE(first.find_first_not_of('0'), std::string::npos) << "made from random bits";
    // The reset drops the remembered answer, so an equal identifier must have come from the
    // defaults file.
    ResetDeviceInfo();
    EXPECT_EQ(KeltoDeviceUniqueIdentifier(), first) << "kept for the install";

    ShellKit::UserDefaults::SetStandardPath((folder / "b.plist").string());
    ResetDeviceInfo();
    EXPECT_NE(KeltoDeviceUniqueIdentifier(), first) << "another install, another identifier";
    ShellKit::UserDefaults::SetStandardPath("");
    std::filesystem::remove_all(folder);
}
