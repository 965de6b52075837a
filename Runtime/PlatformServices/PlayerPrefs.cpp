/*
 * Implements the preferences on top of the standard user-defaults store. Keys given by callers
 * pass through MapKey, and typed reads and writes then go straight to the store. Sync and
 * SaveIfDue share one save clock, so a save by either delays the next throttled one. OpenStore
 * points the store at its file and restarts that clock.
 */
#include "Runtime/PlatformServices/PlayerPrefs.h"

#include "Platform/ShellKit/Bundle.h"
#include "Platform/ShellKit/PropertyValue.h"
#include "Platform/ShellKit/UserDefaults.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Time/MonotonicClock.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
// Number type codes of an integer kind: char, int, short, long and long
// long, signed or unsigned.
const char kIntegerTypeCodes[] = "cCiIsSlLqQ";
const char kDefaultStoreName[] = "kelto.player";

// The time of the last save; the first SaveIfDue counts from its own call.
double s_LastSaveTime = 0;
// Tells "no save time yet" apart from a real time of 0.
bool s_SaveClockStarted = false;

ShellKit::UserDefaults& PreferencesStore() { return ShellKit::UserDefaults::Standard(); }

void NoteSave(double now)
{
    s_LastSaveTime = now;
    s_SaveClockStarted = true;
}
} // namespace

std::string PlayerPrefs::MapKey(const std::string& key)
{
    std::string mapped = key;
    // The search resumes after each replaced character, so one pass is enough: "a@b@" becomes
    // "a_b_".
    for (size_t at = mapped.find('@'); at != std::string::npos; at = mapped.find('@', at + 1))
        mapped[at] = '_';
    return mapped;
}

bool PlayerPrefs::SetInt(const std::string& key, int32_t value)
{
    PreferencesStore().SetInteger(MapKey(key), static_cast<int64_t>(value));
    return true;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    PreferencesStore().SetString(MapKey(key), value);
    return true;
}

bool PlayerPrefs::SetString(const char* key, const char* value)
{
    // Null pointers must not reach the std::string constructor; a null key becomes the empty key.
    return SetString(std::string(key ? key : ""), std::string(value ? value : ""));
}

// The stored value's type code decides, and a code outside the integer list gives the default. A
// wider integer is cut, not refused: 4294967297 reads as 1.
int32_t PlayerPrefs::GetInt(const std::string& key, int32_t defaultValue)
{
    const ShellKit::PropertyValue value = PreferencesStore().ValueForKey(MapKey(key));
    const char code = value.NumberTypeCode();
    // The test for 0 is needed because strchr also finds the terminating NUL, so code 0 would pass
    // as an integer.
    if (code == 0 || !std::strchr(kIntegerTypeCodes, code))
        return defaultValue;
    // A number's int value: the low 32 bits of a wider integer.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.AsInteger())));
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    const ShellKit::PropertyValue value = PreferencesStore().ValueForKey(MapKey(key));
    // Nothing is converted: a key holding an integer gives the default here, although HasKey
    // answers true.
    return value.IsString() ? value.AsString() : defaultValue;
}

std::string PlayerPrefs::GetString(const char* key) { return GetString(std::string(key ? key : ""), std::string()); }

bool PlayerPrefs::HasKey(const std::string& key) { return PreferencesStore().HasValue(MapKey(key)); }

void PlayerPrefs::DeleteAll()
{
    // The application's own keys only: the registered (system) domain keeps
    // the language list and whatever else the system put there.
    const std::vector<std::string> keys = PreferencesStore().AllKeys();
    // The keys come from the store already mapped, so MapKey is not applied again. The list is a
    // copy, so removing entries does not disturb the loop.
    for (size_t i = 0; i < keys.size(); ++i)
        PreferencesStore().RemoveObject(keys[i]);
}

void PlayerPrefs::Sync()
{
    PreferencesStore().Synchronize();
    NoteSave(GetTimeSinceStartup());
}

bool PlayerPrefs::SaveIfDue()
{
    const double now = GetTimeSinceStartup();
    // The first call only starts the clock. Started at 5.0 s, a call at 5.9 s returns false and
    // one at 6.0 s saves.
    if (!s_SaveClockStarted)
        NoteSave(now);
    if (now - s_LastSaveTime < kSaveInterval)
        return false;
    // Set before the write and whatever its outcome, so the next attempt is a full interval away.
    NoteSave(now);
    PreferencesStore().Synchronize();
    return true;
}

bool PlayerPrefs::GetBool(const char* key, bool defaultValue)
{
    // The comparison is exact: a missing key, a stored integer or "YES" all end at the default.
    const std::string text = GetString(key);
    if (text == "yes")
        return true;
    if (text == "no")
        return false;
    return defaultValue;
}

void PlayerPrefs::SetBool(const char* key, bool value) { SetString(key, value ? "yes" : "no"); }

std::string PlayerPrefs::GetStorePath()
{
    std::string name = ShellKit::Bundle::Main().GetIdentifier();
    // The identifier names a file: nothing that leaves the folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        name = kDefaultStoreName;
    // An empty folder must give an empty path, which OpenStore takes as memory only, rather than a
    // bare file name.
    const std::string folder = GetPreferencesFolder();
    return folder.empty() ? std::string() : AppendPathName(folder, name + ".plist");
}

void PlayerPrefs::OpenStore()
{
    const std::string path = GetStorePath();
    std::error_code error;
    if (path.empty())
        ErrorString("No folder for the player preferences: they are kept in memory only");
    else if (!std::filesystem::create_directories(GetParentPath(path), error) && error)
        ErrorString(("Cannot create the player preferences folder " + GetParentPath(path) + ": " + error.message())
                        .c_str());
    // Reached after either error as well: both are logged, and neither stops start-up.
    ShellKit::UserDefaults::SetStandardPath(path);
    s_SaveClockStarted = false;
}
