#pragma once
// AudioCustomFilter: a script behaviour whose class has "OnAudioFilterRead"
// wrapped in a custom kit unit. Sources and listeners put the unit into
// their filter chains like a built-in filter; a source without a clip plays
// it alone. The behaviour keeps its filter and reaches it only through the
// audio module (IAudio).
//
// Thread: main thread, except the read callback, which runs on the kit's
// mixing thread (attached to the scripting runtime for the call). All units
// mix on that one thread, so the shared float array of the callbacks needs
// no lock. ReleaseUnit waits for a running callback to return, so a
// behaviour can be destroyed while the kit mixes.

#include "Runtime/Objects/ScriptingFwd.h"

#include <atomic>
#include <cstdint>

class Behaviour;
namespace AudioKit
{
class DSP;
enum class Result : int32_t;
} // namespace AudioKit
struct FMOD_DSP_STATE;

class AudioCustomFilter
{
public:
    // The unit is made at once.
    explicit AudioCustomFilter(Behaviour* behaviour);
    ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // The unit, created when missing (null without a kit or on failure).
    AudioKit::DSP* GetUnit();
    AudioKit::DSP* GetExistingUnit() const { return m_Unit; }
    // Stops a source that plays the unit alone, then frees the unit (after a
    // running callback has returned).
    void ReleaseUnit();

    // The kit's read callback (also called directly by the benchmark).
    static AudioKit::Result ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned length,
                                         int inChannels, int outChannels);

private:
    void CreateUnit();
    void Read(const float* in, float* out, unsigned length, int inChannels);

    ScriptingDomain* m_Domain = nullptr;
    AudioKit::DSP* m_Unit = nullptr;
    Behaviour* m_Behaviour = nullptr;
    std::atomic<int32_t> m_InCallback{0};
    // Set while the unit is being released: a block that starts then passes
    // its input on untouched.
    std::atomic<bool> m_Releasing{false};
};

// The float array the callbacks share, replaced only when a block of another
// size arrives; freed at the end (tests and shutdown).
void ReleaseScriptFilterBufferPool();
