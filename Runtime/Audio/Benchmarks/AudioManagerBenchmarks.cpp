// AudioManager::Update with 200 playing 3D sources (and a listener) beside a
// plain loop that makes the same kit calls for 200 voices directly from an
// array of positions: what the engine's per-frame audio work costs above the
// kit. Ratio ours / peer.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Testing/AudioTestEngine.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include "Platform/AudioKit/AudioEncoders.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Both benchmarks loop over this count and report it as items, so the ratio compares equal numbers
// of voices.
constexpr int kSources = 200;

// Spreads the sources evenly on a circle of radius 20 around the origin, at one of seven heights
// from 0 to 3. For i = 50 the angle is a quarter turn, so the position is about (20, 0.5, 0), the
// height coming from 50 % 7 = 1.
Vector3f Position(int i)
{
    const float angle = 6.2831853f * float(i) / kSources;
    return Vector3f(20 * std::sin(angle), 0.5f * float(i % 7), 20 * std::cos(angle));
}

// The engine with a kit mixing into memory (nothing mixes during the
// benchmark) and one looping 3D clip.
struct Scene
{
    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;

    // The engine starts first because the manager and the clip are both produced from the classes
    // it registers, and the manager comes before the clip so that a kit is running when the clip
    // loads.
    Scene()
    {
        StartAudioTestEngine();
        manager = CreateAudioManagerForTest(AudioKit::OutputType::Memory);
        clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kRegisterNow));
        clip->ResetToDefaults();
        clip->SetData(AudioKit::EncodeWav(AudioKit::MakeSine(220, 1.0), 1, 44100), 20, 2, 0);
        // The 3D flag is part of the mode the sound is created with, so it is set before Load.
        clip->Set3D(true);
        clip->Load();
    }
    // The manager closes its audio while it still exists. Stopping the engine then destroys the
    // objects that are left, the manager, the clip and the benchmark's game objects among them, so
    // nothing is deleted here by hand.
    ~Scene()
    {
        manager->CloseAudio();
        StopAudioTestEngine();
    }
};

void ManagerUpdate(benchmark::State& state)
{
    Scene scene;
    Kelto::CreateGameObject("ears", {"Transform", "AudioListener"});
    SetIsPlaying(false); // no play-on-awake while the sources are added
    std::vector<AudioSource*> sources;
    for (int i = 0; i < kSources; ++i)
    {
        Kelto::GameObject* object = Kelto::CreateGameObject("voice", {"Transform", "AudioSource"});
        object->GetTransform()->SetPosition(Position(i));
        auto* source = static_cast<AudioSource*>(object->QueryComponentDerivedFrom(AudioSource::kClassID));
        source->SetAudioClip(scene.clip);
        source->SetLoop(true);
        // The farthest source is about 20.2 from the origin (radius 20, height 3), well inside
        // this distance.
        source->SetMaxDistance(100);
        sources.push_back(source);
    }
    SetIsPlaying(true);
    for (AudioSource* source : sources)
        source->Play();
    // One update runs before timing starts, so work done only on the first frame after Play stays
    // out of the result.
    scene.manager->Update();
    for (auto _ : state)
        scene.manager->Update();
    state.SetItemsProcessed(int64_t(state.iterations()) * kSources);
}

// The same kit calls per voice and frame as the manager makes (pause query,
// cone, position and velocity, pan level, spread; the listener; the kit's
// update), from plain arrays.
void DirectKitCalls(benchmark::State& state)
{
    // The same scene supplies the kit and the clip, but no sources are created and the manager's
    // Update is never called here.
    Scene scene;
    AudioKit::System* kit = scene.manager->GetKitSystem();
    std::vector<AudioKit::Channel> voices(kSources);
    std::vector<Vector3f> positions(kSources), last(kSources);
    for (int i = 0; i < kSources; ++i)
    {
        // The voice starts paused, so its loop and 3D mode are in place before it is released two
        // lines below.
        kit->playSound(scene.clip->GetSound(), true, &voices[size_t(i)]);
        voices[size_t(i)].setMode(FMOD_LOOP_NORMAL | FMOD_3D);
        voices[size_t(i)].setPaused(false);
        // The last position starts equal to the current one, which makes the first frame's
        // velocity zero rather than a jump from the origin.
        positions[size_t(i)] = last[size_t(i)] = Position(i);
    }
    const Vector3f listener(0, 0, 0), forward(0, 0, 1), up(0, 1, 0);
    Vector3f listenerLast = listener;
    for (auto _ : state)
    {
        const AudioKit::Vector3 lp{listener.x, listener.y, listener.z};
        // Nothing moves during the loop, so this velocity and those of the voices come out as
        // zero. The subtractions and kit calls are made all the same, since they are the work
        // being measured.
        const Vector3f lv = listener - listenerLast;
        const AudioKit::Vector3 lvk{lv.x, lv.y, lv.z}, f{forward.x, forward.y, forward.z}, u{up.x, up.y, up.z};
        kit->set3DListenerAttributes(0, &lp, &lvk, &f, &u);
        listenerLast = listener;
        for (int i = 0; i < kSources; ++i)
        {
            AudioKit::Channel& voice = voices[size_t(i)];
            bool paused = false;
            // A voice that fails the query or is paused skips the four calls below. The voices
            // were unpaused during setup, so a run in which many are skipped would make the peer
            // look too cheap.
            if (voice.getPaused(&paused) != AudioKit::Result::Ok || paused)
                continue;
            const Vector3f& p = positions[size_t(i)];
            const Vector3f v = p - last[size_t(i)];
            const AudioKit::Vector3 cone{0, 0, 1}, pk{p.x, p.y, p.z}, vk{v.x, v.y, v.z};
            voice.set3DConeOrientation(&cone);
            voice.set3DAttributes(&pk, &vk);
            voice.set3DPanLevel(1.0f);
            voice.set3DSpread(0.0f);
            last[size_t(i)] = p;
        }
        // The kit is updated once per frame, after the listener and the voices have their new
        // values.
        kit->update();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSources);
}
} // namespace

// The two names registered here are repeated in AddComparison, so a renamed benchmark must be
// renamed in both places. UseRealTime measures wall-clock time instead of the main thread's CPU
// time.
int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Update200/AudioManager", ManagerUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("Update200/DirectKitCalls", DirectKitCalls)->Unit(benchmark::kMicrosecond)->UseRealTime();
    BenchmarkReport report("kelto_bench_audio", "the audio manager's frame update against the same kit calls made "
                                                "directly");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("200 playing 3D sources and a listener, one frame: direct kit calls",
                         "Update200/AudioManager", "Update200/DirectKitCalls");
    report.AddNote("Ours: AudioManager::Update with 200 looping 3D sources on their own game objects (positions "
                   "from the transforms, pan level and spread from one-key curves, the listener's distance) and "
                   "one listener; the kit on its memory output, so no block is mixed while it is measured.");
    report.AddNote("Peer: a loop over 200 voice handles of the same kit making the same calls per voice and frame "
                   "(pause query, cone, position and velocity, pan level, spread), the listener's attributes and "
                   "the kit's update, from arrays of positions.");
    return report.Run();
}
