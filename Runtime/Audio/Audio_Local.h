#pragma once
// What the audio area shares inside itself: vector conversion for the kit,
// the kit-error logging every object uses, the copy of a source's rolloff
// settings that the mixing thread reads, and the filter-unit collection of
// a game object.

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Vector3f.h"

#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>
#include <vector>

namespace Kelto
{
class GameObject;
}

inline AudioKit::Vector3 ToKit(const Vector3f& v)
{
    AudioKit::Vector3 out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return out;
}

// Logs text + the kit's text as an error (with the object as context) when
// result is not Ok; answers whether it was Ok.
bool LogKitError(AudioKit::Result result, const char* text, int32_t instanceID = 0);

// What CalculateRolloff reads on the mixing thread: the source's settings as
// they were when the main thread last changed one of them. The curve's cache
// is written by that thread only.
struct AudioRolloffSettings
{
    int32_t mode = 0;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    AnimationCurve curve;
};

// The effect units of the game object's components in component order (a
// built-in filter's or a script behaviour's); with create, units are made
// where missing, else only existing ones are gathered.
void CollectFilterUnits(Kelto::GameObject& gameObject, bool create, std::vector<AudioKit::DSP*>& units);
// Every built-in filter and script filter unit of the game object released.
void ReleaseFilterUnits(Kelto::GameObject& gameObject);

// Meta flags of the stored audio fields (settings shown to users; the clip's
// import settings).
constexpr uint32_t kMetaAudioSetting = 0x800;
constexpr uint32_t kMetaAudioImportSetting = 0x10;

// 1 / delta of the current step of the time manager (1 without one).
float CurrentInverseDeltaTime();
