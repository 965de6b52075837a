// The enemy weapon: placing it in the hands, its named points, the five
// attack modes, the muzzle flash, the indicator, ejected and detached parts
// with their capped list, and the drop on death; the ejection pushes go
// through the physics step.
#include "Game/Effects/Enemies/Tests/EnemyEffectsTestFixture.h"

#include "Game/Battle/Hits/EffectCapList.h"
#include "Game/Battle/Hits/StickyProjectile.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cmath>
#include <functional>

namespace EnemyEffectsTest
{
// Notes "hand A"/"hand B" for each placement asked of a hand.
class HandTracer : public Game::EffectSpawner
{
    // Works because Equip reaches the hands through these virtual methods; the cases see from the
    // notes whether a call placed the weapon anew or left it alone.
    KELTO_MANAGED_CLASS(HandTracer, Game::EffectSpawner)
    KELTO_METHOD(public_override, bool, EquipInHandA, ());
    KELTO_METHOD(public_override, bool, EquipInHandB, ());
};

// The note is written before the real placement runs, so it stands ahead of any line the placement
// may cause. The result is passed on unchanged.
bool HandTracer::EquipInHandA()
{
    Calls().push_back("hand A");
    return EffectSpawner::EquipInHandA();
}

bool HandTracer::EquipInHandB()
{
    Calls().push_back("hand B");
    return EffectSpawner::EquipInHandB();
}
} // namespace EnemyEffectsTest

// The registration stands at global scope with the full name of the class, which is why the
// namespace is closed before it and opened again below.
KELTO_REGISTER_CLASS(::EnemyEffectsTest::HandTracer, "Assembly-CSharp", "Game.Tests", "HandTracer") {}

namespace EnemyEffectsTest
{
namespace
{
using Game::EffectCapList;
using Game::EffectSpawner;
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

// A destroyed transform gives "none" just like a null one, as both test false.
std::string TransformName(const Ref<Transform>& transform)
{
    return transform ? transform->get_name()->ToUtf8() : std::string("none");
}

// Builds an enemy with two hands and two weapons and measures where a weapon sits and how hard a
// body was pushed. The cases change the rig through configure and then call the spawner's methods
// directly.
class EffectSpawnerTest : public EnemyEffectsTest
{
protected:
    // An enemy at the origin with hands A (1, 1, 0) and B (-1, 1, 0), each
    // turned, and the weapons "Pistol" (A) and "Rifle" (B) with a
    // "Magazine"; configure fills the rest before it wakes; one frame runs
    // its start.
    template<class T = EffectSpawner>
    Ref<T> Rig(int32_t mode, float modelScale, const std::function<void(EffectSpawner&)>& configure)
    {
        // Made inactive, so that modelScale, the mode and the prefabs are set when it wakes; the
        // enemy's own scale is taken from modelScale during the start-up.
        Ref<T> spawner = NewAsleep<T>("Enemy", Vector3(0, 0, 0));
        Ref<Transform> enemy = spawner->get_transform();
        Ref<GameObject> handA = NewObject("HandA", Vector3(1, 1, 0), {});
        // The hands are turned in opposite directions, so a weapon that keeps its own rotation or
        // takes the other hand's is not counted as seated.
        handA->get_transform()->set_eulerAngles(Vector3(0, 30, 0));
        handA->get_transform()->set_parent(enemy);
        Ref<GameObject> handB = NewObject("HandB", Vector3(-1, 1, 0), {});
        handB->get_transform()->set_eulerAngles(Vector3(0, -30, 0));
        handB->get_transform()->set_parent(enemy);
        spawner->handA = handA->get_transform();
        spawner->handB = handB->get_transform();
        spawner->weaponPrefabA = NewWeapon("Pistol", Vector3(50, 0, 0), "Magazine");
        spawner->weaponPrefabB = NewWeapon("Rifle", Vector3(60, 0, 0), "Magazine");
        // Has the same name as the child of both weapons, which is how DetachPart finds the part
        // to free.
        spawner->partPrefab = NewObject("Magazine", Vector3(70, 0, 0), {});
        spawner->weaponMode = mode;
        spawner->modelScale = modelScale;
        // Comes last, so that a case can replace any of the settings above, such as a weapon
        // without its part.
        if (configure)
            configure(*spawner);
        spawner->get_gameObject()->SetActive(true);
        Step(kStep, {});
        return spawner;
    }

