#pragma once
// KeltoEngine.PlayerPrefs: small persistent settings of the game, integers
// and strings under string keys, kept in the device's preference store. Every
// "@" in a key reads and writes the key with "_" in its place ("a@b" and
// "a_b" are one preference): stored files rely on it. A null key or string is
// the empty string. A read of the other type, or of a missing key, gives the
// default. Writes reach the store at once and its file within a second.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
// Raised when the store refuses a value (the device's store never does).
class PlayerPrefsException : public System::Exception
{
    KELTO_MANAGED_CLASS(PlayerPrefsException, System::Exception)
};

class PlayerPrefs : public System::Object
{
    KELTO_MANAGED_CLASS(PlayerPrefs, System::Object)

    KELTO_METHOD(public_static, void, SetInt, (Aotrun::Ref<System::String> key, int32_t value));
    KELTO_METHOD(public_static, int32_t, GetInt, (Aotrun::Ref<System::String> key, int32_t defaultValue));
    KELTO_METHOD(public_static, int32_t, GetInt, (Aotrun::Ref<System::String> key));
    KELTO_METHOD(public_static, void, SetString, (Aotrun::Ref<System::String> key, Aotrun::Ref<System::String> value));
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, GetString,
                 (Aotrun::Ref<System::String> key, Aotrun::Ref<System::String> defaultValue));
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, GetString, (Aotrun::Ref<System::String> key));
    KELTO_METHOD(public_static, bool, HasKey, (Aotrun::Ref<System::String> key));
    KELTO_METHOD(public_static, void, DeleteAll, ());

    KELTO_METHOD(private_static, bool, TrySetInt, (Aotrun::Ref<System::String> key, int32_t value));
    KELTO_METHOD(private_static, bool, TrySetSetString,
                 (Aotrun::Ref<System::String> key, Aotrun::Ref<System::String> value));
};
} // namespace KeltoEngine
