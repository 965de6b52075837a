/*
 * Plays sound from a script's per-frame Update, once for each touch that began in that frame and
 * once more, from frame 30 on, with the Point object's clip at the origin, and registers the
 * script's image for the runtime.
 */
#include "ScriptingApi/Audio/Testing/AudioDemoScript.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Input/Input.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"

namespace AudioDemoScripts
{
using namespace Aotrun;

void AudioDemo::Update()
{
    for (int32_t i = 0; i < KeltoEngine::Input::get_touchCount(); ++i)
        if (KeltoEngine::Input::GetTouch(i).get_phase() == KeltoEngine::TouchPhase::Began)
        {
            GetComponent<KeltoEngine::AudioSource>()->Play();
            KeltoEngine::Debug::Log("AudioDemo: tap played at "_s + KeltoEngine::Time::get_time());
        }
    // The test is "at least 30" with a flag, so a script that first updates later still plays the
    // clip once. The flag is set before the lookups, so an exception from them does not repeat
    // every frame.
    if (!pointPlayed && KeltoEngine::Time::get_frameCount() >= 30)
    {
        pointPlayed = true;
        Ref<KeltoEngine::GameObject> point = KeltoEngine::GameObject::Find("Point"_s);
        Ref<KeltoEngine::AudioSource> holder = point->GetComponent<KeltoEngine::AudioSource>();
        KeltoEngine::AudioSource::PlayClipAtPoint(holder->get_clip(), KeltoEngine::Vector3{0, 0, 0});
        KeltoEngine::Debug::Log("AudioDemo: point played at "_s + KeltoEngine::Time::get_time());
    }
}
} // namespace AudioDemoScripts

KELTO_REGISTER_CLASS(AudioDemoScripts::AudioDemo, "Assembly-CSharp", "", "AudioDemo") {}

void RegisterAudioDemoImage()
{
    aotrun_add_image("Assembly-CSharp", [] { AudioDemoScripts::AudioDemo::GetClass(); });
}
