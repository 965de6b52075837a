/*
 * Converts between settings and gains with two inverse powers, so a setting written to a source or
 * to the listener reads back as itself, apart from clamping and rounding.
 */
#include "Game/SceneUtilities/Behaviours/VolumeCurve.h"

#include "ScriptingApi/Audio/AudioListener.h"
#include "ScriptingApi/Math/Mathf.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cmath>

namespace Game
{
void VolumeCurve::cctor()
{
    StaticFields& s = Statics();
    // About 1.661, with an inverse of about 0.602: a gain of 0.1 reads back as 0.1^0.602, or 0.25.
    s.exponent = float(std::log(10.0) / std::log(4.0));
    s.inverse = 1.0f / s.exponent;
}

float VolumeCurve::GetSourceVolume(Ref<KeltoEngine::AudioSource> source)
{
    return std::pow(source->get_volume(), Statics().inverse);
}

float VolumeCurve::SetSourceVolume(Ref<KeltoEngine::AudioSource> source, float setting)
{
    // Clamped before the power, because a negative base with a fractional exponent gives NaN.
    const float gain = std::pow(KeltoEngine::Mathf::Clamp01(setting), Statics().exponent);
    source->set_volume(gain);
    return gain;
}

float VolumeCurve::GetMasterVolume() { return std::pow(KeltoEngine::AudioListener::get_volume(), Statics().inverse); }

void VolumeCurve::SetMasterVolume(float setting)
{
    KeltoEngine::AudioListener::set_volume(std::pow(KeltoEngine::Mathf::Clamp01(setting), Statics().exponent));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::VolumeCurve, "Assembly-CSharp", "Game", "VolumeCurve") {}
