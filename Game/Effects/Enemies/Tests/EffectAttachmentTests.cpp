// The enemy's health: damage and kills with their report, the damage
// threshold, the hit flash on a steady frame time, death by quality level
// (ragdoll or death clip), the ragdoll's push, and the attack value.
#include "Game/Effects/Enemies/Tests/EnemyEffectsTestFixture.h"

#include "Game/Effects/Audio/SoundManager.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Enemies/RagdollImpact.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <functional>
#include <iterator>

namespace EnemyEffectsTest
{
namespace
{
using Game::EffectAttachment;
using Game::EffectSpawner;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

// The three channels differ from each other and the whole differs from opaque red, so Colour can
// tell the restored colour from the flash. A base of (1, 0, 0, 1) would read as "red" before and
// after the flash.
constexpr Color kBase(0.2f, 0.4f, 0.6f, 1.0f);

// The first descendant of root named name, depth first, inactive ones too.
Ref<Transform> FindDescendant(const Ref<Transform>& root, const char* name)
{
    // The root's own name is not compared, so a bone named like its root would still be found
    // below it. Without a match the recursion ends in null.
    for (int32_t i = 0; i < root->get_childCount(); ++i)
    {
        Ref<Transform> child = root->GetChild(i);
        if (child->get_name()->ToUtf8() == name)
            return child;
        // A child's whole subtree is searched before its next sibling, so of two equal names the
        // one in the earlier branch wins, even if it lies deeper.
        if (Ref<Transform> found = FindDescendant(child, name))
            return found;
    }
    return nullptr;
}

// Builds one complete enemy per case and reads its flash colour back. The cases drive it through
// its health component and advance time with Step, then check what is left of it.
class EffectAttachmentTest : public EnemyEffectsTest
{
protected:
    // The members stay usable as questions after the enemy has died: a Ref to a destroyed object
    // tests false, which is how the cases tell "there" from "gone". A component must not be called
    // through once object tests false.
    struct Enemy
    {
        Ref<GameObject> object;
        Ref<EffectAttachment> health;
        Ref<EffectSpawner> spawner;
        Ref<StillEnemy> behaviour;
        Ref<DeathAnimator> animator;
        Ref<KeltoEngine::Renderer> body;
    };

    // "Grunt" at at with its behaviour, a death animator, a weapon
    // component holding "Knife" in its hand, and a flash part "Body" of
    // colour kBase; configure fills the rest before it wakes at the quality
    // level; one frame runs its start (unless started is false).
    Enemy NewEnemy(int32_t quality, Vector3 at, const std::function<void(Enemy&)>& configure, bool started = true)
    {
        Enemy enemy;
        enemy.object = NewObject("Grunt", at, {"Animation"});
        // Asleep while it is put together, so that no component wakes before its fields and those
        // set by configure are filled.
        enemy.object->SetActive(false);
        enemy.behaviour = enemy.object->AddComponent<StillEnemy>();
        enemy.animator = enemy.object->AddComponent<DeathAnimator>();
        // Half a second is what the death clip case counts on: the enemy must still exist after
        // 0.25 s and be gone after 0.5 s.
        enemy.animator->runFor = 0.5f;
        enemy.spawner = enemy.object->AddComponent<EffectSpawner>();
        enemy.health = enemy.object->AddComponent<EffectAttachment>();
        Ref<GameObject> hand = NewObject("Hand", at + Vector3(0.5f, 1, 0), {});
        hand->get_transform()->set_parent(enemy.object->get_transform());
        enemy.spawner->handB = hand->get_transform();
        enemy.spawner->weaponPrefabB = NewObject("Knife", Vector3(40, 0, 0), {});
        // Clones of this prefab are called "LooseKnife(Clone)". The cases look for that name to
        // see whether a weapon was dropped; the prefab itself does not match it.
        enemy.spawner->droppedWeaponPrefab = NewObject("LooseKnife", Vector3(41, 0, 0), {});
        Ref<GameObject> body = NewObject("Body", at, {"MeshRenderer"});
        body->get_transform()->set_parent(enemy.object->get_transform());
        enemy.body = WithMaterial(body, "Body");
        // Set before the enemy wakes, so that the flash code finds kBase whenever it records the
        // colour to return to.
        enemy.body->get_material()->SetColor("_Color"_s, kBase);
        enemy.health->flashParts = Array<KeltoEngine::Component>::New(1);
        enemy.health->flashParts[0] = enemy.body;
        // A case may pass nullptr, which makes an empty std::function; calling that would throw.
        if (configure)
            configure(enemy);
        // The level must be set before the activation. At level 2 the ragdoll instance already
        // hangs under the enemy when this function returns, so it is made while the enemy starts
        // up and not at its death.
        SetQuality(quality);
        enemy.object->SetActive(true);
        // Leaves the enemy awake but without a start and with no weapon in its hand, as if it were
        // hit in the very frame it appeared.
        if (!started)
            return enemy;
        Step(kStep, {});
        // Puts the knife in the hand, so that the cases on death can follow what becomes of a held
        // weapon.
        enemy.spawner->Equip();
        return enemy;
    }

