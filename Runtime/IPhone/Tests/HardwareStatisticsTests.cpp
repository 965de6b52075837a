// The hardware-statistics report: its body, and its one request per install
// to a configured HTTPS endpoint (a loopback server).
#include "Runtime/IPhone/HardwareStatistics.h"

#include "Runtime/PlatformServices/PlayerPrefs.h"
#include "Runtime/PlatformServices/iPhoneWWW.h"

#include "Runtime/PlatformServices/WWWConnection.h"

#include "Runtime/Serialization/WebStream/WWW.h"

#include "Runtime/Core/CommandLine/CommandLine.h"

#include "Platform/Net/Digest.h"
#include "Platform/Net/Tests/LoopbackServer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
// Gives the digest as lower-case hex, two digits a byte, the form in which the report's hash and
// uuid fields are compared.
std::string Md5Text(const std::string& text)
{
    uint8_t digest[Net::kMd5DigestLength];
    EXPECT_TRUE(Net::ComputeMd5(text.data(), text.size(), digest));
    // Each snprintf writes two digits and a terminator that the next one overwrites. The extra
    // byte holds the last terminator.
    char hex[2 * Net::kMd5DigestLength + 1];
    for (size_t i = 0; i < Net::kMd5DigestLength; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}
} // namespace

TEST(HardwareReport, BodyFieldsAreEscapedAndOrderedExactly)
{
    HardwareReportValues values;
    values.os = "Linux 6.1";
    values.cpu = "x86_64";
    values.gfxname = "llvmpipe (LLVM 15.0.6, 256 bits)";
    values.gfxvendor = "Mesa/X.org";
    values.gfxversion = "OpenGL ES 3.2";
    values.gfxdriver = "Mesa 22.3.6";
    values.cpucount = 8;
    values.ram = 24000;
    values.vram = 256;
    values.screenWidth = 1136;
    values.screenHeight = 640;
    values.depthTextures = true;
    values.shadowComparison = true;
    values.appId = "com.kelto.game";
    values.deviceId = "0123-device";
    values.model = "iPhone7,2";
    values.build = "1.2.0";
    const std::string salt = "0123456789012345678901234567";
    // Spaces become plus signs and the slash becomes %2f, while brackets, commas and dots stay as
    // they are. The hash is taken over the unescaped salt, device id, os, cpu, gfxname, gfxvendor
    // and gfxversion, joined without separators; gfxdriver is not part of it. The uuid covers only
    // the salt and the device id.
    const std::string expected =
        "os=Linux+6.1&cpu=x86_64&gfxname=llvmpipe+(LLVM+15.0.6,+256+bits)&gfxvendor=Mesa%2fX.org"
        "&gfxversion=OpenGL+ES+3.2&gfxdriver=Mesa+22.3.6&cpucount=8&ram=24000&vram=256&screen=1136+x+640"
        "&platform=8&flags=-1023407936&hash=" +
        Md5Text(salt + "0123-deviceLinux 6.1x86_64llvmpipe (LLVM 15.0.6, 256 bits)Mesa/X.orgOpenGL ES 3.2") +
        "&appId=com.kelto.game&uuid=" + Md5Text(salt + "0123-device") + "&model=iPhone7,2&kelto=3.8.2p3&build=1.2.0";
    const std::string body = BuildHardwareStatisticsBody(values, salt);
    EXPECT_EQ(body, expected);
    EXPECT_EQ(body.find("0123-device"), std::string::npos) << "no raw device identifier";

    // With both arguments false the value is 50331648 below the flags field above, which is bits
    // 24 and 25 together. The field is printed as a signed number, so it comes out negative.
    EXPECT_EQ(HardwareReportFlags(false, false), -1073739584);
    // A space turns into a plus sign and a real plus sign into %2b, so the two stay distinct. Hex
    // digits are lower case, and the tilde passes through.
    EXPECT_EQ(EscapeFormValue("a b@&;:<>=?\"'/\\!#%+\x7f\x01~"),
              "a+b%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%7f%01~");
    // The driver text is cut off, along with the space before it, only when it is found past index
    // 1. In the first row it is found at 14, which leaves the 13 characters of "OpenGL ES 3.2".
    // Found at 0 or 1, or not at all, the version stays whole.
    const struct
    {
        const char* version;
        const char* driver;
        const char* stripped;
    } kVersions[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"Mesa 22 tail", "Mesa 22", "Mesa 22 tail"}, // found at 0
        {"xMesa", "Mesa", "xMesa"},                  // found at 1
        {"OpenGL ES 3.2", "", "OpenGL ES 3.2"},      // an empty driver is found at 0
        {"OpenGL ES 3.2", "n/a", "OpenGL ES 3.2"},
    };
    for (const auto& version : kVersions)
        EXPECT_EQ(StripDriverFromVersion(version.version, version.driver), version.stripped) << version.version;
}

