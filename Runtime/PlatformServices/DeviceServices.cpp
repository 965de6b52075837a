/*
 * Answers the engine's questions about the machine it runs on, such as language, memory, network
 * state and processor, and checks platform text. Several queries split into a step that asks the
 * platform and a pure function that maps the raw answer to the engine's value, so the mapping can
 * be called with given input. The language, processor name and memory size are cached in
 * file-level variables, each with a special value meaning "not asked yet".
 * ResetDeviceServicesCache puts those values back, so the next call asks the platform again.
 */
#include "Runtime/PlatformServices/DeviceServices.h"

#include "Platform/Net/Digest.h"
#include "Platform/Net/Reachability.h"
#include "Platform/ShellKit/DeviceIdentifier.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/PropertyValue.h"
#include "Platform/ShellKit/UserDefaults.h"

#include <atomic>
#include <cstring>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
// One past the highest number in kLanguages (39), so it cannot be mistaken for a listed language.
const int kUnknownLanguage = 40;

struct LanguageEntry
{
    // Two letters and the terminating null; the look-up compares the two letters only.
    char code[3];
    int number;
};

// In look-up order: the first match wins ("iw" and "he" share a number, as
// do "in" and "id", "nb" and "no", "hr" and "sr").
const LanguageEntry kLanguages[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
    {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
    {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
    {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};

const char kBackupAttribute[] = "user.com.apple.MobileBackup";

// The folders of the Debian font packages the project installs
// (fonts-liberation2, fonts-dejavu-core) and of their usual neighbours.
const char* const kSystemFontFolders[] = {
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype/liberation",
    "/usr/share/fonts/opentype",
    nullptr,
};

const char* const kFallbackFontNames[] = {
    "Hiragino Kaku Gothic ProN",
    ".Hiragino Kaku Gothic Interface",
    "Heiti TC",
    ".Sukhumvit Set UI",
    "AppleGothic",
    ".LastResort",
    "Liberation Sans",
    "DejaVu Sans",
    nullptr,
};

// -1 means not asked yet; 0 would not do, as it is the number of "af".
int s_SystemLanguage = -1;
std::string s_ProcessorType;
// Atomic because the memory query may be called from any thread, unlike the two caches above. 0
// means not known.
std::atomic<int> s_PhysicalMemoryMB{0};

int64_t QueryPhysicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // Widened before multiplying: with a 32-bit long, 1048576 pages of 4096 bytes (4 GiB) would
    // overflow.
    if (pages > 0 && pageSize > 0)
        return int64_t(pages) * int64_t(pageSize);
    struct sysinfo info;
    // totalram counts units of mem_unit bytes; a unit of 0 is taken as single bytes.
    if (::sysinfo(&info) == 0)
        return int64_t(info.totalram) * int64_t(info.mem_unit ? info.mem_unit : 1);
    return 0;
}

// Well-formed UTF-8 as the Unicode standard defines it: no overlong forms,
// no surrogates, nothing above U+10FFFF, no sequence cut short.
bool IsWellFormedUtf8(const unsigned char* text, size_t length)
{
    size_t i = 0;
    while (i < length)
    {
        const unsigned char lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra = 0;
        // The range allowed for the second byte alone. Some lead bytes narrow it below; later
        // bytes use the full 0x80 to 0xBF.
        unsigned char low = 0x80, high = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. They
        // end in the final else, as do stray continuation bytes.
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            // After 0xE0 a second byte under 0xA0 would be overlong; after 0xED one above 0x9F
            // would be a surrogate. ED A0 80, for example, would decode to U+D800 and is refused.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            // After 0xF0 a second byte under 0x90 would be overlong; after 0xF4 one above 0x8F
            // would pass U+10FFFF.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return false;
        // The length test must come first, as it keeps the reads of text[i + 1] and later bytes in
        // bounds. For E2 82 at the end of the text, 2 bytes remain and extra is 2, so the cut
        // sequence is refused.
        if (length - i <= extra || text[i + 1] < low || text[i + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k)
        {
            if (text[i + k] < 0x80 || text[i + k] > 0xBF)
                return false;
        }
        i += extra + 1;
    }
    return true;
}
} // namespace

int SystemLanguageFromCode(const std::string& language)
{
    if (language.size() < 2)
        return kUnknownLanguage;
    for (const LanguageEntry& entry : kLanguages)
    {
        // The comparison is case-sensitive and ignores what follows the two letters: "pt-BR"
        // matches "pt" and gives 28.
        if (language[0] == entry.code[0] && language[1] == entry.code[1])
            return entry.number;
    }
    return kUnknownLanguage;
}

int GetSystemLanguage()
{
    if (s_SystemLanguage >= 0)
        return s_SystemLanguage;
    // Stored before asking, so a missing, empty or non-text list is cached as unknown too and not
    // read again.
    s_SystemLanguage = kUnknownLanguage;
    const ShellKit::PropertyValue languages = ShellKit::UserDefaults::Standard().ValueForKey("AppleLanguages");
    if (languages.IsArray() && languages.Count() > 0 && languages.At(0).IsString())
        s_SystemLanguage = SystemLanguageFromCode(languages.At(0).AsString());
    return s_SystemLanguage;
}

int InternetReachabilityFromFlags(uint32_t flags)
{
    if (flags == 0 || !(flags & Net::kReachabilityReachable))
        return 0;
    // A link that still needs a connection counts as unreachable unless it is the carrier's:
    // reachable plus connection required gives 0, and the same with the WWAN flag gives 1.
    if ((flags & Net::kReachabilityConnectionRequired) && !(flags & Net::kReachabilityIsWWAN))
        return 0;
    if (flags & Net::kReachabilityIsWWAN)
        return 1;
    return 2;
}

int GetInternetReachability()
{
    uint32_t flags = 0;
    if (!Net::GetDefaultRouteReachabilityFlags(flags))
        return 0;
    return InternetReachabilityFromFlags(flags);
}

int ExcludeFromBackup(const std::string& path)
{
    const unsigned char exclude = 1;
    // Flags of 0 create the attribute or replace an existing one, so marking a file twice is no
    // error.
    return ::setxattr(path.c_str(), kBackupAttribute, &exclude, sizeof(exclude), 0);
}

bool IsSystemVersionInRange(const char* low, const char* high)
{
    const ShellKit::DeviceProfile& device = ShellKit::GetDeviceProfile();
    // The range is half open: from "7.0" to "8.0" includes 7.0 but not 8.0.
    return device.CompareSystemVersion(low ? low : "") >= 0 && device.CompareSystemVersion(high ? high : "") < 0;
}

int GetPhysicalMemoryMB()
{
    // Relaxed order is enough: the number guards no other data, and threads that race here merely
    // repeat the query.
    int cached = s_PhysicalMemoryMB.load(std::memory_order_relaxed);
    if (cached == 0)
    {
        // Bytes to MiB: 8589934592 >> 20 is 8192. A failed query stores 0, which the next call
        // reads as not known.
        cached = static_cast<int>(QueryPhysicalMemoryBytes() >> 20);
        s_PhysicalMemoryMB.store(cached, std::memory_order_relaxed);
    }
    return cached;
}

std::string ProcessorTypeFromArchitecture(const char* architecture)
{
    return architecture && architecture[0] ? std::string(architecture) : std::string("UNKNOWN");
}

std::string GetProcessorType()
{
    if (s_ProcessorType.empty())
    {
        struct utsname names;
        // names is filled only when uname succeeds, hence the null otherwise. That becomes
        // "UNKNOWN", which is not empty, so a failure is cached as well.
        s_ProcessorType = ProcessorTypeFromArchitecture(::uname(&names) == 0 ? names.machine : nullptr);
    }
    return s_ProcessorType;
}

std::string GetOperatingSystem() { return GetSystemName() + " " + GetSystemVersion(); }

std::string GetDeviceModel() { return ShellKit::GetDeviceProfile().model; }

std::string GetDeviceUniqueIdentifier() { return ShellKit::DeviceUniqueIdentifier(); }

std::string GetSystemName() { return ShellKit::GetDeviceProfile().systemName; }

std::string GetSystemVersion() { return ShellKit::GetDeviceProfile().systemVersion; }

bool ComputeMD5(const void* data, size_t length, uint8_t* out)
{
    Net::ComputeMd5(data, length, out);
    return true;
}

const char* const* GetSystemFontFolders() { return kSystemFontFolders; }

const char* const* GetFallbackFontNames() { return kFallbackFontNames; }

std::string StringFromNSString(const std::string* text)
{
    // Checked over the string's full size, so a null byte inside counts as an ordinary character;
    // NSStringFromUTF8 stops at the first one.
    if (!text || !IsWellFormedUtf8(reinterpret_cast<const unsigned char*>(text->data()), text->size()))
        return std::string();
    return *text;
}

std::string NSStringFromUTF8(const char* text)
{
    if (!text || !IsWellFormedUtf8(reinterpret_cast<const unsigned char*>(text), std::strlen(text)))
        return std::string();
    return text;
}

void ResetDeviceServicesCache()
{
    s_SystemLanguage = -1;
    s_ProcessorType.clear();
    s_PhysicalMemoryMB.store(0, std::memory_order_relaxed);
    // The generation is derived from the device model and cached in its own file, so it has to be
    // dropped separately.
    ResetDeviceGenerationCache();
}
