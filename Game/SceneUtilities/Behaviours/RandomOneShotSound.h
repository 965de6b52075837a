#pragma once
// Game.RandomOneShotSound: for short-lived sound objects. When it comes into
// play it plays one clip picked at random from clips as a one-shot on
// source, and delay seconds later hands its game object back to the object
// pool (recycle) or destroys it. It acts on every activation, so an object
// the pool hands out again plays and ends again.
// Empty or missing clips, a missing source, or recycling without a pool
// raise in that message; the end is then not scheduled (or the object
// stays). Thread: main thread only.

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class RandomOneShotSound : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RandomOneShotSound, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, source);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::AudioClip>>, clips);
    // Seconds from the start until the object is finished (default 1).
    KELTO_FIELD(public, float, delay);
    // Back to the pool instead of destroyed (default true).
    KELTO_FIELD(public, bool, recycle);
    // The first start has run: later activations play from OnEnable.
    KELTO_FIELD(private, bool, started);

    void ctor();

    // Waits delay (as it is when the wait begins), then Finish.
    KELTO_METHOD(public, Enumerator, FinishRoutine, ());
    KELTO_METHOD(public, void, Finish, ());

private:
    void Start();
    void OnEnable();
    void PlayAndSchedule();
};
} // namespace Game
