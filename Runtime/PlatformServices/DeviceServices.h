#pragma once
// Small platform queries and services the rest of the engine calls without
// knowing the platform. The standard folders, the bundle path, the clock and
// the processor count live in Core (PlatformFolders.h, MonotonicClock.h,
// ProcessorCount.h); the launch storyboard name in EngineInterface.h.
//
// Cached values are computed on the first call and kept for the process.
// Thread: main thread, unless a function says otherwise.

#include <cstddef>
#include <cstdint>
#include <string>

// The system language as the scripting API numbers it (ISO 639-1 codes; 40
// for a language the table does not know), from the first entry of the
// user-defaults list "AppleLanguages". Cached.
int GetSystemLanguage();
// The number of a preferred-language entry such as "pt-BR": its first two
// characters looked up in the language table; 40 when unknown.
int SystemLanguageFromCode(const std::string& language);

// 0 not reachable, 1 reachable through the carrier's data network, 2
// reachable through a local network. Asked anew on every call.
int GetInternetReachability();
// The same answer from the platform's reachability flags (0: no flags).
int InternetReachabilityFromFlags(uint32_t flags);

// Marks the file so that backups skip it (the extended attribute
// "user.com.apple.MobileBackup" set to the single byte 1). The call's status:
// 0, or -1 with errno set (the file system may not keep such attributes).
int ExcludeFromBackup(const std::string& path);

// Whether the system version is at least low and below high, part by part
// numerically ("8.1" < "8.10").
bool IsSystemVersionInRange(const char* low, const char* high);

// Physical memory in MiB; 0 when it cannot be determined (then asked again
// on the next call). Cached. Any thread.
int GetPhysicalMemoryMB();
// The name of the machine's architecture ("x86_64", "aarch64"), or
// "UNKNOWN". Cached.
std::string GetProcessorType();
// The processor name for an architecture description; "UNKNOWN" for null or
// an empty one.
std::string ProcessorTypeFromArchitecture(const char* architecture);
// "<system name> <system version>".
std::string GetOperatingSystem();

// The device's own answers (the kit's device profile): hardware model,
// unique identifier (ShellKit/DeviceIdentifier.h: the vendor identifier, on
// systems before 7.0 one made per install), system name and version.
std::string GetDeviceModel();
std::string GetDeviceUniqueIdentifier();
std::string GetSystemName();
std::string GetSystemVersion();

// The device generation code of the running model (GetDeviceModel): a
// positive code for each model of the platform's table, else the unknown
// code of its family (iPhone, iPad, iPod), else 0. Cached once known (0 is
// computed again on the next call). DeviceGeneration.cpp.
constexpr int kUnknownIPhoneGeneration = 10001;
constexpr int kUnknownIPadGeneration = 10002;
constexpr int kUnknownIPodGeneration = 10003;
int GetDeviceGeneration();
// The code of one model string ("iPad3,4" gives 16).
int DeviceGenerationFromModel(const std::string& model);
// Forgets the cached code (ResetDeviceServicesCache does too).
void ResetDeviceGenerationCache();

// The MD5 digest (RFC 1321) of length bytes into the 16 bytes of out.
// Always true; data may be null when length is 0. Any thread.
bool ComputeMD5(const void* data, size_t length, uint8_t* out);

// Null-terminated lists of the system font folders and of the fallback font
// names, in search order. Static; any thread.
const char* const* GetSystemFontFolders();
const char* const* GetFallbackFontNames();

// Platform strings are UTF-8 texts here. Each gives the text, or the empty
// string for null or for bytes that are not well-formed UTF-8. Any thread.
std::string StringFromNSString(const std::string* text);
std::string NSStringFromUTF8(const char* text);

// Forgets the cached language, processor type, memory size and generation
// code (tests).
void ResetDeviceServicesCache();
