/*
 * Gives the rest of the engine one object through which to reach audio, so callers need not know
 * the manager, the clips or the script filters directly. InstallAudioModule publishes that object,
 * hooks script filters into the audio manager and fills the player's audio services. The services
 * look the module up on each call instead of keeping a pointer, so they turn into no-ops once
 * UninstallAudioModule has cleared it. The manager is likewise fetched per call, and calls made
 * without one do nothing.
 */
#include "Runtime/Scripting/AudioBindings/AudioModule.h"

#include "Runtime/Scripting/AudioBindings/AudioCustomFilter.h"

#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/BaseVideoTexture.h"

#include "Runtime/Serialization/WebStream/WWW.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Objects/IAudio.h"
#include "Runtime/Objects/ModuleInterfaces.h"


#include "Platform/AudioKit/AudioKit.h"

#include <string>

namespace
{
class AudioModule final : public IAudio
{
public:
    void SetPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(paused);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->Update();
    }
    void StopVideoTextures() override { BaseVideoTexture::StopAllVideoTextures(); }
    void UpdateVideoTextures() override { BaseVideoTexture::UpdateAllVideoTextures(); }
    void PauseVideoTextures() override { BaseVideoTexture::PauseAllVideoTextures(); }

    AudioClip* CreateAudioClipFromDownload(WWW* download, bool is3D, bool realtimeStream, bool compressed,
                                           int32_t type) override
    {
        auto* clip = NewClip();
        clip->Set3D(is3D);
        // The new clip is already a registered object at this point, so a failed one has to be
        // destroyed; dropping the pointer would leave it behind. The caller sees only null.
        if (!clip->InitFromDownload(download, realtimeStream, compressed, type))
        {
            DestroySingleObject(clip);
            return nullptr;
        }
        return clip;
    }

    AudioClip* CreateOggAudioClipFromDownload(WWW* download) override
    {
        // Checked before a clip is made, so this failure has nothing to clean up.
        if (!download || !download->GetData())
            return nullptr;
        auto* clip = NewClip();
        const std::string url = download->GetUrlString();
        const size_t slash = url.find_last_of('/');
        // The clip is named after the last part of the address: "music/intro.ogg" gives
        // "intro.ogg", and text without a slash is used whole. An address ending in a slash gives
        // an empty name.
        clip->SetName((slash == std::string::npos ? url : url.substr(slash + 1)).c_str());
        const uint8_t* data = download->GetData();
        // The bytes are copied into a vector of their own, so the clip does not depend on the
        // download's buffer afterwards. Load comes last because it needs the data and the settings
        // made before it.
        clip->SetData(std::vector<uint8_t>(data, data + download->GetSize()), 14, 2, 1);
        clip->Set3D(false);
        clip->SetUseHardware(false);
        if (!clip->Load())
        {
            DestroySingleObject(clip);
            return nullptr;
        }
        return clip;
    }

    bool IsDownloadTypePlayable(const std::string& extension) override
    {
        const int32_t type = AudioClip::GetTypeFromExtension(extension);
        // Types 0 and 14 are both reported as not playable; any other type found for the extension
        // is accepted.
        return type != 0 && type != 14;
    }

    AudioKit::DSP* GetScriptFilterUnit(AudioCustomFilter* filter) override
    {
        // May create the unit if the filter has none, and can still return null when that fails.
        // GetExistingScriptFilterUnit is the variant that never creates.
        return filter ? filter->GetUnit() : nullptr;
    }
    AudioCustomFilter* CreateScriptFilter(Behaviour* behaviour) override
    {
        // The caller owns the filter and gives it back through DestroyScriptFilter. The behaviour
        // must outlive it, as the filter keeps a plain pointer to it.
        return new AudioCustomFilter(behaviour);
    }
    AudioKit::DSP* GetExistingScriptFilterUnit(AudioCustomFilter* filter) override
    {
        return filter ? filter->GetExistingUnit() : nullptr;
    }
    void SetScriptFilterBypass(AudioKit::DSP* unit, bool bypass) override
    {
        if (unit)
            unit->setBypass(bypass);
    }
    // Deleting also releases the unit, which stops sources playing it and waits for a callback
    // running on another thread. A null filter is fine.
    void DestroyScriptFilter(AudioCustomFilter* filter) override { delete filter; }
    void ReapplySettings(int32_t awakeMode) override
    {
        // The interface carries the mode as a plain integer, so the caller must pass a valid
        // AwakeMode value. The settings are reapplied by running the manager's load step again.
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->AwakeAfterLoad(static_cast<AwakeMode>(awakeMode));
    }

private:
    static AudioClip* NewClip()
    {
        auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kRegisterNow));
        clip->ResetToDefaults();
        return clip;
    }
};

AudioModule* s_Module = nullptr;

// A script behaviour's filter unit (ScriptBehaviour::GetAudioFilterUnit):
// its filter's unit, else with create a new filter when the class has
// "OnAudioFilterRead" and the game object is active; null for other components.
AudioKit::DSP* LookupHook(Kelto::Component& component, bool create)
{
    // The exact class ID check is what makes the static_cast below valid.
    if (component.GetClassID() != ScriptBehaviour::kClassID)
        return nullptr;
    return static_cast<ScriptBehaviour&>(component).GetAudioFilterUnit(create);
}

void ReleaseHook(Kelto::Component& component)
{
    if (component.GetClassID() != ScriptBehaviour::kClassID)
        return;
    // Frees only the unit and keeps the filter object, so a later GetUnit can create a new unit
    // for the same behaviour.
    if (AudioCustomFilter* filter = static_cast<ScriptBehaviour&>(component).GetAudioCustomFilter())
        filter->ReleaseUnit();
}

IAudio* Module() { return GetAudioModule(); }
} // namespace

void InstallAudioModule()
{
    // The object is made once and kept across an uninstall, so installing again reuses it.
    if (!s_Module)
        s_Module = new AudioModule();
    SetAudioModule(s_Module);
    AudioScriptFilterHooks hooks;
    hooks.lookup = &LookupHook;
    hooks.release = &ReleaseHook;
    SetAudioScriptFilterHooks(hooks);

    // Works on a copy of the current services and changes only the audio entries, so services set
    // by other code survive when the copy is stored back.
    PlayerServices services = GetPlayerServices();
    services.audioSetPause = [](bool paused) {
        if (IAudio* audio = Module())
            audio->SetPause(paused);
    };
    services.audioFixedUpdate = [] {
        if (IAudio* audio = Module())
            audio->FixedUpdate();
    };
    services.audioUpdate = [] {
        if (IAudio* audio = Module())
            audio->Update();
    };
    services.audioUpdateVideoTextures = [] {
        if (IAudio* audio = Module())
            audio->UpdateVideoTextures();
    };
    services.audioStopVideoTextures = [] {
        if (IAudio* audio = Module())
            audio->StopVideoTextures();
    };
    services.audioPauseVideoTexturesForLevelChange = [] {
        if (IAudio* audio = Module())
            audio->PauseVideoTextures();
    };
    SetPlayerServices(services);
}

void UninstallAudioModule()
{
    // Clears the module only if it is still this one, so a module set later by someone else stays
    // in place.
    if (GetAudioModule() == s_Module)
        SetAudioModule(nullptr);
    SetAudioScriptFilterHooks(AudioScriptFilterHooks{});
    // Must not overlap a running filter callback, because the shared array's handle is used there
    // without a lock.
    ReleaseScriptFilterBufferPool();
}