    // A blend between the two colours gives "other", so a flash that fades instead of switching
    // would show up in the expected strings.
    static std::string Colour(const Enemy& enemy)
    {
        const Color c = enemy.body->get_material()->GetColor("_Color"_s);
        if (c == Color(1, 0, 0, 1))
            return "red";
        return c == kBase ? "base" : "other";
    }
};

// A case is a title, a body and the lines the body must leave. Those lines come from Note and from
// the test doubles alike: "death clip", "killed" and "removed" are written while TakeDamage runs,
// so they stand before whatever the case notes from its result.
TEST_F(EffectAttachmentTest, EachHealthRuleHoldsInItsCase)
{
    NewPlayer();
    const Case kCases[] = {
        {"a hit of exactly the remaining health kills once; more damage is ignored",
         [&] {
             // Health starts at 100: 60 leaves 40, the second hit of 40 brings exactly 0 and
             // returns true, and the third returns false with health still 0. The kill line
             // appears once, between the first and the second result.
             Enemy enemy = NewEnemy(0, Vector3(0, 0, 0), nullptr);
             for (float amount : {60.0f, 40.0f, 40.0f})
             {
                 const bool killed = enemy.health->TakeDamage(false, false, amount);
                 Note(std::string(killed ? "true" : "false") + " health " + R(enemy.health->GetHealth()));
             }
             // The ignored hit leaves no line among the notes, only a message in the log, so the
             // log text is searched for it.
             Note(Log().Text().find(std::string("Grunt is dead already")) != std::string::npos ? "ignored, logged"
                                                                                                : "not logged");
         },
         {"false health 40", "death clip 0.3", "killed Grunt 0 0 0 0 0", "true health 0", "false health 0",
          "ignored, logged"}},
        {"an enemy shot dead in the frame it appears, before its start, still dies and is reported",
         [&] {
             // The full health of 100 must be in place before the start runs; if the start filled
             // it in, this hit would meet another value.
             Enemy enemy = NewEnemy(0, Vector3(0, 0, 0), nullptr, false);
             const bool killed = enemy.health->TakeDamage(false, false, 100);
             Note(std::string(killed ? "true" : "false") + " health " + R(enemy.health->GetHealth()));
         },
         {"death clip 0.3", "killed Grunt 0 0 0 0 0", "true health 0"}},
        {"the threshold is reached at exactly its damage and cleared by the reset; negative damage heals",
         [&] {
             // Taken damage and health are separate counts. 20 and 30 add up to 50, which meets
             // the threshold by equality; the reset clears the 50 taken but leaves health at 50,
             // and -10 then moves both, to -10 taken and 60 health.
             Enemy enemy = NewEnemy(0, Vector3(0, 0, 0), [](Enemy& e) { e.health->damageThreshold = 50; });
             const auto state = [&](const std::string& when) {
                 Note(when + ": taken " + R(enemy.health->damageTaken) +
                      (enemy.health->IsThresholdReached() ? " reached" : " below") + " health " +
                      R(enemy.health->GetHealth()));
             };
             enemy.health->TakeDamage(false, false, 20);
             state("20");
             enemy.health->TakeDamage(false, false, 30);
             state("30 more");
             enemy.health->ResetDamageTaken();
             state("reset");
             enemy.health->TakeDamage(false, false, -10);
             state("heal 10");
         },
         {"20: taken 20 below health 80", "30 more: taken 50 reached health 50", "reset: taken 0 below health 50",
          "heal 10: taken -10 below health 60"}},
        {"the flash: red from the hit, the base colour at the third 60 fps step, restarted by a second hit",
         [&] {
             // The enemy stands away from the origin so that the sound's position shows where it
             // was played; a source left at the origin would be noticed.
             Enemy enemy = NewEnemy(0, Vector3(3, 0, 0), [&](Enemy& e) {
                 e.health->hitSound = NewClip("Thud", 1);
                 e.spawner->indicator = NewObject("Indicator", Vector3(3, 2, 0), {"MeshRenderer"});
                 WithMaterial(e.spawner->indicator, "Indicator");
             });
             Step(kStep, {});
             // Runs count frames and notes the colour after each. The star stands for WasHit, and
             // no expected string has one: the flag is true right after the hit but must be down
             // again by the end of the next frame.
             const auto steps = [&](int count) {
                 std::string seen = "steps:";
                 for (int i = 0; i < count; ++i)
                 {
                     Step(kStep, {enemy.object});
                     seen += " " + Colour(enemy) + (enemy.health->WasHit() ? "*" : "");
                 }
                 Note(seen);
             };
             // Damage of 1 keeps the enemy alive through all four hits of this case, so no death
             // gets in the way of the flash.
             enemy.health->TakeDamage(false, false, 1);
             // The indicator's texture holds two frames side by side, so an offset of 0.5 means
             // the hit switched it to the second.
             Note("hit: " + Colour(enemy) + (enemy.health->WasHit() ? " was hit" : "") + " indicator " +
                  R(MainTextureOffsetOf(enemy.spawner->indicator->GetComponent<KeltoEngine::Renderer>()).x));
             // Looked up in the frame of the hit, before any step could end the sound and remove
             // its object.
             Ref<GameObject> sound = GameObject::Find("Temporary audio"_s);
             Note("sound " + sound->GetComponent<KeltoEngine::AudioSource>()->get_clip()->get_name()->ToUtf8() +
                  " at " + R(sound->get_transform()->get_position()));
             steps(3);
             // This flash is cut off after two red frames. Had the next hits not restarted its
             // time, the first frame after them would be the third and show the base colour;
             // instead two more red ones follow.
             enemy.health->TakeDamage(false, false, 1);
             steps(2);
             enemy.health->TakeDamage(false, false, 1);
             // Two hits in one frame count as one restart: the flash still ends at the third step
             // and is not made longer.
             enemy.health->TakeDamage(false, false, 1);
             steps(3);
         },
         {"hit: red was hit indicator 0.5", "sound Thud at (3, 0, 0)", "steps: red red base", "steps: red red",
          "steps: red red base"}},
        {"quality 2 without a ragdoll: gone with its weapon at the end of the frame, no drop, the death sound at "
         "the enemy",
         [&] {
             // Unpooled, a sound's source stands where it is played.
             Game::SoundManager::EnsureInstance();
             // The instance has to exist before its field can be set, hence EnsureInstance first.
             Game::SoundManager::Statics().instance->pooling = false;
             Enemy enemy = NewEnemy(2, Vector3(5, 0, 0), [&](Enemy& e) {
                 Ref<Game::SoundPlayer> sound = e.object->AddComponent<Game::SoundPlayer>();
                 // With a single clip in the list, whatever choice the player makes gives
                 // "Scream", so the search below can go by that name.
                 sound->clips = Array<KeltoEngine::AudioClip>::New(1);
                 sound->clips[0] = NewClip("Scream", 1);
             });
             // Taken before the kill, because the spawner that holds it goes away with the enemy.
             Ref<GameObject> weapon = enemy.spawner->weapon;
             enemy.health->TakeDamage(false, false, 100);
             Ref<Array<KeltoEngine::Object>> sources =
                 KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<KeltoEngine::AudioSource>());
             // Goes through all the sources and keeps those with the scream, wherever they were
             // made; the clip is tested first since a source may have none.
             for (int32_t i = 0; i < sources->get_Length(); ++i)
             {
                 Ref<KeltoEngine::AudioSource> source = Cast<KeltoEngine::AudioSource>(sources[i]);
                 if (source->get_clip() && source->get_clip()->get_name() == "Scream"_s)
                     Note("scream at " + R(source->get_transform()->get_position()));
             }
             // The destruction takes effect at the end of the frame, so the enemy still tests true
             // here and is gone only after the step below.
             Note(enemy.object ? "there in the frame" : "gone at once");
             Step(kStep, {});
             Note(std::string(enemy.object ? "there" : "gone") + (weapon ? ", weapon there" : ", weapon gone") +
                  (GameObject::Find("LooseKnife(Clone)"_s) ? ", dropped" : ", not dropped"));
         },
         {"killed Grunt 0 0 0 0 0", "scream at (5, 0, 0)", "there in the frame", "gone, weapon gone, not dropped"}},
        {"levels 0 and 1 die by the death clip, lose the behaviour and keep the weapon until the clip ends",
         [&] {
             // Both levels must give the same lines; the difference from level 2 is that the enemy
             // stays for the length of its clip.
             for (int32_t quality : {0, 1})
             {
                 Enemy enemy = NewEnemy(quality, Vector3(0, 0, 0), nullptr);
                 Ref<GameObject> weapon = enemy.spawner->weapon;
                 Note("level " + std::to_string(quality));
                 enemy.health->TakeDamage(false, false, 100);
                 // The values are the total time after the steps so far: two steps of 0.25 s reach
                 // the animator's 0.5 s.
                 for (float at : {0.25f, 0.5f})
                 {
                     Step(0.25f, {enemy.object});
                     // The object is tested before its component is asked for, as the second round
                     // meets a destroyed enemy. "behaving" and "dropped" are missing from the
                     // expected lines on purpose: the behaviour goes at death and the weapon ends
                     // with the clip without a drop.
                     Note("at " + R(at) + " s:" + (enemy.object ? " there" : " gone") +
                          (enemy.object && enemy.object->GetComponent<Game::EnemyBase>() ? " behaving" : "") +
                          (weapon ? " armed" : " unarmed") +
                          (GameObject::Find("LooseKnife(Clone)"_s) ? " dropped" : ""));
                 }
             }
         },
         {"level 0", "death clip 0.3", "killed Grunt 0 0 0 0 0", "at 0.25 s: there armed", "at 0.5 s: gone unarmed",
          "level 1", "death clip 0.3", "killed Grunt 0 0 0 0 0", "at 0.25 s: there armed", "at 0.5 s: gone unarmed"}},
        {"the ragdoll takes the pose of what the living model has; its other parts stay inactive",
         [&] {
             // The living enemy has a child called "Body" but none called "Tail", so the two parts
             // show both outcomes of matching by name.
             Enemy enemy = NewEnemy(2, Vector3(0, 0, 0), [&](Enemy& e) {
                 Ref<GameObject> ragdoll = NewObject("Ragdoll", Vector3(30, 0, 0), {});
                 for (const char* part : {"Body", "Tail"})
                 {
                     Ref<GameObject> child = NewObject(part, Vector3(30, 1, 0), {});
                     child->get_transform()->set_parent(ragdoll->get_transform());
                 }
                 e.health->ragdollPrefab = ragdoll;
             });
             // This is the enemy's own instance, not the prefab. Holding it here keeps it in reach
             // after the enemy and its health component are gone.
             Ref<GameObject> ragdoll = enemy.health->ragdoll;
             Note(std::string("before: ") + (ragdoll->get_activeSelf() ? "active" : "inactive") + " under " +
                  ragdoll->get_transform()->get_parent()->get_name()->ToUtf8());
             enemy.health->TakeDamage(false, false, 100);
             // Ends the frame, which removes the enemy. The ragdoll outlives it only because the
             // kill took it out from under the enemy; as a child it would have been destroyed too.
             Step(kStep, {});
             for (const char* part : {"Body", "Tail"})
                 Note(std::string(part) +
                      (FindDescendant(ragdoll->get_transform(), part)->get_gameObject()->get_activeSelf() ? " active" : " inactive"));
             Note(std::string("ragdoll ") + (ragdoll->get_transform()->get_parent() ? "parented" : "free") +
                  (enemy.object ? ", enemy there" : ", enemy gone") +
                  (GameObject::Find("LooseKnife(Clone)"_s) ? ", weapon dropped" : ", no drop"));
             // The dropped clone stays in the scene, so it gets another name and a later search
             // for "LooseKnife(Clone)" cannot find it.
             GameObject::Find("LooseKnife(Clone)"_s)->set_name("Dropped"_s);
         },
         {"before: inactive under Grunt", "killed Grunt 0 0 0 0 0", "Body active", "Tail inactive",
          "ragdoll free, enemy gone, weapon dropped"}},
        {"RagdollImpact pushes each body by its mode, turns the face and ends after its lifetime",
         [&] {
             // Mode 3 is outside the known values and must act like 0: no push, while the face and
             // the lifetime work as in the other modes.
             for (int32_t mode : {0, 1, 2, 3})
             {
                 // Ten units apart, so one ragdoll's explosion, with its default radius of 3.5,
                 // cannot reach the bone of another.
                 const Vector3 at(10.0f * static_cast<float>(mode), 20, 0);
                 // Kept inactive until its fields are set, because the push happens once, when the
                 // ragdoll first becomes active.
                 Ref<Game::RagdollImpact> impact = NewAsleep<Game::RagdollImpact>("Ragdoll", at);
                 Ref<GameObject> bone = NewBody("Bone", at);
                 bone->get_transform()->set_parent(impact->get_transform());
                 Ref<GameObject> face = NewObject("Face", at + Vector3(0, 1, 0), {"MeshRenderer"});
                 WithMaterial(face, "Face");
                 face->get_transform()->set_parent(impact->get_transform());
                 impact->mode = mode;
                 // From this point to the bone runs (0, 1, -0.5), the direction tested for the
                 // explosion. The directed push does not follow it: the expected (0, 5, -10) is
                 // the same in the pose test below, where the point lies elsewhere.
                 impact->point = at + Vector3(0, -1, 0.5f);
                 impact->faceObject = face;
                 impact->get_gameObject()->SetActive(true);
                 Step(kStep, {});
                 // One physics step turns a force F on a mass of 1 into a velocity of F times the
                 // step. Dividing by the step gives F back: at 0.02 s, (0, 0.1, -0.2) becomes (0,
                 // 5, -10).
                 const Vector3 push = bone->GetComponent<KeltoEngine::Rigidbody>()->get_velocity() *
                                      (1.0f / KeltoEngine::Time::get_fixedDeltaTime());
                 // An explosion that pushed the wrong way falls through to the second branch and
                 // prints its vector, so the failing line shows what happened.
                 std::string seen = "none";
                 // The explosion pushes away from its point.
                 if (mode == 1 && Vector3::Dot(push, Vector3(0, 1, -0.5f)) > 0)
                     seen = "away";
                 else if (Vector3::Magnitude(push) > 1e-4f)
                     seen = R(push);
                 // The object is held by itself, as the component can no longer be asked for it
                 // after the destruction.
                 Ref<GameObject> ragdoll = impact->get_gameObject();
                 Note("mode " + std::to_string(mode) + ": " + seen + ", face " +
                      R(MainTextureOffsetOf(face->GetComponent<KeltoEngine::Renderer>()).x));
                 // Sixteen quarter seconds make 4 s and eight more make 6 s, one second to either
                 // side of the default lifetime of 5, so the extra first frame does not matter.
                 for (int i = 0; i < 16; ++i)
                     Step(0.25f, {});
                 // Turned into a bool now; the Ref would give the answer of the 6 s mark if it
                 // were read in the Note.
                 const bool at4 = ragdoll;
                 for (int i = 0; i < 8; ++i)
                     Step(0.25f, {});
                 Note(std::string(at4 ? "there at 4 s" : "gone at 4 s") + (ragdoll ? ", there at 6 s" : ", gone by 6 s"));
             }
         },
         {"mode 0: none, face 0.5", "there at 4 s, gone by 6 s", "mode 1: away, face 0.5", "there at 4 s, gone by 6 s",
          "mode 2: (0, 5, -10), face 0.5", "there at 4 s, gone by 6 s", "mode 3: none, face 0.5",
          "there at 4 s, gone by 6 s"}},
        {"SetAttack keeps the whole part; StoreHealth files the health",
         [&] {
             Enemy enemy = NewEnemy(0, Vector3(0, 0, 0), nullptr);
             // The negative value tells cutting off from rounding down: -3.7 must give -3, where a
             // floor would give -4. The spawner has to report the same whole number.
             for (float value : {12.9f, -3.7f, 7.0f})
             {
                 enemy.health->SetAttack(value);
                 Note(R(value) + " -> " + std::to_string(enemy.health->GetAttack()) + " (spawner " +
                      std::to_string(enemy.spawner->GetOwnerAttack()) + ")");
             }
             enemy.health->SetHealth(55.5f);
             // The health goes in as a boxed float under "health" and is unboxed as the same type.
             // The spawner's reading of 55.5 shows that it sees the current value and not the
             // starting 100.
             Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
             enemy.health->StoreHealth(table);
             Note("stored " + R(Unbox<float>(table->get_Item("health"_s.Get()))) + ", spawner reads " +
                  R(enemy.spawner->GetOwnerHealth()));
         },
         {"12.9 -> 12 (spawner 12)", "-3.7 -> -3 (spawner -3)", "7 -> 7 (spawner 7)", "stored 55.5, spawner reads 55.5"}},
        {"the kill report's five flags: the hit's first three, the behaviour's stun, the hit's fourth",
         [&] {
             // Covers the three overloads of TakeDamage. In the first row the flags 1 0 1 are
             // followed by the stun 1 and the hit's fourth flag 0. The third row passes two flags,
             // and the missing ones are reported as 0: 1 1 0 1 0.
             const struct
             {
                 bool stunned;
                 std::function<bool(EffectAttachment&)> hit;
             } kHits[] = {
                 {true, [](EffectAttachment& h) { return h.TakeDamage(true, false, true, false, 100.7f); }},
                 {false, [](EffectAttachment& h) { return h.TakeDamage(false, true, false, true, 100); }},
                 {true, [](EffectAttachment& h) { return h.TakeDamage(true, true, 100); }},
                 {false, [](EffectAttachment& h) { return h.TakeDamage(false, true, true, 100); }},
             };
             for (const auto& hit : kHits)
             {
                 Enemy enemy = NewEnemy(0, Vector3(0, 0, 0), [](Enemy& e) {
                     Ref<GameObject> rock = NewObject("Rock", Vector3(0, 60, 0), {});
                     // Far more hit points than the damage, so the "removed" line can come only
                     // from the cancelling at death and not from the hit.
                     rock->AddComponent<ShotObjectRecorder>()->hitPoints = 1000;
                     e.spawner->shotObject = rock;
                     // The object and its component are separate fields; both are filled here
                     // because the case skips the spawning that would set them.
                     e.spawner->shotObjectComponent = rock->GetComponent<ShotObjectRecorder>();
                 });
                 // Set on the behaviour before the hit, as the report is written while TakeDamage
                 // runs.
                 enemy.behaviour->stunned = hit.stunned;
                 hit.hit(*enemy.health);
             }
         },
         // The death cancels the shot object before the report; the killing
         // damage still reaches it.
         {"death clip 0.3", "removed", "killed Grunt 1 0 1 1 0", "hits 100", "death clip 0.3", "removed",
          "killed Grunt 0 1 0 0 1", "hits 100", "death clip 0.3", "removed", "killed Grunt 1 1 0 1 0", "hits 100",
          "death clip 0.3", "removed", "killed Grunt 0 1 1 0 0", "hits 100"}},
    };
    RunCases(kCases);
}

TEST_F(EffectAttachmentTest, TheRagdollTakesTheLivingPoseIntoThePhysicsStepAndIsPushedByTheKillingHit)
{
    NewPlayer();
    // The living model's bones, turned and placed unlike the ragdoll's.
    const struct
    {
        // Used as a plain name, not as a path with separators. A parent must stand above its
        // children in the table, since build looks it up by name among the pieces already
        // attached; null means the root.
        const char* path;
        const char* parent;
        Vector3 local;
        Vector3 euler;
    } kBones[] = {
        {"Hips", nullptr, Vector3(0, 1, 0), Vector3(10, 20, 0)},
        {"Spine", "Hips", Vector3(0, 0.6f, 0.1f), Vector3(-15, 0, 5)},
        {"Head", "Spine", Vector3(0, 0.6f, 0), Vector3(0, 35, 0)},
        {"LegL", "Hips", Vector3(0.3f, -0.6f, 0), Vector3(30, 0, 0)},
    };
    Ref<GameObject> ragdollPrefab = NewObject("GruntRagdoll", Vector3(100, 0, 0), {});
    // Inactive before the component is added, so the prefab does not push its own bodies or start
    // its lifetime.
    ragdollPrefab->SetActive(false);
    ragdollPrefab->AddComponent<Game::RagdollImpact>();
    // Builds the same skeleton twice with different poses: the ragdoll's pieces are bodies,
    // shrunk, turned by 90 degrees and set 1.5 times as far apart, the living ones follow the
    // table. A bone that is not copied therefore cannot pass by chance.
    const auto build = [&](const Ref<GameObject>& root, bool bodies) {
        for (const auto& bone : kBones)
        {
            Ref<Transform> parent = bone.parent ? FindDescendant(root->get_transform(), bone.parent) : root->get_transform();
            Ref<GameObject> piece = bodies ? NewBody(bone.path, Vector3(0, 0, 0)) : NewObject(bone.path, Vector3(0, 0, 0), {});
            if (bodies)
            {
                // The small scale passes down the chain and exposes a copy of local positions: the
                // spine's 0.6 under hips scaled to 0.1 would put it 0.06 away. The test compares
                // world positions.
                piece->get_transform()->set_localScale(Vector3(0.1f, 0.1f, 0.1f));
                piece->get_transform()->set_eulerAngles(Vector3(0, 0, 90));
            }
            // Attached without keeping the world pose, so the values set before and after count as
            // local to the parent.
            piece->get_transform()->SetParent(parent, false);
            piece->get_transform()->set_localPosition(bodies ? bone.local * 1.5f : bone.local);
            if (!bodies)
                piece->get_transform()->set_localEulerAngles(bone.euler);
        }
    };
    build(ragdollPrefab, true);
    Ref<GameObject> tail = NewBody("Tail", Vector3(100, 0, -1));
    // Comes after build, which creates the hips. Hung on a matched bone, the tail gets no help
    // from an inactive parent: it has to be left out for its own sake.
    tail->get_transform()->set_parent(ragdollPrefab->get_transform()->Find("Hips"_s));

    Enemy enemy = NewEnemy(2, Vector3(2, 0, 3), [&](Enemy& e) {
        // The turn and the offset of the enemy make local and world poses differ, so mixing them
        // up would fail the comparison.
        e.object->get_transform()->set_eulerAngles(Vector3(0, 40, 0));
        e.health->ragdollPrefab = ragdollPrefab;
        // Done in configure, so that the living bones exist before the enemy wakes.
        build(e.object, false);
    });
    Ref<GameObject> ragdoll = enemy.health->ragdoll;
    ASSERT_TRUE(ragdoll);
    // The living pose, bone by bone, as the hit finds it.
    const int32_t bones = static_cast<int32_t>(std::size(kBones));
    Ref<Array<Transform>> living = Array<Transform>::New(bones), copies = Array<Transform>::New(bones);
    for (int32_t i = 0; i < bones; ++i)
    {
        living[i] = FindDescendant(enemy.object->get_transform(), kBones[i].path);
        copies[i] = FindDescendant(ragdoll->get_transform(), kBones[i].path);
        // Stops here if a name was not found, as the loops below call through these entries.
        ASSERT_TRUE(living[i] && copies[i]) << kBones[i].path;
    }
    std::vector<Vector3> posed;
    std::vector<KeltoEngine::Quaternion> turned;
    for (int32_t i = 0; i < bones; ++i)
    {
        // Stored as values, because the living bones are destroyed with the enemy while the
        // comparisons go on after the step.
        posed.push_back(living[i]->get_position());
        turned.push_back(living[i]->get_rotation());
    }

    const Vector3 hitAt = posed[1] + Vector3(0, 0, 0.2f);
    // The figures must be set before the damage: the kill copies them into the ragdoll and then
    // activates it, which is when they are used. Kind 2 is the directed push, so the radius plays
    // no part in it.
    enemy.health->SetHitKind(2);
    enemy.health->SetHitForce(10);
    enemy.health->SetHitRadius(0.5f);
    enemy.health->SetHitPoint(hitAt);
    // Far more than the health of 100, so this one hit kills.
    ASSERT_TRUE(enemy.health->TakeDamage(true, false, false, false, 500));

    // No step has run yet, so the poses must match within the same frame; a copy made a frame late
    // would fail here.
    for (int32_t i = 0; i < bones; ++i)
    {
        SCOPED_TRACE(kBones[i].path);
        EXPECT_TRUE(Near(copies[i]->get_position(), posed[i], 1e-5f));
        EXPECT_LT(KeltoEngine::Quaternion::Angle(copies[i]->get_rotation(), turned[i]), 1e-2f);
        EXPECT_TRUE(copies[i]->get_gameObject()->get_activeInHierarchy());
    }

    // The step starts the push (0, 5, -10) on each body from the copied pose.
    Step(kStep, {});
    EXPECT_FALSE(enemy.object);
    const float dt = KeltoEngine::Time::get_fixedDeltaTime();
    // The change of velocity for a mass of 1 after one step; at 0.02 s it is (0, 0.1, -0.2).
    const Vector3 dv = Vector3(0, 5, -10) * dt;
    for (int32_t i = 0; i < bones; ++i)
    {
        SCOPED_TRACE(kBones[i].path);
        Ref<KeltoEngine::Rigidbody> body = copies[i]->GetComponent<KeltoEngine::Rigidbody>();
        EXPECT_TRUE(Near(body->get_velocity(), dv, 1e-4f));
        // The engine changes the velocity first and then moves the body with the new one, so the
        // shift is already dv times dt in the first step. It is the same for nested bones: a bone
        // must not also be carried along by its parent's movement.
        EXPECT_TRUE(Near(copies[i]->get_position(), posed[i] + dv * dt, 1e-4f));
    }
    // Found although inactive. As it is not in the active hierarchy it gets no push, and its
    // velocity stays zero.
    Ref<Transform> ragdollTail = FindDescendant(ragdoll->get_transform(), "Tail");
    ASSERT_TRUE(ragdollTail);
    EXPECT_FALSE(ragdollTail->get_gameObject()->get_activeSelf()) << "no part of the living model: left out";
    EXPECT_TRUE(Near(ragdollTail->GetComponent<KeltoEngine::Rigidbody>()->get_velocity(), Vector3(0, 0, 0), 1e-6f));
}
} // namespace
} // namespace EnemyEffectsTest
