#pragma once
// Game.Tests.ImpactRowProbe: the impact row's driver and observer for the
// test player runs. It seeds the scripts' random source (the marks spin at
// random, and the frames are compared with golden images), gives the mark
// prefab its textures and the cap lists room. Half a second in it shoots
// each surface of the row once through the player's impact effects; a
// second in it launches the flying attack object as an enemy's weapon does
// (clip 1, damage 25). Logs "ImpactRowProbe: ..." lines: each hit's result,
// effect and marks, the flyer's position every half second, and the marks
// it left on the ground once it is gone.

#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Battle/Hits/ProceduralMark.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"

namespace Game
{
class DestructibleAnimated;
}

namespace Game::Tests
{
using namespace Aotrun;

// A procedural mark whose textures come with its prefab, one per kind (a
// clone does not carry the per-kind lists, so it builds them when placed).
class RowMark : public Game::ProceduralMark
{
    KELTO_MANAGED_CLASS(RowMark, Game::ProceduralMark)
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, textures);
    KELTO_METHOD(public_override, void, Place, ());
};

class ImpactRowProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ImpactRowProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<Game::ImpactEffects>, impacts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, surfaces);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, flyerPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, ground);
    KELTO_FIELD(private, Ref<Game::DestructibleAnimated>, flyer);
    KELTO_FIELD(private, int32_t, step);
    KELTO_FIELD(private, float, nextReport);
    void Awake();
    void Start();
    void Update();

private:
    void ShootRow();
    void Launch();
};
} // namespace Game::Tests
