// The flying targets of mode C, their explosion and the catch zone, as one
// table of scenes against a recording controller.
#include "Game/Effects/Targets/Tests/TargetsTestFixture.h"

#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Targets/CatchZone.h"
#include "Game/Effects/Targets/ExplosionBehaviour.h"
#include "Game/Effects/Targets/FlyingTarget.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace TargetsTest
{
namespace
{
using Game::CatchZone;
using Game::ExplosionBehaviour;
using Game::FlyingTarget;
using KeltoEngine::GameObject;
using KeltoEngine::Rigidbody;
using KeltoEngine::Vector3;

// The using lines make the base fixture's helpers public here, because the scenes are lambdas in a
// table and not members of the fixture. They work through the static helpers and the instance
// passed to them.
class FlyingTargets : public TargetsTest
{
public:
    using TargetsTest::Gone;
    using TargetsTest::NewBox;
    using TargetsTest::NewModeC;
    using TargetsTest::NewObject;
    using TargetsTest::Note;
    using TargetsTest::NewClip;
    using TargetsTest::SetLayer;
    using TargetsTest::Touch;

    // The explosion prefab "Blast" with one loose piece "Shard" (a box with
    // a body) below it, out of the way. The prefab is a scene object: made
    // in the frame of the hit, it explodes in the next frame beside its
    // clone, out of the way.
    static Ref<GameObject> NewBlast()
    {
        Ref<GameObject> blast = NewObject("Blast", Vector3(0, 300, 0), {});
        blast->AddComponent<ExplosionBehaviour>();
        Ref<GameObject> shard = NewBox("Shard", Vector3(0, 301, 0), Vector3(0.2f, 0.2f, 0.2f));
        shard->AddComponent("Rigidbody"_s);
        // The shard is the only child, so the scenes reach a clone's piece as child 0.
        shard->get_transform()->set_parent(blast->get_transform());
        return blast;
    }

    // The target "Dart" (a box with a body, on the target layer) at
    // position.
    static Ref<FlyingTarget> NewDart(Vector3 position)
    {
        Ref<GameObject> dart = NewBox("Dart", position, Vector3(1, 1, 1));
        Ref<Rigidbody> body = dart->AddComponent("Rigidbody"_s)->GetComponent<Rigidbody>();
        // Without gravity the dart stays at the height it was given; the height and lifetime
        // scenes and the pieces' expected velocities rely on that.
        body->set_useGravity(false);
        SetLayer(dart, kTargetLayer);
        return dart->AddComponent<FlyingTarget>();
    }

    // The target's explosion made, then the hit.
    static void Hit(const Ref<FlyingTarget>& target)
    {
        // Made at the first hit only: further hits on the same target reuse the prefab, so a scene
        // with several hits has one "Blast" and not one per hit.
        if (!target->explosionPrefab)
            target->explosionPrefab = NewBlast();
        target->OnHit();
    }

    // One frame of kFrame in which only the listed objects are updated. Scenes pass an empty list
    // to let starts and pending destructions happen.
    void Step(std::initializer_list<Ref<GameObject>> updated) { Frame(kFrame, updated); }

    // Frames of kFrame, the target updated while it is there.
    void Run(const Ref<FlyingTarget>& target, float seconds)
    {
        // The end is fixed on the game clock and the rest is read back from that clock each round,
        // so rounding in the single frames does not add up. A rest below a microsecond counts as
        // done.
        const float at = ::EffectsTest::GameTime() + seconds;
        for (float left = seconds; left > 1e-6f; left = at - ::EffectsTest::GameTime())
        {
            // The last frame is cut to what is left, so the run ends on the requested time and not
            // up to one kFrame later.
            const float dt = left < kFrame ? left : kFrame;
            // A target that expires during the run tests false from then on; the remaining frames
            // still pass, with nothing to update.
            if (target)
                Frame(dt, {target->get_gameObject()});
            else
                Frame(dt, {});
        }
    }

    static std::string Velocity(const Ref<GameObject>& object)
    {
        // Only x and z are shown: the shard's body keeps its gravity, so its y velocity depends on
        // how many frames have passed.
        const Vector3 v = object->GetComponent<Rigidbody>()->get_velocity();
        char text[64];
        std::snprintf(text, sizeof text, "x %.2f z %.2f", v.x, v.z);
        return text;
    }

    // Instantiated objects get "(Clone)" after their prefab's name, so this finds the copy and not
    // the prefab, which is in the scene too. Null when there is no such object.
    static Ref<GameObject> Clone(const char* name)
    {
        return KeltoEngine::GameObject::Find(System::String::New(std::string(name) + "(Clone)"));
    }
};

// One scene: play sets it up and drives it, and expected is the complete list, in order, of what
// the controller recorded mixed with the scene's own notes.
struct FlightCase
{
    const char* name;
    std::function<void(FlyingTargets&)> play;
    std::vector<std::string> expected;
};

const std::vector<FlightCase> kFlightCases = {
    {"two hits in one frame explode once",
     [](FlyingTargets& t) {
         FlyingTargets::NewModeC(5);
         Ref<FlyingTarget> dart = FlyingTargets::NewDart(Vector3(0, 5, 0));
         // A frame before the hits, so that the dart's Start has run.
         t.Step({});
         FlyingTargets::Hit(dart);
         // Destruction takes effect only at the end of the frame, so the dart still exists here
         // and its OnHit runs a second time. The single "hit Dart" in the expected list shows that
         // this call reports nothing.
         FlyingTargets::Hit(dart);
         t.Step({});
         FlyingTargets::Note(FlyingTargets::Gone(dart) ? "dart gone" : "dart there");
         FlyingTargets::Note(FlyingTargets::Clone("Blast") ? "blast left" : "one blast, gone after its frame");
     },
     {"hit Dart", "dart gone", "one blast, gone after its frame"}},
    {"a bonus target hit three times shows three bonuses and stays",
     [](FlyingTargets& t) {
         FlyingTargets::NewModeC(5);
         Ref<FlyingTarget> dart = FlyingTargets::NewDart(Vector3(0, 5, 0));
         dart->isBonus = true;
         t.Step({});
         // No frame passes between the hits, yet each one is reported: a bonus target does not
         // shut itself off after the first hit as an ordinary one does.
         for (int i = 0; i < 3; ++i)
             FlyingTargets::Hit(dart);
         t.Step({});
         FlyingTargets::Note(FlyingTargets::Gone(dart) ? "dart gone" : "dart there");
     },
     {"bonus Dart", "bonus Dart", "bonus Dart", "dart there"}},
    {"a target at -8.0 expires at once, one at -7.99 when its 10 s are up",
     [](FlyingTargets& t) {
         FlyingTargets::NewModeC(5);
         Ref<FlyingTarget> low = FlyingTargets::NewDart(Vector3(0, -8.0f, 0));
         // The height limit is inclusive, so a single update at exactly -8 is enough.
         t.Step({low->get_gameObject()});
         FlyingTargets::Note(FlyingTargets::Gone(low) ? "low gone" : "low there");
         // It hangs 0.01 above the limit and has no gravity, so only its lifetime can end it.
         Ref<FlyingTarget> high = FlyingTargets::NewDart(Vector3(0, -7.99f, 0));
         // 9.9 s stays short of the 10 s lifetime and the 0.2 s below bring the total to 10.1 s.
         // The margin of 0.1 s on both sides keeps rounding in the clock from deciding the
         // outcome.
         t.Run(high, 9.9f);
         FlyingTargets::Note(FlyingTargets::Gone(high) ? "high gone early" : "high there");
         t.Run(high, 0.2f);
         FlyingTargets::Note(FlyingTargets::Gone(high) ? "high gone" : "high still there");
     },
     {"gone", "low gone", "high there", "gone", "high gone"}},
    {"a radius of 0 keeps the explosion's own, 3 gives 3",
     [](FlyingTargets& t) {
         FlyingTargets::NewModeC(5);
         for (float radius : {0.0f, 3.0f})
         {
             Ref<FlyingTarget> dart = FlyingTargets::NewDart(Vector3(0, 5, 0));
             // Set before the frame that runs the dart's Start. With 0 the clone keeps the 5 it
             // came with; with 3 it shows 3.
             dart->SetExplosionRadius(radius);
             t.Step({});
             FlyingTargets::Hit(dart);
             // Read in the frame of the hit, while the clone still exists.
             FlyingTargets::Note("radius " +
                                 std::to_string(static_cast<int>(
                                     FlyingTargets::Clone("Blast")->GetComponent<ExplosionBehaviour>()->radius)));
             // Lets this round's clone explode and disappear, so that the next round's look-up by
             // name can only find its own.
             t.Step({});
         }
     },
     {"hit Dart", "radius 5", "hit Dart", "radius 3"}},
    {"the freed pieces fly on with the target's velocity",
     [](FlyingTargets& t) {
         FlyingTargets::NewModeC(5);
         Ref<FlyingTarget> dart = FlyingTargets::NewDart(Vector3(0, 5, 0));
         t.Step({});
         // The y part is set as well but not checked, since Velocity prints x and z only.
         dart->GetComponent<Rigidbody>()->set_velocity(Vector3(1, 2, 3));
         FlyingTargets::Hit(dart);
         // The piece is taken from the clone before the next frame: after it the clone is gone and
         // could no longer be found by name, while the freed shard lives on.
         Ref<GameObject> shard = FlyingTargets::Clone("Blast")->get_transform()->GetChild(0)->get_gameObject();
         t.Step({});
         t.Step({});
         FlyingTargets::Note(shard->get_transform()->get_parent() ? "shard held" : "shard free");
         FlyingTargets::Note(FlyingTargets::Velocity(shard));
     },
     {"hit Dart", "shard free", "x 1.00 z 3.00"}},
    {"a target at rest frees its pieces without a push",
     [](FlyingTargets& t) {
         FlyingTargets::NewModeC(5);
         Ref<FlyingTarget> dart = FlyingTargets::NewDart(Vector3(0, 5, 0));
         t.Step({});
         // The same scene without a velocity on the dart: the shard must come free all the same
         // and keep x and z at 0.
         FlyingTargets::Hit(dart);
         Ref<GameObject> shard = FlyingTargets::Clone("Blast")->get_transform()->GetChild(0)->get_gameObject();
         t.Step({});
         t.Step({});
         FlyingTargets::Note(shard->get_transform()->get_parent() ? "shard held" : "shard free");
         FlyingTargets::Note(FlyingTargets::Velocity(shard));
     },
     {"hit Dart", "shard free", "x 0.00 z 0.00"}},
    {"the blast pushes the root bodies of its layers within its radius",
     [](FlyingTargets& t) {
         Ref<GameObject> blast = FlyingTargets::NewObject("Blast", Vector3(0, 200, 0), {});
         Ref<ExplosionBehaviour> explosion = blast->AddComponent<ExplosionBehaviour>();
         // The mask has one bit per layer, so this lets the blast act on the target layer alone.
         explosion->layerMask.set_value(1 << kTargetLayer);
         explosion->SetRadius(3);
         const auto crate = [](const char* name, float x, bool onMask) {
             Ref<GameObject> object = FlyingTargets::NewBox(name, Vector3(x, 200, 0), Vector3(1, 1, 1));
             // No gravity, so the crates are not set moving by falling.
             object->AddComponent("Rigidbody"_s)->GetComponent<Rigidbody>()->set_useGravity(false);
             if (onMask)
                 FlyingTargets::SetLayer(object, kTargetLayer);
             return object;
         };
         // Each box is 1 wide about its centre. Near spans x 1.5 to 2.5, within the radius of 3;
         // Far's nearest face is 5.5 away, outside it; Other is as close as Near but stays on a
         // layer the mask leaves out.
         Ref<GameObject> near = crate("Near", 2, true);
         Ref<GameObject> far = crate("Far", -6, true);
         Ref<GameObject> other = crate("Other", -2, false);
         t.Step({});
         t.Step({});
         FlyingTargets::Note(FlyingTargets::Gone(blast) ? "blast gone" : "blast there");
         for (const Ref<GameObject>& object : {near, far, other})
         {
             const Vector3 v = object->GetComponent<Rigidbody>()->get_velocity();
             FlyingTargets::Note(object->get_name()->ToUtf8() + (v.x > 0.01f ? " pushed away" : " at rest"));
         }
     },
     {"blast gone", "Near pushed away", "Far at rest", "Other at rest"}},
    {"a parented target takes its root with it, a root target only itself",
     [](FlyingTargets& t) {
         FlyingTargets::NewModeC(5);
         Ref<GameObject> carrier = FlyingTargets::NewObject("Carrier", Vector3(0, 5, 0), {});
         Ref<FlyingTarget> riding = FlyingTargets::NewDart(Vector3(0, 5, 0));
         riding->get_transform()->set_parent(carrier->get_transform());
         Ref<FlyingTarget> alone = FlyingTargets::NewDart(Vector3(5, 5, 0));
         // It shares the lone dart's position but not its hierarchy, so it must survive when that
         // dart removes itself.
         Ref<GameObject> bystander = FlyingTargets::NewObject("Bystander", Vector3(5, 5, 0), {});
         t.Step({});
         // Called directly, without a hit or an expiry: the expected list holds no controller
         // report, so DestroySelf alone tells the controller nothing.
         riding->DestroySelf();
         alone->DestroySelf();
         t.Step({});
         // The carrier is the rider's root; its being gone shows that the destruction went up to
         // the root and not just to the dart.
         FlyingTargets::Note(FlyingTargets::Gone(carrier) ? "carrier gone" : "carrier there");
         FlyingTargets::Note(FlyingTargets::Gone(alone) && !FlyingTargets::Gone(bystander) ? "alone gone, bystander there"
                                                                                          : "wrong");
     },
     {"carrier gone", "alone gone, bystander there"}},
    {"the hit sound is the sound player's clip 1",
     [](FlyingTargets& t) {
         FlyingTargets::NewModeC(5);
         Ref<FlyingTarget> dart = FlyingTargets::NewDart(Vector3(0, 5, 0));
         Ref<Game::SoundPlayer> sound = dart->get_gameObject()->AddComponent<Game::SoundPlayer>();
         sound->clips = Array<KeltoEngine::AudioClip>::New(2);
         // Clip 0 is there to be told apart from clip 1: playing the wrong index would note "plays
         // Whoosh".
         sound->clips[0] = FlyingTargets::NewClip("Whoosh", 1);
         sound->clips[1] = FlyingTargets::NewClip("Pop", 1);
         t.Step({});
         FlyingTargets::Hit(dart);
         // The audio manager's sources play it wherever they stand.
         Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Object>>> sources =
             KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<KeltoEngine::AudioSource>());
         // Each source found adds a note, so the single expected "plays Pop" also says that there
         // is exactly one source.
         for (int32_t i = 0; i < sources->get_Length(); ++i)
         {
             Ref<KeltoEngine::AudioClip> clip = Cast<KeltoEngine::AudioSource>(sources[i])->get_clip();
             FlyingTargets::Note("plays " + (clip ? clip->get_name()->ToUtf8() : std::string("nothing")));
         }
     },
     {"hit Dart", "plays Pop"}},
    {"the catch zone counts a landed target as missed, a bonus as gone, other layers as nothing",
     [](FlyingTargets& t) {
         FlyingTargets::NewModeC(5);
         Ref<GameObject> ground = FlyingTargets::NewBox("Ground", Vector3(0, -5, 0), Vector3(20, 1, 20));
         Ref<CatchZone> zone = ground->AddComponent<CatchZone>();
         Ref<FlyingTarget> dart = FlyingTargets::NewDart(Vector3(0, 5, 0));
         Ref<FlyingTarget> bonus = FlyingTargets::NewDart(Vector3(2, 5, 0));
         bonus->get_gameObject()->set_name("Bonus"_s);
         bonus->isBonus = true;
         Ref<GameObject> crate = FlyingTargets::NewBox("Crate", Vector3(4, 5, 0), Vector3(1, 1, 1));
         t.Step({});
         // The contacts are handed to the zone by hand, since the darts have no gravity and would
         // never land. Three objects touch but only two reports are expected: the crate, not on
         // the target layer, is destroyed without one.
         for (const Ref<GameObject>& other : {dart->get_gameObject(), bonus->get_gameObject(), crate})
             zone->OnCollisionEnter(FlyingTargets::Touch(ground, other));
         // The destructions take effect with the frame, so the check comes after it.
         t.Step({});
         FlyingTargets::Note(FlyingTargets::Gone(dart) && FlyingTargets::Gone(bonus) && FlyingTargets::Gone(crate)
                                 ? "all gone"
                                 : "some left");
     },
     {"missed Dart", "gone", "all gone"}},
    {"without a controller the catch zone only destroys what lands",
     [](FlyingTargets& t) {
         // No NewModeC here, so the zone and the dart have no controller to find, and the expected
         // list holds only the scene's own note.
         Ref<GameObject> ground = FlyingTargets::NewBox("Ground", Vector3(0, -5, 0), Vector3(20, 1, 20));
         Ref<CatchZone> zone = ground->AddComponent<CatchZone>();
         Ref<FlyingTarget> dart = FlyingTargets::NewDart(Vector3(0, 5, 0));
         t.Step({});
         zone->OnCollisionEnter(FlyingTargets::Touch(ground, dart->get_gameObject()));
         t.Step({});
         FlyingTargets::Note(FlyingTargets::Gone(dart) ? "dart gone" : "dart there");
     },
     {"dart gone"}},
};

// The parameter is an index into kFlightCases, not the case itself, so the test framework only has
// to handle a number; the case's name reaches a failure message through SCOPED_TRACE.
class FlightCases : public FlyingTargets, public testing::WithParamInterface<size_t>
{
};

TEST_P(FlightCases, ReportAndRemoveAsTheyShould)
{
    const FlightCase& c = kFlightCases[GetParam()];
    SCOPED_TRACE(c.name);
    c.play(*this);
    // The whole list is compared, so an extra, missing or misplaced report fails the scene just as
    // a wrong one does.
    EXPECT_EQ(TakeReports(), c.expected);
}

// Range leaves out its end, giving the indices 0 to size - 1; a row added to the table is run
// without a change here.
INSTANTIATE_TEST_SUITE_P(Table, FlightCases, testing::Range<size_t>(0, kFlightCases.size()));
} // namespace
} // namespace TargetsTest
