#pragma once
// The impact effects on the hits' test engine: the surface tags and the
// shot-through, solid, cover and splash layers registered, nine effect
// prefabs ("Effect 1" .. "Effect 9", each with a recording clip player), a
// mark prefab whose recording mark
// notes what it was asked to build, and receivers that note the shots they
// were told of. Hits are real ray casts along +z onto boxes standing in
// lanes, one lane per case.

#include "Game/Battle/Hits/Tests/HitsTestFixture.h"

#include "Game/Battle/Hits/HitReceiver.h"
#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Battle/Hits/ProceduralMark.h"
#include "Game/Effects/Audio/RandomClipPlayer.h"

#include "ScriptingApi/Physics/RaycastHit.h"

#include <string>
#include <vector>

namespace ImpactFixture
{
using namespace HitsFixture;

// "kind 2 on Wall" per mark built, in order.
std::vector<std::string>& Marks();
// "shot Crate" per receiver told of a hit.
std::vector<std::string>& Shots();
// "Effect 4(Clone) last clip", "Effect 1(Clone) silent" per call on an
// effect's clip player.
std::vector<std::string>& Sounds();

// Plays nothing; notes the selection and silencing asked of it.
class RecordingClips : public Game::RandomClipPlayer
{
    KELTO_MANAGED_CLASS(RecordingClips, Game::RandomClipPlayer)

    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, SetSilent, (bool flag));
    KELTO_METHOD(public_override, void, SelectLastClip, ());
};

class RecordingMark : public Game::ProceduralMark
{
    KELTO_MANAGED_CLASS(RecordingMark, Game::ProceduralMark)

    KELTO_METHOD(public_override, void, Place, ());
};

class RecordingReceiver : public Game::HitReceiver
{
    KELTO_MANAGED_CLASS(RecordingReceiver, Game::HitReceiver)

    KELTO_METHOD(public_override, void, OnHit, ());
};

// The impact effects without their start-up (the tests set what it would).
class QuietImpacts : public Game::ImpactEffects
{
    KELTO_MANAGED_CLASS(QuietImpacts, Game::ImpactEffects)

    KELTO_METHOD(public_override, void, Start, ());
};

class ImpactTest : public HitsTest
{
protected:
    static constexpr int32_t kShotThroughLayer = 18, kSolidLayer = 19, kCoverLayer = 20, kSplashLayer = 21;

    void SetUp() override;

    // The prefab of surface effect n, and the field it sits in.
    Ref<GameObject>& EffectField(int32_t n);
    Ref<GameObject> EffectPrefab(int32_t n) { return m_Effects[n]; }
    // A box in lane (x = 3 × lane) at z 5, front face at z 4.5.
    Ref<GameObject> NewSurface(int32_t lane, const char* name, int32_t layer, const char* tag);
    // The hit of a ray along +z in the lane from distance before the face.
    static KeltoEngine::RaycastHit CastAt(int32_t lane, float distance);
    // What ImpactCapList received since the last call, by name.
    std::vector<std::string> TakeEffects();

    Ref<GameObject> markPrefab;
    Ref<RecordingBattle> battle;
    Ref<Game::ImpactEffects> impacts;

private:
    Ref<GameObject> m_Effects[10];
    int32_t m_EffectsSeen = 0;
};
} // namespace ImpactFixture
