#pragma once
// Game.Projectile: an exploding rigid-body projectile. Its first contact
// hides it and tells every collider within blastRadius (on blastLayers)
// that it was hit, releases kinematic bodies there (the exempt tag and
// layer 13 excepted; a body-less collider's parent body stands in) and
// pushes them; an explosion prefab may be cloned on the spot. The hidden
// projectile stays until its impact sound has played (PlayImpactSound,
// invoked by name) and is removed at once below killHeight.
//
// Game.ProjectileLauncher: once armed (for every launcher, for good), throws
// a clone of its prefab towards the point 40 units in front of its camera at
// the screen's top centre, when the fire button goes down or once more than
// a second has passed since the last throw.

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Core/LayerMask.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Camera;
class Collider;
class Collision;
class Rigidbody;
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class Projectile : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Projectile, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, cachedTransform);
    // World height below which the projectile is destroyed (-10).
    KELTO_FIELD(public, float, killHeight);
    // Destroyed at impact when the projectile has its own renderer; may be
    // empty.
    KELTO_FIELD(public, Ref<KeltoEngine::Object>, destroyOnImpact);
    // Cloned at the impact with no rotation; may be empty.
    KELTO_FIELD(public, Ref<KeltoEngine::Object>, explosionPrefab);
    KELTO_FIELD(public, float, blastRadius);
    KELTO_FIELD(public, float, blastForce);
    // Seconds left before a projectile that hit is removed; 0: not counting.
    KELTO_FIELD(public, float, removeTimer);
    // At least one clip each when PlayImpactSound is used.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::AudioClip>>, softImpactClips);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::AudioClip>>, hardImpactClips);
    // From this impact speed on the hard clips play (25).
    KELTO_FIELD(public, float, hardImpactSpeed);
    KELTO_FIELD(public, bool, broadcastHit);
    KELTO_FIELD(public, bool, hasHit);
    KELTO_FIELD(public, KeltoEngine::LayerMask, blastLayers);

    static constexpr float kUpwardsModifier = 3.0f;

    void ctor();
    void Awake();
    // The engine's contact messages; the contact itself does not matter.
    void OnCollisionEnter(Ref<KeltoEngine::Collision> collision);
    void OnCollisionStay(Ref<KeltoEngine::Collision> collision);
    void OnTriggerEnter(Ref<KeltoEngine::Collider> other);
    KELTO_METHOD(public, void, HandleContact, ());
    KELTO_METHOD(public_virtual, void, Impact, ());
    KELTO_METHOD(public, void, PlayImpactSound, (float speed));
    // The clips an impact of that speed picks from.
    KELTO_METHOD(public, Ref<Array<KeltoEngine::AudioClip>>, ImpactClipsFor, (float speed));
    KELTO_METHOD(public, void, Update, ());

private:
    void Hide();
    void Blast(const Ref<KeltoEngine::Collider>& collider, KeltoEngine::Vector3 at);
};

class ProjectileLauncher : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ProjectileLauncher, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Rigidbody>, projectilePrefab);
    // Units per second (30).
    KELTO_FIELD(public, int32_t, speed);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, muzzle);
    KELTO_FIELD(public, KeltoEngine::Vector3, lastTarget);
    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, aimCamera);
    KELTO_FIELD(public, float, shotTimer);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, bool, armed);
    };
    KELTO_STATICS(StaticFields)

    static constexpr float kAimDepth = 40.0f;
    static constexpr float kAutomaticInterval = 1.0f;

    void ctor();
    KELTO_METHOD(public_static, void, Arm, ());
    KELTO_METHOD(public, void, Start, ());
    KELTO_METHOD(public, void, Update, ());
};
} // namespace Game
