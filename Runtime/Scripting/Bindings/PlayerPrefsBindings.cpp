// Internal calls of KeltoEngine.PlayerPrefs over the platform's preference
// store. Keys are mapped by the store ("@" becomes "_"); a null key or value
// is the empty string.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/PlatformServices/PlayerPrefs.h"

#include <cstdint>
#include <string>

namespace
{
// Keys and string values from scripts go through this one conversion, so the store sees only
// UTF-8. The result is an owning std::string and stays valid after the temporary ICallStringArg is
// gone.
std::string Text(System::String* text) { return ICallStringArg(text).ToUTF8(); }

// Hands the store's own bool back to the managed caller. Nothing here raises an exception on a
// false result.
bool PlayerPrefs_CUSTOM_TrySetInt(System::String* key, int32_t value) { return PlayerPrefs::SetInt(Text(key), value); }

// The doubled "Set" is part of the registered method name, so renaming it means changing the
// registration and the managed declaration together.
bool PlayerPrefs_CUSTOM_TrySetSetString(System::String* key, System::String* value)
{
    return PlayerPrefs::SetString(Text(key), Text(value));
}

int32_t PlayerPrefs_CUSTOM_GetInt(System::String* key, int32_t defaultValue)
{
    return PlayerPrefs::GetInt(Text(key), defaultValue);
}

// The default makes the same trip through UTF-8 as a stored value. The caller gets a string built
// from the store's answer, not the defaultValue object it passed in.
System::String* PlayerPrefs_CUSTOM_GetString(System::String* key, System::String* defaultValue)
{
    return CreateScriptingString(PlayerPrefs::GetString(Text(key), Text(defaultValue)));
}

bool PlayerPrefs_CUSTOM_HasKey(System::String* key) { return PlayerPrefs::HasKey(Text(key)); }

void PlayerPrefs_CUSTOM_DeleteAll() { PlayerPrefs::DeleteAll(); }
} // namespace

// These lines stand outside the unnamed namespace because RegisterAllInternalCalls, in another
// source file, calls the resulting functions by name: PlayerPrefs with TrySetInt is called there
// as Register_KeltoEngine_PlayerPrefs_TrySetInt.
KELTO_REGISTER_ICALL(PlayerPrefs, TrySetInt, PlayerPrefs_CUSTOM_TrySetInt)
KELTO_REGISTER_ICALL(PlayerPrefs, TrySetSetString, PlayerPrefs_CUSTOM_TrySetSetString)
KELTO_REGISTER_ICALL(PlayerPrefs, GetInt, PlayerPrefs_CUSTOM_GetInt)
KELTO_REGISTER_ICALL(PlayerPrefs, GetString, PlayerPrefs_CUSTOM_GetString)
KELTO_REGISTER_ICALL(PlayerPrefs, HasKey, PlayerPrefs_CUSTOM_HasKey)
KELTO_REGISTER_ICALL(PlayerPrefs, DeleteAll, PlayerPrefs_CUSTOM_DeleteAll)
