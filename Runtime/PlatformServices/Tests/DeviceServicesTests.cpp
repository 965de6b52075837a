/*
 * Checks the device services against fixed tables and a staged device. A test puts its input into
 * the ShellKit device profile, the registered user defaults or the network interface list, then
 * asks the query that reads it. The system language and the device generation are kept after the
 * first query, so a test that changes their input must call ResetDeviceServicesCache before it
 * sees the new answer. The conversions that take their input as an argument are called directly,
 * case by case.
 */
#include "Runtime/PlatformServices/DeviceServices.h"

#include "ServicesTestFolder.h"

#include "Platform/Net/Reachability.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/PropertyValue.h"
#include "Platform/ShellKit/UserDefaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sys/xattr.h>

namespace
{
// The cache is cleared on both sides of a test, so no answer kept by one test reaches the next,
// whatever the order they run in.
class DeviceServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetDeviceServicesCache(); }
    // Puts back the default profile and takes away the staged interfaces. Registered languages are
    // not undone, so a test that depends on them has to set its own.
    void TearDown() override
    {
        ResetDeviceServicesCache();
        ShellKit::SetDeviceProfile(ShellKit::DeviceProfile());
        Net::SetNetworkInterfacesForTests(nullptr);
    }

    // Registers the codes, most preferred first, as the AppleLanguages array. An empty list
    // registers an empty array, which stands for a device without a preferred language.
    static void SetPreferredLanguages(std::initializer_list<const char*> languages)
    {
        ShellKit::PropertyValue list = ShellKit::PropertyValue::MakeArray();
        for (const char* language : languages)
            list.Append(ShellKit::PropertyValue(language));
        ShellKit::PropertyValue registered = ShellKit::PropertyValue::MakeDictionary();
        registered.Set("AppleLanguages", list);
        ShellKit::UserDefaults::Standard().RegisterDefaults(registered);
    }
};
} // namespace

