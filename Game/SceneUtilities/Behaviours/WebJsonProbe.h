#pragma once
// Game.WebJsonProbe: at start downloads one JSON document from probeUrl,
// waits at most TimeoutSeconds of game time for it (so a paused game never
// times out) and logs its list of entries: the elapsed time and the text,
// then one line per entry of "entries" with its "entryFirst" and
// "entrySecond" values. A failed or late request logs an error with the
// request's error text. A document of another shape raises in the routine,
// which ends it. No other effect on the game. Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Web/WWW.h"

namespace Game
{
using namespace Aotrun;

class WebJsonProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(WebJsonProbe, KeltoEngine::ScriptBehaviour)

    // The download of the running fetch (null before it starts), so that
    // callers can watch it.
    KELTO_FIELD(public, Ref<KeltoEngine::WWW>, request);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // The address fetched; a setting so a build can point it elsewhere.
        KELTO_FIELD(public, Ref<System::String>, probeUrl);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    static constexpr const char* DefaultProbeUrl = "https://probe.kelto.games/entries.json";
    static constexpr float TimeoutSeconds = 10.0f;
    static constexpr const char* EntriesKey = "entries";
    static constexpr const char* EntryFirstKey = "entryFirst";
    static constexpr const char* EntrySecondKey = "entrySecond";
    static constexpr const char* FetchLogSeparator = " s: ";
    static constexpr const char* EntryLogFormat = "entry {0}: {1}";
    static constexpr const char* FetchErrorFormat = "Probe download failed: {0}";

    KELTO_METHOD(public, Enumerator, FetchRoutine, ());

private:
    void Start();
};
} // namespace Game