    // Where the weapon is: its hand, whether it sits at the hand's origin
    // turned like it, and its world scale.
    static std::string Seat(const EffectSpawner& spawner)
    {
        // Needs a held weapon with a parent. The parent is taken to be the hand, so a weapon put
        // under the wrong one is named in the line and not hidden.
        Ref<Transform> weapon = spawner.weapon->get_transform();
        Ref<Transform> hand = weapon->get_parent();
        const bool seated = Near(weapon->get_localPosition(), Vector3(0, 0, 0), 1e-5f) &&
                            KeltoEngine::Quaternion::Angle(weapon->get_rotation(), hand->get_rotation()) < 0.01f;
        // The world scale includes the enemy's and the hand's, so with modelScale 2 an untouched
        // weapon already reads 2.
        return "in " + TransformName(hand) + (seated ? " seated" : " loose") + " scale " + R(weapon->get_lossyScale().x);
    }

    // The body's push in its first step (mass 1, no gravity).
    static Vector3 PushOf(const Ref<GameObject>& body)
    {
        // The velocity after one step is the force times the step, so dividing by the step gives
        // the force. Call it after exactly one Step.
        return body->GetComponent<KeltoEngine::Rigidbody>()->get_velocity() * (1.0f / KeltoEngine::Time::get_fixedDeltaTime());
    }
};

// The cases share the scene and static state such as the effect list, so they count differences
// and put back what they change.
TEST_F(EffectSpawnerTest, EachWeaponRuleHoldsInItsCase)
{
    NewPlayer();
    const Case kCases[] = {
        {"mode 0 goes through the hand on every Equip; a thrown weapon is replaced by a fresh one",
         [&] {
             Ref<HandTracer> spawner = Rig<HandTracer>(0, 1, [](EffectSpawner& s) {
                 s.useHandA = true;
                 // Thrown in place of the held weapon; ThrowWeapon needs it.
                 s.droppedWeaponPrefab = NewObject("Thrown", Vector3(80, 0, 0), {});
             });
             Note(spawner->Equip() ? "equipped" : "not equipped");
             Ref<GameObject> first = spawner->weapon;
             Note(Seat(*spawner));
             // In mode 0 a second Equip places the weapon again although it is already held, hence
             // a second "hand A". The next case shows that the other modes do not.
             Note(spawner->Equip() ? "equipped" : "not equipped");
             spawner->DetachPart();
             Note(spawner->partState ? "part detached" : "part kept");
             spawner->ThrowWeapon();
             // The held weapon is removed at the end of the frame, so its Ref tests false only
             // after this step.
             Step(kStep, {});
             Note(spawner->weapon ? "still held" : "thrown");
             // The third "hand A" comes from this call. With nothing held it makes a new weapon,
             // whose part is in place again, so the detached state has to be cleared with it.
             Note(spawner->Equip() && spawner->weapon && spawner->weapon != first ? "fresh weapon" : "old weapon");
             Note(spawner->partState ? "part state kept" : "part state cleared");
         },
         {"hand A", "equipped", "in HandA seated scale 1", "hand A", "equipped", "part detached", "thrown", "hand A",
          "fresh weapon", "part state cleared"}},
        {"modes 1-4 with a weapon and no flags leave the weapon and the points alone",
         [&] {
             for (int32_t mode = 1; mode <= 4; ++mode)
             {
                 Ref<HandTracer> spawner = Rig<HandTracer>(mode, 1, [](EffectSpawner& s) { s.useHandA = true; });
                 // The second flag makes the first placement, which gives the one "hand A" of each
                 // mode. A second such line would mean that the plain Equip below went to the hand
                 // again.
                 spawner->Equip(false, true);
                 Ref<GameObject> held = spawner->weapon;
                 Ref<Transform> decoy = NewObject("Decoy", Vector3(0, 0, 0), {})->get_transform();
                 // Values that the weapon itself would not supply: a fresh lookup would replace
                 // them with "EjectionPoint" and "Muzzle". If they survive, Equip returned true
                 // without touching anything.
                 spawner->ejectionPoint = decoy;
                 spawner->muzzlePoint = nullptr;
                 spawner->accessoryMount = decoy;
                 const bool result = spawner->Equip();
                 Note("mode " + std::to_string(mode) + (result ? " true" : " false") +
                      (spawner->weapon == held ? " same weapon" : " new weapon") + " ejection " +
                      TransformName(spawner->ejectionPoint) + " muzzle " + TransformName(spawner->muzzlePoint) + " mount " +
                      TransformName(spawner->accessoryMount));
             }
         },
         {"hand A", "mode 1 true same weapon ejection Decoy muzzle none mount Decoy", "hand A",
          "mode 2 true same weapon ejection Decoy muzzle none mount Decoy", "hand A",
          "mode 3 true same weapon ejection Decoy muzzle none mount Decoy", "hand A",
          "mode 4 true same weapon ejection Decoy muzzle none mount Decoy"}},
        {"a move between hands scales by modelScale once more each time; its own hand keeps it",
         [&] {
             // The enemy's scale of 2 gives the first reading. Each placement in a hand that is
             // not the weapon's own doubles it: 4, then 8 for the same hand again.
             Ref<EffectSpawner> spawner = Rig(1, 2, [](EffectSpawner& s) { s.useHandA = false; });
             spawner->Equip();
             Note(Seat(*spawner));
             Note(spawner->EquipInHandA() ? Seat(*spawner) : "refused");
             Note(spawner->EquipInHandA() ? Seat(*spawner) : "refused");
             // Makes A the weapon's own hand, so the next placement there leaves 8 as it is, while
             // the move to B doubles it to 16.
             spawner->SetHand(1);
             Note(spawner->EquipInHandA() ? Seat(*spawner) : "refused");
             Note(spawner->EquipInHandB() ? Seat(*spawner) : "refused");
             // The moves must leave the points of the weapon found and not lose them on the way.
             Note("points " + TransformName(spawner->ejectionPoint) + " " + TransformName(spawner->muzzlePoint));
         },
         // World scales: the hands stand at 2 (the enemy's modelScale).
         {"in HandB seated scale 2", "in HandA seated scale 4", "in HandA seated scale 8", "in HandA seated scale 8",
          "in HandB seated scale 16", "points EjectionPoint Muzzle"}},
        {"modelScale 1 leaves every scale alone but the new flash's",
         [&] {
             // The flash is the exception: it has a factor of its own, so 0.4 becomes 0.6 even at
             // modelScale 1. At 2 the enemy's scale comes on top and gives 1.2.
             for (float scale : {1.0f, 2.0f})
             {
                 Ref<EffectSpawner> spawner = Rig(1, scale, [](EffectSpawner& s) {
                     s.useHandA = true;
                     s.muzzleFlashPrefab = NewObject("Flash", Vector3(90, 0, 0), {});
                     s.muzzleFlashPrefab->get_transform()->set_localScale(Vector3(0.4f, 0.4f, 0.4f));
                     s.muzzleFlashScale = 1.5f;
                     s.weaponPrefabA->get_transform()->set_localScale(Vector3(0.5f, 0.5f, 0.5f));
                     s.target = NewObject("Target", Vector3(0, 0, -10), {})->get_transform();
                 });
                 spawner->Equip();
                 spawner->ShowMuzzleFlash();
                 Ref<GameObject> prefab = NewObject("Dart", Vector3(95, 0, 0), {});
                 prefab->get_transform()->set_localScale(Vector3(0.3f, 0.3f, 0.3f));
                 Ref<GameObject> dart = spawner->Launch(spawner->weapon, prefab);
                 // The flash and the weapon hang under the enemy and are read as world scales. The
                 // launched object is read by its local scale, where 0.3 times 2 shows that
                 // modelScale was applied to it directly.
                 Note("modelScale " + R(scale) + ": enemy " + R(spawner->get_transform()->get_localScale().x) +
                      " weapon " + R(spawner->weapon->get_transform()->get_lossyScale().x) + " flash " +
                      R(spawner->muzzleFlash->get_transform()->get_lossyScale().x) + " launched " +
                      R(dart->get_transform()->get_localScale().x));
             }
         },
         {"modelScale 1: enemy 1 weapon 0.5 flash 0.6 launched 0.3",
          "modelScale 2: enemy 2 weapon 1 flash 1.2 launched 0.6"}},
        {"the flash rolls by 45 degrees a shot, back to 0 on the eighth, and hides after its time",
         [&] {
             Ref<EffectSpawner> spawner = Rig(1, 1, [](EffectSpawner& s) {
                 s.useHandA = true;
                 s.muzzleFlashPrefab = NewObject("Flash", Vector3(90, 0, 0), {});
             });
             spawner->Equip();
             std::string rolls = "rolls";
             Ref<GameObject> flash;
             // Nine shots go once round and one step further: 315 plus 45 makes a full turn and
             // must read 0 on the eighth, then 45 again.
             for (int shot = 0; shot < 9; ++shot)
             {
                 spawner->ShowMuzzleFlash();
                 // Remembers the object of the first shot, so the comparison after the loop can
                 // tell whether the later ones reused it.
                 if (!flash)
                     flash = spawner->muzzleFlash;
                 const float z = flash->get_transform()->get_eulerAngles().z;
                 // The exclamation mark shows up if the stored roll and the object's real rotation
                 // part ways; none is expected.
                 rolls += " " + R(spawner->muzzleFlashRoll) + (std::fabs(z - spawner->muzzleFlashRoll) < 0.01f ? "" : "!");
             }
             Note(rolls);
             Note(spawner->muzzleFlash == flash ? "one flash" : "several flashes");
             Note("under " + TransformName(flash->get_transform()->get_parent()));
             Ref<GameObject> enemy = spawner->get_gameObject();
             // Two steps of 0.02 s set the limits for the default time of the flash: longer than
             // 0.02 s and no longer than 0.04 s, counted from the last shot.
             Step(0.02f, {enemy});
             Note(flash->get_activeSelf() ? "shown at 0.02 s" : "hidden at 0.02 s");
             Step(0.02f, {enemy});
             Note(flash->get_activeSelf() ? "shown at 0.04 s" : "hidden at 0.04 s");
         },
         {"rolls 45 90 135 180 225 270 315 0 45", "one flash", "under Muzzle", "shown at 0.02 s",
          "hidden at 0.04 s"}},
        {"indicator frames: 0 leaves the timer, -1 does nothing, frame 1 lasts frameDuration, duration 0 freezes",
         [&] {
             // With duration 0 the indicator is switched off altogether: frame 1 does not change
             // the picture and the timer stays at 0 through all the steps.
             for (float duration : {3.0f, 0.0f})
             {
                 Ref<EffectSpawner> spawner = Rig(1, 1, [&](EffectSpawner& s) {
                     s.indicator = NewObject("Indicator", Vector3(0, 2, 0), {"MeshRenderer"});
                     WithMaterial(s.indicator, "Indicator");
                     s.frameDuration = duration;
                 });
                 Ref<KeltoEngine::Renderer> renderer = spawner->indicator->GetComponent<KeltoEngine::Renderer>();
                 Ref<GameObject> enemy = spawner->get_gameObject();
                 const auto frame = [&](const std::string& when) {
                     Note(when + ": offset " + R(MainTextureOffsetOf(renderer).x) + " timer " + R(spawner->frameElapsed));
                 };
                 spawner->SetIndicatorFrame(1);
                 frame("duration " + R(duration) + " frame 1");
                 // Quarter seconds: the engine caps a frame's time at a third.
                 for (int i = 0; i < 8; ++i)
                     Step(0.25f, {enemy});
                 // Going back to frame 0 changes the picture only. The timer keeps its 2 s, the
                 // eight quarter seconds since frame 1.
                 spawner->SetIndicatorFrame(0);
                 frame("frame 0 at 2 s");
                 // Frame 1 starts the timer over from 0. The -1 after it must neither change the
                 // offset nor the timer, so the line still shows the state left by frame 1.
                 spawner->SetIndicatorFrame(1);
                 spawner->SetIndicatorFrame(-1);
                 frame("frame -1");
                 // 2.5 s on the timer, still short of the duration of 3, so the second frame is
                 // shown.
                 for (int i = 0; i < 10; ++i)
                     Step(0.25f, {enemy});
                 frame("at 4.5 s");
                 // Two more quarters bring the timer to exactly 3 s, and reaching the duration is
                 // enough to return to frame 0.
                 Step(0.25f, {enemy});
                 Step(0.25f, {enemy});
                 frame("at 5 s");
             }
         },
         {"duration 3 frame 1: offset 0.5 timer 0", "frame 0 at 2 s: offset 0 timer 2", "frame -1: offset 0.5 timer 0",
          "at 4.5 s: offset 0.5 timer 2.5", "at 5 s: offset 0 timer 3", "duration 0 frame 1: offset 0 timer 0",
          "frame 0 at 2 s: offset 0 timer 0", "frame -1: offset 0 timer 0", "at 4.5 s: offset 0 timer 0",
          "at 5 s: offset 0 timer 0"}},
        {"a pulse shows 1.5 times the base scale for its time; a second one restarts it",
         [&] {
             Ref<EffectSpawner> spawner = Rig(1, 1, [](EffectSpawner& s) {
                 s.indicator = NewObject("Indicator", Vector3(0, 2, 0), {});
                 // Set before the enemy wakes, so it counts as the base scale. An odd value shows
                 // that the pulse multiplies it and does not set 1.5 outright.
                 s.indicator->get_transform()->set_localScale(Vector3(0.8f, 0.8f, 0.8f));
             });
             Ref<GameObject> enemy = spawner->get_gameObject();
             const auto scale = [&](const std::string& when) {
                 Note(when + " " + R(spawner->indicator->get_transform()->get_localScale().y));
             };
             scale("before");
             spawner->PulseIndicator(1.0f);
             scale("pulse");
             Step(0.25f, {enemy});
             Step(0.25f, {enemy});
             // Half way through the first pulse. The scale must go to 1.2 again and not to 1.8, so
             // the factor applies to the base and not to the enlarged size.
             spawner->PulseIndicator(1.0f);
             // At 1.25 s the first pulse would have been over for a quarter of a second; the scale
             // is still 1.2 because the second one lasts until 1.5 s.
             for (int i = 0; i < 3; ++i)
                 Step(0.25f, {enemy});
             scale("at 1.25 s");
             Step(0.25f, {enemy});
             scale("at 1.5 s");
         },
         {"before 0.8", "pulse 1.2", "at 1.25 s 1.2", "at 1.5 s 0.8"}},
        {"Attack plays the shot sound in every mode but 4; later shots reuse the first source",
         [&] {
             // The 7 stands for a mode outside the known ones, which must sound like the usual
             // modes.
             for (int32_t mode : {0, 1, 2, 3, 4, 7})
             {
                 Ref<GameObject> speaker = NewObject("Speaker", Vector3(0, 0, 0), {"AudioSource"});
                 Ref<EffectSpawner> spawner = Rig(mode, 1, [&](EffectSpawner& s) {
                     // Added while the enemy is asleep, so that it is there at the start. It hands
                     // out the speaker's source when asked for the shot sound.
                     Ref<PresetRecorder> sound = s.get_gameObject()->AddComponent<PresetRecorder>();
                     sound->source = speaker->GetComponent<KeltoEngine::AudioSource>();
                 });
                 Note("mode " + std::to_string(mode));
                 spawner->Attack(0);
                 // The second shot must leave no line: only the first asks for the sound, and
                 // later ones play through the source it returned. Mode 4 leaves none at all.
                 spawner->Attack(0);
             }
         },
         {"mode 0", "shot sound", "mode 1", "shot sound", "mode 2", "shot sound", "mode 3", "shot sound", "mode 4",
          "mode 7", "shot sound"}},
        {"a shot object stands the controller's distance from the target towards the enemy, facing it",
         [&] {
             const struct
             {
                 const char* name;
                 bool controller;
                 float distance;
             } kShots[] = {{"no controller", false, 4}, {"distance 4", true, 4}, {"distance 20", true, 20}};
             for (const auto& shot : kShots)
             {
                 Ref<EffectSpawner> spawner = Rig(2, 1, [](EffectSpawner& s) {
                     s.target = NewObject("Target", Vector3(0, 0, -10), {})->get_transform();
                     // Turned so that its forward is (1, 0, 0), across the line to the enemy. This
                     // tells a shot object that faces the enemy from one that kept the target's
                     // rotation.
                     s.target->set_eulerAngles(Vector3(0, 90, 0));
                     s.shotObjectPrefab = NewObject("Rock", Vector3(0, 50, 0), {});
                     s.shotObjectPrefab->AddComponent<ShotObjectRecorder>()->hitPoints = 100;
                     // The attack value of the enemy has to arrive at the shot object as "damage
                     // 42".
                     s.get_gameObject()->AddComponent<Game::EffectAttachment>()->SetAttack(42);
                 });
                 // Comes before battle is cleared, as the cast reads that field.
                 Cast<KillRecorder>(spawner->battle)->distance = shot.distance;
                 if (!shot.controller)
                     spawner->battle = nullptr;
                 Note(shot.name);
                 spawner->SpawnShotObject(3);
                 Ref<Transform> rock = spawner->shotObject->get_transform();
                 // The target is at z -10 and the enemy at 0. A distance of 4 gives -6; without a
                 // controller the distance is 0 and the object stands on the target. 20 is more
                 // than the 10 between them, so it stops at the enemy, where no direction is left
                 // and the target's rotation shows.
                 Note("at " + R(rock->get_position()) + " facing " + R(rock->get_forward()));
                 // 30 of 100 hit points leave the object flying, so the result is false although
                 // the hit was noted.
                 Note(spawner->HitShotObject(30) ? "removed by the hit" : "still flying");
                 spawner->CancelShotObject();
                 // The removal takes effect at the end of the frame. After it a hit finds nothing,
                 // returns false and leaves no "hits" line.
                 Step(kStep, {});
                 Note(spawner->HitShotObject(30) ? "hit after removal" : "nothing to hit");
             }
         },
         {"no controller", "clip 3", "damage 42", "at (0, 0, -10) facing (0, 0, 1)", "hits 30", "still flying",
          "removed", "nothing to hit", "distance 4", "clip 3", "damage 42", "at (0, 0, -6) facing (0, 0, 1)",
          "hits 30", "still flying", "removed", "nothing to hit", "distance 20", "clip 3", "damage 42",
          "at (0, 0, 0) facing (1, 0, 0)", "hits 30", "still flying", "removed", "nothing to hit"}},
        {"DetachPart frees the part named like the prefab; without one nothing changes",
         [&] {
             for (bool withPart : {false, true})
             {
                 Ref<EffectSpawner> spawner = Rig(0, 1, [&](EffectSpawner& s) {
                     s.useHandA = true;
                     // Null gives a weapon with its two named points and no magazine, so both
                     // variants end with two children: one never had a third, the other lost it.
                     s.weaponPrefabA = NewWeapon("Pistol", Vector3(50, 0, 0), withPart ? "Magazine" : nullptr);
                 });
                 spawner->Equip();
                 Ref<Transform> weapon = spawner->weapon->get_transform();
                 Ref<Transform> part = weapon->Find("Magazine"_s);
                 // Read before the part is freed, because afterwards the weapon no longer has it.
                 const Vector3 partAt = part ? part->get_position() : Vector3(0, 0, 0);
                 // The list object may not exist until something is put in it, which counts as 0.
                 // Only the difference is noted, since earlier cases may have left parts there.
                 const int32_t listed = EffectCapList::Statics().instance
                                            ? EffectCapList::Statics().instance->get_transform()->get_childCount()
                                            : 0;
                 spawner->DetachPart();
                 // Lets the removal from the weapon take effect before its children are counted.
                 Step(kStep, {});
                 const int32_t nowListed = EffectCapList::Statics().instance
                                               ? EffectCapList::Statics().instance->get_transform()->get_childCount()
                                               : 0;
                 Note(std::string(withPart ? "with" : "without") + " part: children " +
                      std::to_string(weapon->get_childCount()) + (spawner->partState ? " detached" : " kept") +
                      " listed +" + std::to_string(nowListed - listed));
                 if (withPart)
                 {
                     // New parts are added at the end, so the last child is the one just freed.
                     // Its name, "Magazine(Clone)", shows that it is a copy of partPrefab put in
                     // the part's place, not the weapon's own child, which has no such ending.
                     Ref<Transform> loose = EffectCapList::Statics().instance->get_transform()->GetChild(nowListed - 1);
                     Note(TransformName(loose) + " at the part's place " +
                          (Near(loose->get_position(), partAt, 1e-4f) ? "yes" : "no"));
                 }
             }
             // Has a magazine and a part prefab like the others, so the mode alone is what keeps
             // DetachPart from acting.
             Ref<EffectSpawner> gun = Rig(1, 1, [](EffectSpawner& s) { s.useHandA = true; });
             gun->Equip();
             gun->DetachPart();
             Note(gun->partState ? "mode 1 detached" : "mode 1 kept");
         },
         {"without part: children 2 kept listed +0", "with part: children 2 detached listed +1",
          "Magazine(Clone) at the part's place yes", "mode 1 kept"}},
        {"a full effect list destroys its oldest part for each new one",
         [&] {
             // The capacity belongs to the list shared by the whole program, so the case sets it
             // back to 30 at its end; otherwise later ejections would lose their parts early.
             EffectCapList::SetCapacity(2);
             Ref<EffectSpawner> spawner = Rig(1, 1, [](EffectSpawner& s) {
                 s.useHandA = true;
                 s.partPrefab = NewBody("Shell", Vector3(0, 100, 0));
             });
             spawner->Equip();
             Ref<Array<GameObject>> shells = Array<GameObject>::New(4);
             for (int shot = 0; shot < 4; ++shot)
             {
                 spawner->EjectPart();
                 // Also lets the part that was pushed out of the list disappear, so the check
                 // below sees it as gone.
                 Step(kStep, {});
                 Ref<Transform> holder = EffectCapList::Statics().instance->get_transform();
                 // Each part is remembered when it is the newest. Its Ref turns false once the
                 // list destroys it: with room for two, the third shot removes the first and the
                 // fourth the second.
                 shells[shot] = holder->GetChild(holder->get_childCount() - 1)->get_gameObject();
                 std::string alive = "after " + std::to_string(shot + 1) + ":";
                 for (int i = 0; i <= shot; ++i)
                     alive += shells[i] ? " kept" : " gone";
                 Note(alive);
             }
             EffectCapList::SetCapacity(30);
         },
         {"after 1: kept", "after 2: kept kept", "after 3: gone kept kept", "after 4: gone gone kept kept"}},
        {"DropWeapon: mode 0 drops without the detached part and arms the projectile; mode 4 reloads the drop",
         [&] {
             // The flag has two meanings here: in mode 0 the magazine was detached before the
             // drop, in mode 4 the accessory is still loaded.
             const struct
             {
                 int32_t mode;
                 bool partState;
             } kDrops[] = {{0, true}, {0, false}, {4, true}, {4, false}};
             for (const auto& drop : kDrops)
             {
                 Ref<EffectSpawner> spawner = Rig(drop.mode, 1, [&](EffectSpawner& s) {
                     s.useHandA = false;
                     s.droppedWeaponPrefab = NewWeapon("Loose", Vector3(0, 40, 0), "Magazine");
                     // The projectile sits on a child, so the drop has to look below the root to
                     // arm it.
                     Ref<GameObject> tip = NewObject("Tip", Vector3(0, 40, 1), {});
                     tip->get_transform()->set_parent(s.droppedWeaponPrefab->get_transform());
                     tip->AddComponent<Game::StickyProjectile>();
                     s.accessoryPrefab = NewObject("Grenade", Vector3(0, 45, 0), {});
                     s.accessoryLaunchPrefab = NewObject("Shot", Vector3(0, 47, 0), {});
                     s.get_gameObject()->AddComponent<Game::EffectAttachment>()->SetAttack(42);
                 });
                 // Makes the mode 4 weapon complete with its accessory, so that FireAccessory has
                 // something to fire.
                 spawner->Equip(false, true);
                 if (drop.mode == 0 && drop.partState)
                     spawner->DetachPart();
                 if (drop.mode == 4 && !drop.partState)
                     spawner->FireAccessory();
                 // These three are taken before the drop, since it removes the held weapon and may
                 // put another accessory in the field.
                 Ref<GameObject> held = spawner->weapon;
                 Ref<GameObject> heldAccessory = spawner->accessory;
                 const Vector3 handAt = spawner->handB->get_position();
                 spawner->DropWeapon();
                 Step(kStep, {});
                 Ref<GameObject> dropped = GameObject::Find("Loose(Clone)"_s);
                 Ref<Transform> loose = dropped->get_transform();
                 Ref<Game::StickyProjectile> sticky = dropped->FindComponentInChildren<Game::StickyProjectile>();
                 Ref<Transform> muzzle = loose->Find("Muzzle"_s);
                 // In mode 0 the dropped weapon loses its magazine if the held one had, and its
                 // projectile gets the damage of 42. In mode 4 the damage stays 0, the magazine
                 // stays, and a loaded weapon gets a new accessory under the dropped muzzle, hence
                 // one child there.
                 Note("mode " + std::to_string(drop.mode) + (drop.partState ? " loaded/detached:" : ":") +
                      (held ? " held kept" : " held gone") + (loose->get_parent() ? " parented" : " free") +
                      (Near(loose->get_position(), handAt, 1e-4f) ? " at the hand" : " elsewhere") +
                      (loose->Find("Magazine"_s) ? " with part" : " without part") + " damage " + R(sticky->damage) +
                      " muzzle children " + std::to_string(muzzle->get_childCount()) +
                      (spawner->accessory && spawner->accessory != heldAccessory ? " new accessory" : ""));
                 // The next round searches for "Loose(Clone)" again and must not find this one.
                 dropped->set_name("Dropped"_s);
             }
         },
         {"mode 0 loaded/detached: held gone free at the hand without part damage 42 muzzle children 0",
          "mode 0: held gone free at the hand with part damage 42 muzzle children 0",
          "mode 4 loaded/detached: held gone free at the hand with part damage 0 muzzle children 1 new accessory",
          "mode 4: held gone free at the hand with part damage 0 muzzle children 0"}},
    };
    RunCases(kCases);
}

// Fires both kinds of ejection many times and measures the force of each shot. The numbers are
// random, so the test checks limits, whole values and spread, not single results.
TEST_F(EffectSpawnerTest, EjectionPushesStayInTheirRangesThroughThePhysicsStep)
{
    NewPlayer();
    Ref<EffectSpawner> spawner = Rig(1, 1, [](EffectSpawner& s) {
        s.useHandA = true;
        s.partPrefab = NewBody("Shell", Vector3(0, 100, 0));
        // EjectObject has its own point here, far from the weapon, so the two kinds do not start
        // in the same place.
        s.objectEjectionPoint = NewObject("Hatch", Vector3(0, 30, 0), {})->get_transform();
    });
    spawner->Equip();
    Ref<GameObject> casing = NewBody("Casing", Vector3(0, 200, 0));
    const struct
    {
        const char* name;
        bool part;
        // Both ends can be drawn. Each range holds 80 whole numbers, and the one for EjectObject
        // is that of EjectPart moved down by 100.
        float minX, maxX;
    } kKinds[] = {{"EjectPart", true, 50, 129}, {"EjectObject", false, -50, 29}};
    for (const auto& kind : kKinds)
    {
        SCOPED_TRACE(kind.name);
        // Start values outside any possible push, so the first shot replaces all four.
        float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
        for (int shot = 0; shot < 60; ++shot)
        {
            if (kind.part)
                spawner->EjectPart();
            else
                spawner->EjectObject(casing);
            Ref<GameObject> clone;
            if (kind.part)
            {
                // An ejected part goes into the effect list, where the newest is last. An ejected
                // object does not, so it is looked up by its clone name.
                Ref<Transform> holder = EffectCapList::Statics().instance->get_transform();
                clone = holder->GetChild(holder->get_childCount() - 1)->get_gameObject();
            }
            else
                clone = GameObject::Find("Casing(Clone)"_s);
            // The push takes effect in the physics step, so the body has no velocity to measure
            // before it.
            Step(kStep, {});
            const Vector3 push = PushOf(clone);
            // Gone before the next one appears where it stood.
            KeltoEngine::Object::DestroyImmediate(clone);
            // Whole numbers of force: the draws are integers.
            ASSERT_NEAR(push.x, std::round(push.x), 2e-3f) << shot;
            ASSERT_NEAR(push.y, std::round(push.y), 2e-3f) << shot;
            // The third component is not drawn: it is -25 for both kinds and each shot.
            ASSERT_NEAR(push.z, -25.0f, 2e-3f) << shot;
            lowX = std::fmin(lowX, push.x);
            highX = std::fmax(highX, push.x);
            lowY = std::fmin(lowY, push.y);
            highY = std::fmax(highY, push.y);
        }
        // Rounded first, because a draw of exactly 50 may come back as 49.999 and would miss the
        // limit.
        EXPECT_GE(std::round(lowX), kind.minX);
        EXPECT_LE(std::round(highX), kind.maxX);
        EXPECT_GE(std::round(lowY), 20.0f);
        EXPECT_LE(std::round(highY), 179.0f);
        // Spread over the range, not one value.
        EXPECT_GT(highX - lowX, 40.0f);
        // The y values can lie up to 159 apart and the x values up to 79, so both checks ask for
        // about half of that. A draw stuck in one part of its range would pass the limits above
        // but fail here.
        EXPECT_GT(highY - lowY, 80.0f);
    }
}
} // namespace
} // namespace EnemyEffectsTest
