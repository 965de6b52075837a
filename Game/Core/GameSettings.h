#pragma once
// Game.GameSettings: the values the game leaves as settings (hosts, ports,
// keys, time-outs, ids...), each read with its compiled default. A key is
// looked up in the player's home first ("settings.json" in
// Application.persistentDataPath: {"<area>": {"<key>": value}}), then in the
// area's text asset (resource "Settings/<area>": {"<key>": value}), and the
// default answers when neither holds it. Each file is read once per run.
//
// A file that is not a JSON object is logged once as an error and ignored;
// a value of the wrong kind (a text for GetInt, a fraction, a number out of
// the int range) is logged and the default answers.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace Game
{
using namespace Aotrun;

class GameSettings : public System::Object
{
    KELTO_MANAGED_CLASS(GameSettings, System::Object)

    KELTO_METHOD(public_static, Ref<System::String>, GetText,
                 (Ref<System::String> area, Ref<System::String> key, Ref<System::String> defaultValue));
    KELTO_METHOD(public_static, int32_t, GetInt, (Ref<System::String> area, Ref<System::String> key, int32_t defaultValue));
    KELTO_METHOD(public_static, bool, GetBool, (Ref<System::String> area, Ref<System::String> key, bool defaultValue));

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // The home file's areas, read on first need (null until then).
        KELTO_FIELD(internal, Ref<System::Collections::Hashtable>, homeAreas);
        // Area name to its asset's table (an empty table for none).
        KELTO_FIELD(internal, Ref<System::Collections::Hashtable>, assetAreas);
    };
    KELTO_STATICS(StaticFields)
    // Runs once before the first use; the tests run it again to forget the files read.
    static void cctor();

private:
    // The value for area/key (home first, then the asset), or null.
    static Ref<System::Object> Find(Ref<System::String> area, Ref<System::String> key);
    static Ref<System::Collections::Hashtable> ReadObject(Ref<System::String> json, Ref<System::String> source);
};
} // namespace Game
