/*
 * Hands the clip already assigned to the object's AudioSource to the sound manager, which decides
 * whether it is heard.
 */
#include "Game/Effects/Audio/SoundLibrary.h"

#include "Game/Effects/Audio/SoundManager.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void SoundLibrary::Start()
{
    Ref<KeltoEngine::AudioSource> source = GetComponent<KeltoEngine::AudioSource>();
    // An object without a source is allowed and stays silent; only a source lacking a clip is
    // reported.
    if (!source)
        return;
    Ref<KeltoEngine::AudioClip> clip = source->get_clip();
    if (clip)
        SoundManager::Play(source, clip, category, interruptible);
    else if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::LogError(System::String::New(kNoClipError));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SoundLibrary, "Assembly-CSharp", "Game", "SoundLibrary") {}