TEST_F(DeviceServicesTest, LanguageTable)
{
    // Several codes may share a number: "he" and the older "iw" give 17, "id" and the older "in"
    // give 20, "no" and "nb" give 26, "hr" and "sr" give 31. A region does not change the answer
    // for "en-GB", which gives 10 like "en".
    const struct
    {
        const char* code;
        int number;
    } kCases[] = {
        {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh-Hans", 6}, {"hr", 31},
        {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"en-GB", 10}, {"et", 11}, {"fo", 12}, {"fi", 13},
        {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20},
        {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26},
        {"pl", 27}, {"pt-BR", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34},
        {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
        // Unknown codes, a single letter, capitals and nothing all give 40.
        {"xx", 40}, {"e", 40}, {"EN", 40}, {"", 40}, {"ga", 40},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(SystemLanguageFromCode(c.code), c.number) << '"' << c.code << '"';
}

TEST_F(DeviceServicesTest, SystemLanguageComesFromTheFirstPreferredLanguageOnce)
{
    // "pt-BR" comes first and gives 28, so "en" is not used. Registering "ja" changes nothing
    // until the cache is reset; then the answer is 22.
    SetPreferredLanguages({"pt-BR", "en"});
    EXPECT_EQ(GetSystemLanguage(), 28);
    SetPreferredLanguages({"ja"});
    EXPECT_EQ(GetSystemLanguage(), 28); // kept for the process
    ResetDeviceServicesCache();
    EXPECT_EQ(GetSystemLanguage(), 22);
    ResetDeviceServicesCache();
    // No preferred language gives 40, the same answer as an unknown code.
    SetPreferredLanguages({});
    EXPECT_EQ(GetSystemLanguage(), 40);
}

TEST_F(DeviceServicesTest, ReachabilityFromFlags)
{
    const uint32_t reachable = Net::kReachabilityReachable;
    const uint32_t required = Net::kReachabilityConnectionRequired;
    const uint32_t wwan = Net::kReachabilityIsWWAN;
    // Without the reachable flag the answer is 0. Reachable with WWAN gives 1 even if a connection
    // is still required; reachable alone gives 2, but drops to 0 when a connection is required.
    const struct
    {
        uint32_t flags;
        int answer;
    } kCases[] = {
        {0, 0}, {wwan, 0}, {required, 0}, {reachable | required, 0}, {reachable | required | wwan, 1},
        {reachable | wwan, 1}, {reachable, 2},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(InternetReachabilityFromFlags(c.flags), c.answer) << std::hex << c.flags;

    // The same three answers from interface lists: "lo" alone does not count as a network, "wlan0"
    // beside it gives 2 and "wwan0" gives 1. This answer follows each new list without a cache
    // reset.
    const std::vector<Net::NetworkInterfaceState> airplane{{"lo", true, true, true}};
    const std::vector<Net::NetworkInterfaceState> wifi{{"lo", true, true, true}, {"wlan0", true, false, true}};
    const std::vector<Net::NetworkInterfaceState> cellular{{"wwan0", true, false, true}};
    Net::SetNetworkInterfacesForTests(&airplane);
    EXPECT_EQ(GetInternetReachability(), 0);
    Net::SetNetworkInterfacesForTests(&wifi);
    EXPECT_EQ(GetInternetReachability(), 2);
    Net::SetNetworkInterfacesForTests(&cellular);
    EXPECT_EQ(GetInternetReachability(), 1);
}

TEST_F(DeviceServicesTest, Md5OfBytes)
{
    uint8_t digest[16];
    // The length 3 leaves out the terminating null, which would change the digest.
    EXPECT_TRUE(ComputeMD5("abc", 3, digest));
    const uint8_t expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                  0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    // Compared as vectors because EXPECT_EQ on two arrays would compare their addresses.
    EXPECT_EQ(std::vector<uint8_t>(digest, digest + 16), std::vector<uint8_t>(expected, expected + 16));
}

TEST_F(DeviceServicesTest, DeviceFactsFollowTheDeviceProfile)
{
    ShellKit::DeviceProfile device;
    device.model = "iPad4,7";
    device.systemName = "iPhone OS";
    device.systemVersion = "8.1.2";
    device.identifierForVendor = "A-B-C";
    ShellKit::SetDeviceProfile(device);
    EXPECT_EQ(GetOperatingSystem(), "iPhone OS 8.1.2");
    EXPECT_EQ(GetDeviceModel(), "iPad4,7");
    EXPECT_EQ(GetDeviceUniqueIdentifier(), "A-B-C");
    // The lower bound is included and the upper one is not: 8.1.2 lies in the range from 8.1.2 but
    // not in the one up to 8.1.2. Parts compare as numbers, so 8.10 is above 8.1.2.
    EXPECT_TRUE(IsSystemVersionInRange("8.0", "9.0"));
    EXPECT_TRUE(IsSystemVersionInRange("8.1.2", "8.10"));
    EXPECT_FALSE(IsSystemVersionInRange("8.1.3", "9.0"));
    EXPECT_FALSE(IsSystemVersionInRange("7.0", "8.1.2"));

    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    EXPECT_EQ(GetPhysicalMemoryMB(), GetPhysicalMemoryMB());
    EXPECT_NE(GetProcessorType(), "");
    EXPECT_EQ(ProcessorTypeFromArchitecture(nullptr), "UNKNOWN");
    EXPECT_EQ(ProcessorTypeFromArchitecture(""), "UNKNOWN");
    EXPECT_EQ(ProcessorTypeFromArchitecture("arm64"), "arm64");
}

TEST_F(DeviceServicesTest, GenerationCodesFollowTheModelTableThenTheFamily)
{
    // A model missing from the table falls back to its family: 10001 for "iPhone8,1", 10002 for
    // "iPad5,2", 10003 for "iPod4,2". A name of no family, or an empty one, gives 0. "iPad2,"
    // shows that the digits after the comma may be missing.
    const struct
    {
        const char* model;
        int code;
    } kCases[] = {
        {"iPhone2,1", 3},  {"iPhone2,2", 10001}, {"iPhone3,3", 8},   {"iPhone4,1", 11},  {"iPhone5,2", 13},
        {"iPhone5,3", 17}, {"iPhone6,1", 18},    {"iPhone7,2", 21},  {"iPhone7,1", 22},  {"iPod1,1", 4},
        {"iPod2,1", 5},    {"iPod3,1", 6},       {"iPod4,1", 9},     {"iPod4,2", 10003}, {"iPod5,1", 14},
        {"iPad1,1", 7},    {"iPad2,4", 10},      {"iPad2,5", 15},    {"iPad3,3", 12},    {"iPad3,4", 16},
        {"iPad4,3", 19},   {"iPad4,4", 20},      {"iPad4,6", 20},    {"iPad4,7", 23},    {"iPad5,2", 10002},
        {"iPad5,3", 24},   {"iPhone8,1", 10001}, {"x86_64", 0},      {"", 0},            {"iPad2,", 10},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(DeviceGenerationFromModel(c.model), c.code) << c.model;

    ShellKit::DeviceProfile device;
    device.model = "iPad3,4";
    ShellKit::SetDeviceProfile(device);
    EXPECT_EQ(GetDeviceGeneration(), 16);
    // The new profile alone does not change the answer: 16 stays until the cache is reset, then
    // "iPhone6,2" gives 18.
    device.model = "iPhone6,2";
    ShellKit::SetDeviceProfile(device);
    EXPECT_EQ(GetDeviceGeneration(), 16) << "kept for the run";
    ResetDeviceServicesCache();
    EXPECT_EQ(GetDeviceGeneration(), 18);
}

TEST_F(DeviceServicesTest, FontListsAreNullTerminatedInSearchOrder)
{
    std::vector<std::string> folders, names;
    // The list carries no count; the null pointer at its end is what stops the loop, so a list
    // without one would be read past its end.
    for (const char* const* folder = GetSystemFontFolders(); *folder; ++folder)
        folders.push_back(*folder);
    for (const char* const* name = GetFallbackFontNames(); *name; ++name)
        names.push_back(*name);
    // Whole lists are compared, so a changed order fails as well as a missing entry.
    EXPECT_EQ(folders, (std::vector<std::string>{"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/dejavu",
                                                 "/usr/share/fonts/truetype/liberation", "/usr/share/fonts/opentype"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Hiragino Kaku Gothic ProN", ".Hiragino Kaku Gothic Interface",
                                               "Heiti TC", ".Sukhumvit Set UI", "AppleGothic", ".LastResort",
                                               "Liberation Sans", "DejaVu Sans"}));
}

TEST_F(DeviceServicesTest, StringConversionsGiveEmptyForNullAndMalformedText)
{
    // The well-formed cases include sequences of two, three and four bytes. Malformed text is
    // refused whole: "a" followed by a stray byte gives "", not "a".
    const struct
    {
        const char* text;
        bool wellFormed;
    } kCases[] = {
        {"", true},
        {"plain", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"\xC3", false},             // cut short
        {"\xC0\xAF", false},         // overlong
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xFF", false},
        {"a\x80", false},
    };
    for (const auto& c : kCases)
    {
        // Both directions follow one rule, so they share the expected text: the input unchanged,
        // or "" when it is malformed.
        const std::string expected = c.wellFormed ? c.text : "";
        const std::string text = c.text;
        EXPECT_EQ(NSStringFromUTF8(c.text), expected) << c.text;
        EXPECT_EQ(StringFromNSString(&text), expected) << c.text;
    }
    EXPECT_EQ(NSStringFromUTF8(nullptr), "");
    EXPECT_EQ(StringFromNSString(nullptr), "");
}

TEST_F(DeviceServicesTest, ExcludeFromBackupMarksTheFile)
{
    ServicesTestFolder folder;
    const std::string path = folder.Path() + "/cache.bin";
    std::ofstream(path) << "x";
    const int status = ExcludeFromBackup(path);
    // errno is read right after the call, before anything else can overwrite it. Only a file
    // system without such attributes skips the test; other failures reach the assertion below.
    if (status != 0 && errno == ENOTSUP)
        GTEST_SKIP() << "the file system keeps no user attributes";
    ASSERT_EQ(status, 0);
    unsigned char value = 0;
    // With a buffer of one byte, getxattr returns 1 only if the stored value is exactly one byte
    // long; a longer one would fail with -1.
    EXPECT_EQ(::getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(ExcludeFromBackup(folder.Path() + "/missing"), -1);
}
