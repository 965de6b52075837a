// PlayerController's weapon sounds through the weapon sound set: shot
// sounds on a source of their own child object, so that a shot never cuts
// a reload or message sound off; every other sound on the player object's
// own source. Both sources are made on first use.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Effects/Audio/GameDataSoundPlayer.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

namespace Game
{
using KeltoEngine::AudioClip;
using KeltoEngine::AudioSource;
using KeltoEngine::GameObject;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerSounds
{
bool IsShotSound(int32_t index) { return index == 0 || index == 2; }

// A new source on object, set up from the sound set.
Ref<AudioSource> AddSource(const Ref<GameObject>& object, const Ref<GameDataSoundPlayer>& sounds,
                           const Ref<AudioClip>& clip)
{
    Ref<AudioSource> source = object->AddComponent<AudioSource>();
    source->set_playOnAwake(false);
    source->set_priority(sounds->priority);
    source->set_clip(clip);
    source->set_loop(false);
    source->set_volume(sounds->volume);
    source->set_bypassEffects(true);
    return source;
}
} // namespace PlayerSounds

void PlayerController::CreateWeaponSound(int32_t index)
{
    if (!weaponSounds)
        return;
    if (index >= weaponSounds->clips->Length())
        return;
    Ref<AudioSource> source;
    if (PlayerSounds::IsShotSound(index))
    {
        if (!childAudio)
        {
            Ref<GameObject> holder = New<GameObject>(System::String::New(kShotSoundObjectName));
            childAudio = PlayerSounds::AddSource(holder, weaponSounds, weaponSounds->clips[index]);
            holder->get_transform()->set_parent(get_transform());
            holder->get_transform()->set_localPosition(KeltoEngine::Vector3(0, 0, 0));
        }
        source = childAudio;
    }
    else
    {
        source = GetComponent<AudioSource>();
        if (!source)
            source = PlayerSounds::AddSource(get_gameObject(), weaponSounds, weaponSounds->clips[index]);
    }
    weaponSounds->SoundPlayer::PlayOn(source, index);
}

void PlayerController::StopWeaponSound()
{
    if (Ref<AudioSource> own = GetComponent<AudioSource>())
        own->Stop();
}

void PlayerController::AddWeaponSound(int32_t index)
{
    if (!weaponSounds)
        return;
    Ref<AudioSource> own = GetComponent<AudioSource>();
    if (!own)
    {
        if (index >= weaponSounds->altClips->Length())
            return;
        own = PlayerSounds::AddSource(get_gameObject(), weaponSounds, weaponSounds->altClips[index]);
    }
    weaponSounds->PlayOn(own, index);
}
} // namespace Game
