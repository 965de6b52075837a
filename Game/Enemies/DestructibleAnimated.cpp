/*
 * Flies an attack object by running an animation clip backwards and timing it separately. Awake
 * collects the state names, PlayReversed winds the chosen clip to its end and resets the clock,
 * and Update adds up frame time, probes the ground at intervals and ends the flight once the clock
 * reaches the clip's length. Remove is the shared exit for a finished flight and for spent hit
 * points, but only Update goes on to damage the player. The playing flag gates all of Update, so
 * clearing it stops probes and damage together.
 */
#include "Game/Enemies/DestructibleAnimated.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Hits/HitsLiterals.h"
#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/ProceduralMark.h"
#include "Game/Core/DevelopmentLog.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/RaycastHit.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

namespace Game
{
using namespace KeltoEngine;
using KeltoScript::Lang::KeltoScriptArray;
using System::String;

namespace
{
constexpr const char* kFlightDamageText = "DestructibleAnimated: the player takes ";
constexpr const char* kProbeHitText = "DestructibleAnimated: the ground probe hit ";
constexpr const char* kProbeMissText = "DestructibleAnimated: the ground probe found nothing";
constexpr const char* kNoRendererText = "DestructibleAnimated: no mark on an unrendered surface ";
constexpr float kBelowGround = -0.02f;

// Callers here pass 1 to 5, so the tag table needs entries up to index 5.
Ref<String> FlyingSurfaceTag(int32_t n) { return String::New(HitsLiterals::kSurfaceTags[n]); }
} // namespace

void DestructibleAnimated::ctor()
{
    probeInterval = 0.05f;
    clipNames = New<KeltoScriptArray>();
    hitPoints = 100000;
    surfaceEffect1Enabled = true;
    surfaceEffect2Enabled = true;
    surfaceEffect3Enabled = true;
    surfaceEffect4Enabled = true;
    markEnabled = true;
    surfaceEffect5Enabled = true;
}

void DestructibleAnimated::SetAllEffectsEnabled(bool on)
{
    surfaceEffect1Enabled = on;
    surfaceEffect2Enabled = on;
    surfaceEffect3Enabled = on;
    surfaceEffect4Enabled = on;
    markEnabled = on;
    surfaceEffect5Enabled = on;
}

void DestructibleAnimated::SetSurfaceEffect1Enabled(bool on) { surfaceEffect1Enabled = on; }
void DestructibleAnimated::SetSurfaceEffect2Enabled(bool on) { surfaceEffect2Enabled = on; }
void DestructibleAnimated::SetSurfaceEffect3Enabled(bool on) { surfaceEffect3Enabled = on; }
void DestructibleAnimated::SetSurfaceEffect5Enabled(bool on) { surfaceEffect5Enabled = on; }
void DestructibleAnimated::SetSurfaceEffect4Enabled(bool on) { surfaceEffect4Enabled = on; }
void DestructibleAnimated::SetMarkEnabled(bool on) { markEnabled = on; }
void DestructibleAnimated::SetDamage(int32_t value) { damage = value; }
void DestructibleAnimated::SetPlaying(bool on) { playing = on; }

// PlayReversed looks its clip up in clipNames, so this has to run before the first flight.
void DestructibleAnimated::Awake()
{
    Ref<System::Collections::IEnumerator> states = GetComponent<Animation>()->GetEnumerator();
    for (int32_t i = 0; states->MoveNext(); ++i)
        clipNames->set_Item(i, Cast<AnimationState>(states->get_Current())->get_name());
}

void DestructibleAnimated::Start()
{
    GetComponent<Animation>()->set_wrapMode(WrapMode::Once);
    // clipIndex holds whatever an earlier PlayReversed call chose, so this restarts that same clip
    // from its end with the clock back at 0.
    PlayReversed(clipIndex);
}

void DestructibleAnimated::PlayReversed(int32_t index)
{
    clipIndex = index;
    Ref<String> name = clipNames->get_Item(clipIndex)->ToString();
    Ref<Animation> animation = GetComponent<Animation>();
    Ref<AnimationState> state = animation->get_Item(name);
    clipLength = state->get_length();
    // Backward play needs the time at the end first; from 0 there would be nothing left to play.
    // At speed -1 a 2 second clip reaches its start after 2 seconds, which is why elapsed can be
    // compared with clipLength.
    state->set_time(clipLength);
    state->set_speed(-1);
    elapsed = 0;
    animation->Play(name);
    playing = true;
}

void DestructibleAnimated::Update()
{
    if (!playing)
        return;
    const float dt = Time::get_deltaTime();
    probeTimer += dt;
    // Reset, not reduced: probes never come closer than one interval.
    if (probeTimer >= probeInterval)
    {
        // At 0.02 seconds a frame the timer reaches 0.06 on the third frame, probes once and
        // starts again from 0.
        probeTimer = 0;
        SpawnGroundEffects(get_transform()->get_position());
    }
    elapsed += dt;
    if (elapsed < clipLength)
        return;
    // Clears playing, so the end is handled once even if another Update comes. Destruction waits
    // for the frame's end, which lets the rest of this method still use the object.
    Remove();
    // A scene without a tagged player or its controller hurts nobody.
    Ref<GameObject> player = GameObject::FindGameObjectWithTag(HitsLiterals::PlayerTag());
    if (!player)
        return;
    if (Ref<BattleController> battle = player->FindComponentInChildren<BattleController>())
    {
        battle->TakeDamage(float(damage));
        LogInDevelopment(String::New(kFlightDamageText) + damage);
    }
}

// Reaching exactly 0 counts as destroyed: 100 points less 100 removes the object, while 99 leaves
// it flying. Removal clears playing, so Update no longer reaches the player's damage.
bool DestructibleAnimated::ApplyDamage(int32_t amount)
{
    hitPoints -= amount;
    if (hitPoints > 0)
        return false;
    Remove();
    return true;
}

void DestructibleAnimated::Remove()
{
    GetComponent<Animation>()->Stop();
    playing = false;
    // Takes the topmost ancestor, so anything sharing this hierarchy goes too.
    Destroy(get_transform()->get_root()->get_gameObject());
}

// Works in two stages: the collider's tag picks an effect prefab and a mark kind, then the surface
// itself decides whether a mark follows. A missing or disabled effect does not prevent the mark.
void DestructibleAnimated::SpawnGroundEffects(Vector3 position)
{
    Vector3 origin = position;
    // A start at or below height 0 is lifted to 0.3, so the downward ray begins above ground lying
    // at 0.
    if (!(origin.y > 0))
        origin.y = kProbeFloorHeight;
    RaycastHit hit;
    Physics::Raycast(origin, Vector3(0, -1, 0), hit, kProbeDepth);
    // An empty collider is the sign of a miss. From height 12 the ray ends at 2, so lower ground
    // is not found.
    Ref<Collider> collider = hit.get_collider();
    if (!collider)
    {
        LogInDevelopment(String::New(kProbeMissText));
        return;
    }
    const Vector3 normal = hit.get_normal();
    // The negative factor moves the effect against the normal: on flat ground at height 0 it sits
    // at -0.02. The mark uses the unshifted hit point.
    const Vector3 effectPoint = hit.get_point() + normal * kBelowGround;
    LogInDevelopment(String::New(kProbeHitText) + hit.get_transform()->get_name());

    const Ref<String> tag = collider->get_tag();
    int32_t surfaceKind = 0;
    Ref<GameObject> prefab;
    if (tag == FlyingSurfaceTag(1))
    {
        if (surfaceEffect1)
        {
            // The kind is set whenever the prefab is assigned, even with the effect switched off,
            // so the mark still gets kind 1. Tags 3 and 5 and unknown tags leave it at 0.
            surfaceKind = 1;
            prefab = surfaceEffect1Enabled ? surfaceEffect1 : nullptr;
        }
    }
    else if (tag == FlyingSurfaceTag(2))
    {
        if (surfaceEffect2)
        {
            surfaceKind = 2;
            prefab = surfaceEffect2Enabled ? surfaceEffect2 : nullptr;
        }
    }
    else if (tag == FlyingSurfaceTag(3))
        prefab = surfaceEffect3Enabled ? surfaceEffect3 : nullptr;
    else if (tag == FlyingSurfaceTag(4))
        prefab = surfaceEffect4Enabled ? surfaceEffect4 : nullptr;
    else if (tag == FlyingSurfaceTag(5))
        prefab = surfaceEffect5Enabled ? surfaceEffect5 : nullptr;

    Ref<GameObject> surface = collider->get_gameObject();
    if (prefab)
        if (Ref<GameObject> effect = As<GameObject>(
                Instantiate(prefab, effectPoint, Quaternion::FromToRotation(Vector3::get_up(), normal))))
        {
            ImpactCapList::Add(effect);
            // The effect takes the layer of the surface it lies on.
            effect->set_layer(surface->get_layer());
        }
    // Surface tag 4 gets its effect but no mark.
    if (tag == FlyingSurfaceTag(4))
        return;
    if (!surface->GetComponent<Renderer>())
    {
        LogInDevelopment(String::New(kNoRendererText) + surface->get_name());
        return;
    }
    if (!markEnabled || !markPrefab || !surface->get_activeSelf())
        return;
    // Turns the mark's forward axis into the surface, so on flat ground it points straight down.
    Ref<GameObject> mark = As<GameObject>(
        Instantiate(markPrefab, hit.get_point(), Quaternion::FromToRotation(Vector3::get_forward(), -normal)));
    if (!mark)
        return;
    if (Ref<ProceduralMark> built = As<ProceduralMark>(mark->GetComponent(String::New(HitsLiterals::kMarkClass))))
    {
        // Kind and surface are handed over before Place is called.
        built->SetKind(surfaceKind);
        built->SetSurface(surface);
        built->Place();
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::DestructibleAnimated, "Assembly-CSharp", "Game", "DestructibleAnimated") {}
