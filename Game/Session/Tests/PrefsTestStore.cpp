/*
 * Keeps preferences in memory and answers the engine's preference calls from there. Install
 * connects the static handlers to the runtime; from then on managed reads and writes arrive at
 * them, turn their strings into UTF-8 and work on the one Store that TheStore returns. Tests reach
 * that same store directly to prepare values and refusals and to look at the outcome, so Reset is
 * needed between tests that must not see each other's data.
 */
#include "Game/Session/Tests/PrefsTestStore.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/Managed.h"

namespace PrefsTest
{
namespace
{
std::string Utf8(System::String* text) { return text ? text->ToUtf8() : std::string(); }

// Both setters end here. The refusal is checked first, so a refused write changes no value and is
// not listed in writes.
bool Write(System::String* key, Value value)
{
    Store& store = TheStore();
    const std::string name = Utf8(key);
    if (store.refused.count(name))
        return false;
    store.values[name] = std::move(value);
    store.writes.push_back(name);
    return true;
}

bool TrySetInt(System::String* key, int32_t value) { return Write(key, value); }
bool TrySetString(System::String* key, System::String* value) { return Write(key, Utf8(value)); }

// A key that holds a text gives the default, just like an absent key, since Number answers only
// for numbers.
int32_t GetInt(System::String* key, int32_t defaultValue)
{
    const std::optional<int32_t> number = Number(Utf8(key));
    return number ? *number : defaultValue;
}

System::String* GetString(System::String* key, System::String* defaultValue)
{
    const std::optional<std::string> text = Text(Utf8(key));
    // Builds a new managed string each time; a null default comes back as an empty string.
    return System::String::New(text ? *text : Utf8(defaultValue)).Get();
}

bool HasKey(System::String* key) { return TheStore().values.count(Utf8(key)) != 0; }
// Clears the values only: recorded writes and refusals stay, unlike with Reset.
void DeleteAll() { TheStore().values.clear(); }
} // namespace

void Install()
{
    // Makes repeated calls harmless, so each fixture can call Install without registering the
    // handlers twice.
    static bool s_Installed = false;
    if (s_Installed)
        return;
    s_Installed = true;
    Aotrun::AddInternalCall("KeltoEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", &TrySetInt);
    Aotrun::AddInternalCall("KeltoEngine.PlayerPrefs::TrySetSetString(System.String,System.String)", &TrySetString);
    Aotrun::AddInternalCall("KeltoEngine.PlayerPrefs::GetInt(System.String,System.Int32)", &GetInt);
    Aotrun::AddInternalCall("KeltoEngine.PlayerPrefs::GetString(System.String,System.String)", &GetString);
    Aotrun::AddInternalCall("KeltoEngine.PlayerPrefs::HasKey(System.String)", &HasKey);
    Aotrun::AddInternalCall("KeltoEngine.PlayerPrefs::DeleteAll()", &DeleteAll);
}

Store& TheStore()
{
    // Created on first use, so it is ready whichever caller comes first.
    static Store s_Store;
    return s_Store;
}

void Reset() { TheStore() = Store{}; }

void Remove(const std::string& key) { TheStore().values.erase(key); }

std::optional<Value> Find(const std::string& key)
{
    const auto found = TheStore().values.find(key);
    if (found == TheStore().values.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> Text(const std::string& key)
{
    const std::optional<Value> value = Find(key);
    if (!value || !std::holds_alternative<std::string>(*value))
        return std::nullopt;
    return std::get<std::string>(*value);
}

std::optional<int32_t> Number(const std::string& key)
{
    const std::optional<Value> value = Find(key);
    if (!value || !std::holds_alternative<int32_t>(*value))
        return std::nullopt;
    return std::get<int32_t>(*value);
}
} // namespace PrefsTest
