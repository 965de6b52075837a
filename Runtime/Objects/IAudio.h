#pragma once
// IAudio: the audio module's interface, reached through GetAudioModule
// (ModuleInterfaces.h; null when the module is absent). The player loop,
// pause, quit and level loading drive audio and the video textures through
// it, and script behaviours keep their audio filter (an opaque
// AudioCustomFilter) and reach its kit unit only through it.
//
// Thread: main thread.

#include <cstdint>
#include <string>

class AudioClip;
class AudioCustomFilter;
class Behaviour;
class WWW;
namespace AudioKit
{
class DSP;
}

class IAudio
{
public:
    virtual ~IAudio() = default;

    virtual void SetPause(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    // Stop, pause and per-frame update of every video texture.
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    // A clip filled from a finished download; null (nothing left behind) on failure.
    virtual AudioClip* CreateAudioClipFromDownload(WWW* download, bool is3D, bool realtimeStream, bool compressed,
                                                   int32_t type) = 0;
    virtual AudioClip* CreateOggAudioClipFromDownload(WWW* download) = 0;
    // A known clip type other than Ogg (14).
    virtual bool IsDownloadTypePlayable(const std::string& extension) = 0;
    // The filter's unit, created when missing.
    virtual AudioKit::DSP* GetScriptFilterUnit(AudioCustomFilter* filter) = 0;
    // A new filter for the behaviour, its unit made at once.
    virtual AudioCustomFilter* CreateScriptFilter(Behaviour* behaviour) = 0;
    virtual AudioKit::DSP* GetExistingScriptFilterUnit(AudioCustomFilter* filter) = 0;
    virtual void SetScriptFilterBypass(AudioKit::DSP* unit, bool bypass) = 0;
    // Releases the filter's unit (waiting for a running callback) and frees it.
    virtual void DestroyScriptFilter(AudioCustomFilter* filter) = 0;
    // The audio manager's settings applied again.
    virtual void ReapplySettings(int32_t awakeMode) = 0;
};
