/*
 * Answers typed reads of an area and key from two layers of JSON tables. The getters share Find,
 * which fills the static tables as it goes and returns the raw boxed value or null. Each getter
 * then checks the value's runtime type and logs only when a value is present but unfit; an absent
 * one gives the default silently. Tables stay cached until cctor runs again, so a file changed
 * during the run goes unnoticed.
 */
#include "Game/Core/GameSettings.h"

#include "Game/DataIO/JsonCodec.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Rendering/TextAsset.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/IO/File.h"

#include <cmath>

namespace Game
{
using KeltoEngine::Debug;
using System::String;
using System::Collections::Hashtable;

void GameSettings::cctor()
{
    Statics().homeAreas = nullptr;
    Statics().assetAreas = New<Hashtable>();
}

Ref<Hashtable> GameSettings::ReadObject(Ref<String> json, Ref<String> source)
{
    Ref<Hashtable> table;
    // A decode that throws and one that yields something other than an object both leave table
    // null, so the single check below covers both and callers always get a table.
    TryCatch<System::Exception>([&] { table = As<Hashtable>(JsonCodec::Decode(json)); },
                                [](Ref<System::Exception>) {});
    if (!table)
    {
        Debug::LogError("GameSettings: "_s + source + " is not a JSON object; its settings are ignored"_s);
        return New<Hashtable>();
    }
    return table;
}

Ref<System::Object> GameSettings::Find(Ref<String> area, Ref<String> key)
{
    StaticFields& s = Statics();
    if (!s.homeAreas)
    {
        // Set before the file is looked for, so a missing file also counts as read and is not
        // tried again.
        s.homeAreas = New<Hashtable>();
        Ref<String> home = KeltoEngine::Application::get_persistentDataPath();
        Ref<String> path = home + "/settings.json"_s;
        if (!String::IsNullOrEmpty(home) && System::IO::File::Exists(path))
        {
            Ref<String> json;
            TryCatch<System::Exception>([&] { json = System::IO::File::ReadAllText(path); },
                                        [](Ref<System::Exception>) {});
            s.homeAreas = ReadObject(json, path);
        }
    }
    Ref<Hashtable> homeArea = As<Hashtable>(s.homeAreas->get_Item(area));
    // Tests for the key, not the value: a key held here with a null value still hides the asset's,
    // and the getter's default answers.
    if (homeArea && homeArea->ContainsKey(key))
        return homeArea->get_Item(key);

    Ref<Hashtable> assetArea = As<Hashtable>(s.assetAreas->get_Item(area));
    if (!assetArea)
    {
        assetArea = New<Hashtable>();
        Ref<String> resource = "Settings/"_s + area;
        Ref<KeltoEngine::TextAsset> asset =
            As<KeltoEngine::TextAsset>(KeltoEngine::Resources::Load(resource, TypeObjectOf<KeltoEngine::TextAsset>()));
        if (asset)
            assetArea = ReadObject(asset->get_text(), "resource "_s + resource);
        // Stored even when empty, so an area without an asset is loaded once, not on each read.
        s.assetAreas->set_Item(area, assetArea);
    }
    return assetArea->get_Item(key);
}

Ref<String> GameSettings::GetText(Ref<String> area, Ref<String> key, Ref<String> defaultValue)
{
    Ref<System::Object> value = Find(area, key);
    if (!value)
        return defaultValue;
    Ref<String> text = As<String>(value);
    if (!text)
    {
        Debug::LogError("GameSettings: "_s + area + "/"_s + key + " is not a text; the default is used"_s);
        return defaultValue;
    }
    return text;
}

int32_t GameSettings::GetInt(Ref<String> area, Ref<String> key, int32_t defaultValue)
{
    Ref<System::Object> value = Find(area, key);
    if (!value)
        return defaultValue;
    if (value->GetRtClass() == ClassOf<double>())
    {
        const double number = Unbox<double>(value.Get());
        // 30.0 gives 30; 2.5 fails the floor test and 2147483648.0 the range. The range test must
        // precede the cast, which is undefined for a double outside int.
        if (number == std::floor(number) && number >= -2147483648.0 && number <= 2147483647.0)
            return static_cast<int32_t>(number);
    }
    Debug::LogError("GameSettings: "_s + area + "/"_s + key + " is not an int; the default is used"_s);
    return defaultValue;
}

bool GameSettings::GetBool(Ref<String> area, Ref<String> key, bool defaultValue)
{
    Ref<System::Object> value = Find(area, key);
    if (!value)
        return defaultValue;
    // Nothing is converted: a text "true" or a number 1 is logged and refused.
    if (value->GetRtClass() == ClassOf<bool>())
        return Unbox<bool>(value.Get());
    Debug::LogError("GameSettings: "_s + area + "/"_s + key + " is not a flag; the default is used"_s);
    return defaultValue;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GameSettings, "Assembly-CSharp", "Game", "GameSettings") {}
