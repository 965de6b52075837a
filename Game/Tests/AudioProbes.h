#pragma once
// The audio scene's probes (test kit, managed namespace "Game.Tests").

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

// In a scene with a music player, an interval player and a preset player
// (on the object "Preset"): logs, with the game time of the frame, when the
// music's loop starts ("AudioSceneProbe: music started at <t>"), each sound
// of the interval player ("AudioSceneProbe: interval sound <n> at <t>", seen
// as a new pooled source after the frame's updates), and the preset sound
// it plays at frame presetFrame ("AudioSceneProbe: preset played at <t>").
// At frame loadFrame it logs the pool ("AudioSceneProbe: pool <n> before
// the load") and loads level 1, remembering the manager.
class AudioSceneProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AudioSceneProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, int32_t, presetFrame);
    KELTO_FIELD(public, int32_t, loadFrame);
    KELTO_FIELD(private, int32_t, frames);
    KELTO_FIELD(private, int32_t, pooled);
    KELTO_FIELD(private, int32_t, intervalSounds);
    KELTO_FIELD(private, bool, musicLogged);

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // The manager's instance ID at the load (0 before).
        KELTO_FIELD(public, int32_t, managerBeforeLoad);
    };
    KELTO_STATICS(StaticFields)

    void ctor();

private:
    void LateUpdate();
};

// In the level after AudioSceneProbe's, beside a manager placed by hand on
// "Placed SoundManager": logs once "AudioLevelCheck: same manager <b>, pool
// <n>, pooled sources alive <b>, placed manager used <b>".
class AudioLevelCheck : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AudioLevelCheck, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, bool, logged);

private:
    void LateUpdate();
};
} // namespace Game::Tests
