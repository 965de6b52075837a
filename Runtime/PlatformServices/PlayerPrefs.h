#pragma once
// PlayerPrefs: the engine's small persistent key-value store for scripts and
// the engine itself - 32-bit integers and strings under string keys, kept in
// the application's user-defaults store (ShellKit::UserDefaults::Standard).
// Nothing is cached here: each read asks the store and each write goes to it
// at once.
//
// Keys: every "@" is replaced by "_" before the store sees a key, so "a@b"
// and "a_b" name the same preference (files already stored rely on this).
//
// Types: integers are stored as 64-bit integer numbers, strings as strings.
// GetInt answers only numbers of an integer kind (a stored string of digits
// or a real gives the default), GetString only strings.
//
// Saving: the store reaches its file on Sync (every pause-state change and
// the shutdown) and, throttled, from SaveIfDue once per frame: a crash loses
// at most the last kSaveInterval seconds of changes. The file is written to a
// temporary file and renamed, so a crash during a save keeps the old file.
//
// The system's own values (the language list) live in the store's registered
// domain: DeleteAll removes the application's preferences only.
//
// Thread: main thread (scripts, the shell's pause entry, the player
// shutdown, the quality settings, the statistics report).

#include <cstdint>
#include <string>

class PlayerPrefs
{
public:
    // Seconds between two throttled saves.
    static constexpr double kSaveInterval = 1.0;

    // Both always answer true (the store takes any value).
    static bool SetInt(const std::string& key, int32_t value);
    static bool SetString(const std::string& key, const std::string& value);
    static bool SetString(const char* key, const char* value);

    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    // The empty string as the default.
    static std::string GetString(const char* key);

    // True when the store answers any value for the key, of whatever type.
    static bool HasKey(const std::string& key);
    // Removes every preference of the application, in the store's order.
    static void DeleteAll();

    // Writes the store's file now (when anything changed); the throttle
    // counts from here.
    static void Sync();
    // Writes the store's file when something changed and the last save is
    // kSaveInterval or more ago (on the engine's monotonic clock). True when
    // a save ran.
    static bool SaveIfDue();

    // Engine-internal yes/no values, stored as the strings "yes" and "no".
    // GetBool gives true for "yes", false for "no", else the default.
    static bool GetBool(const char* key, bool defaultValue);
    static void SetBool(const char* key, bool value);

    // The store's key for a preference key ("@" replaced by "_").
    static std::string MapKey(const std::string& key);

    // Opens the application's preferences file as the standard store (its
    // registered values carry over): "<bundle identifier>.plist" in the
    // preferences folder (GetPreferencesFolder), "kelto.player.plist" when
    // the bundle has no usable identifier. The folder is created; without
    // one the store stays in memory (logged). Main thread, at start-up.
    static void OpenStore();
    // The file OpenStore opens; empty when no folder is known.
    static std::string GetStorePath();
};