TEST(HardwareReport, SentOncePerInstallToAConfiguredHttpsEndpointOnly)
{
    NetTest::LoopbackServer server(true);
    // Guards body and type, which the request handler writes while the test body reads them.
    std::mutex mutex;
    std::string body, type;
    server.Routes().Post("/HWStats.cgi", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> lock(mutex);
        body = request.body;
        type = request.get_header_value("Content-Type");
        response.set_content("ok", "text/plain");
    });
    server.Start();
    NetTest::LoopbackServer plain;
    plain.Start();
    InstallIPhoneWWW();
    // The HTTPS request can complete only if the client accepts the loopback server's own
    // certificate.
    GetKeltoWWWSettings().trustedServerCertificates = NetTest::LoopbackServer::CertificatePem();
    HardwareStatisticsSettings& settings = GetHardwareStatisticsSettings();
    // The settings are shared by the whole process and edited through a reference, so a copy is
    // kept to put back at the end.
    const HardwareStatisticsSettings saved = settings;
    // A StatsDone mark left by an earlier run would suppress the report.
    PlayerPrefs::DeleteAll();

    WWW* slot = nullptr;
    // An empty, a plain HTTP and an FTP endpoint must each start no request and leave StatsDone
    // unset, so that a valid endpoint set later can still report.
    for (const std::string& endpoint : {std::string(), plain.Url("/HWStats.cgi"), std::string("ftp://127.0.0.1/x")})
    {
        settings.endpoint = endpoint;
        ReportHardwareStatistics(slot);
        EXPECT_EQ(slot, nullptr) << endpoint;
        EXPECT_FALSE(PlayerPrefs::GetBool("StatsDone", false)) << endpoint;
    }
    EXPECT_EQ(plain.RequestCount(), 0);

    settings.endpoint = server.Url("/HWStats.cgi");
    // The endpoint is valid by now, so only the -BatchMode argument can hold the report back. The
    // arguments are cleared straight after the call, or the real report below would be held back
    // too.
    const char* const kBatchRun[] = {"player", "-BatchMode"};
    SetupArgv(2, kBatchRun);
    ReportHardwareStatistics(slot);
    SetupArgv(0, nullptr);
    EXPECT_EQ(slot, nullptr) << "a batch run sends nothing";
    EXPECT_FALSE(PlayerPrefs::GetBool("StatsDone", false));

    ReportHardwareStatistics(slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(PlayerPrefs::GetBool("StatsDone", false)) << "marked before the request runs";
    ASSERT_TRUE(NetTest::PumpUntil([&] { return slot->IsDone(); })) << "the report never ended";
    EXPECT_EQ(slot->GetError(), nullptr) << slot->GetError();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The expected body is gathered afresh after the request, so this relies on the gathered
        // values being the same both times.
        EXPECT_EQ(body, BuildHardwareStatisticsBody(GatherHardwareReportValues(), settings.salt));
        EXPECT_EQ(type, "application/x-www-form-urlencoded");
    }
    // Releasing also nulls the slot, so the null check after the next call proves that no second
    // request was started.
    ReleaseHardwareStatisticsRequest(slot);
    EXPECT_EQ(slot, nullptr);

    ReportHardwareStatistics(slot);
    EXPECT_EQ(slot, nullptr) << "once per install";
    EXPECT_EQ(server.RequestCount(), 1);

    // Puts back the process-wide state this test changed: the settings, the preferences, the
    // certificate and the WWW factory.
    settings = saved;
    PlayerPrefs::DeleteAll();
    GetKeltoWWWSettings().trustedServerCertificates.clear();
    SetWWWFactory(nullptr);
}
