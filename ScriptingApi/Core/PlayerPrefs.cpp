// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/PlayerPrefs.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// Reports a refused write to the script as a managed exception, with what as its message. The
// setters call it after their Try call has given false, so a lost value does not pass unnoticed.
void RaiseRefused(const char* what)
{
    Raise<PlayerPrefsException>(what);
}
} // namespace

// Hands back the store's answer as it is: false means the value was refused. The wrapper raises
// nothing of its own, so a caller that drops the result also drops the failure.
bool PlayerPrefs::TrySetInt(Ref<System::String> key, int32_t value)
{
    return KELTO_ICALL(bool (*)(System::String*, int32_t),
                       "KeltoEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)")(key.Get(), value);
}

// The name, doubled "Set" included, also stands in the signature string the call is looked up by.
// Changing the spelling in that string would ask for a different internal call.
bool PlayerPrefs::TrySetSetString(Ref<System::String> key, Ref<System::String> value)
{
    return KELTO_ICALL(bool (*)(System::String*, System::String*),
                       "KeltoEngine.PlayerPrefs::TrySetSetString(System.String,System.String)")(key.Get(),
                                                                                                 value.Get());
}

// SetInt("level", 3) returns normally when TrySetInt gives true and raises PlayerPrefsException
// when it gives false.
void PlayerPrefs::SetInt(Ref<System::String> key, int32_t value)
{
    if (!TrySetInt(key, value))
        RaiseRefused("Could not store preference value");
}

void PlayerPrefs::SetString(Ref<System::String> key, Ref<System::String> value)
{
    if (!TrySetSetString(key, value))
        RaiseRefused("Could not store preference value");
}

int32_t PlayerPrefs::GetInt(Ref<System::String> key, int32_t defaultValue)
{
    return KELTO_ICALL(int32_t (*)(System::String*, int32_t),
                       "KeltoEngine.PlayerPrefs::GetInt(System.String,System.Int32)")(key.Get(), defaultValue);
}

// A missing key reads as 0, the same as a stored 0; HasKey tells the two apart.
int32_t PlayerPrefs::GetInt(Ref<System::String> key) { return GetInt(key, 0); }

Ref<System::String> PlayerPrefs::GetString(Ref<System::String> key, Ref<System::String> defaultValue)
{
    return KELTO_ICALL(System::String* (*)(System::String*, System::String*),
                       "KeltoEngine.PlayerPrefs::GetString(System.String,System.String)")(key.Get(),
                                                                                          defaultValue.Get());
}

Ref<System::String> PlayerPrefs::GetString(Ref<System::String> key) { return GetString(key, ""_s); }

bool PlayerPrefs::HasKey(Ref<System::String> key)
{
    return KELTO_ICALL(bool (*)(System::String*), "KeltoEngine.PlayerPrefs::HasKey(System.String)")(key.Get());
}

// Returns no status, so unlike the setters it has no refusal to report.
void PlayerPrefs::DeleteAll() { KELTO_ICALL(void (*)(), "KeltoEngine.PlayerPrefs::DeleteAll()")(); }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::PlayerPrefsException, "KeltoEngine", "KeltoEngine", "PlayerPrefsException") {}
// A C# static class: abstract and sealed.
KELTO_REGISTER_CLASS(KeltoEngine::PlayerPrefs, "KeltoEngine", "KeltoEngine", "PlayerPrefs")
{
    c.Abstract().Sealed();
}
