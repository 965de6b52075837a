// The knock-down targets of mode B: what a catcher reports and removes, how a
// joint cluster holds and breaks, the debris swap, and the watcher's fall
// and lifetime, all against a recording controller.
#include "Game/Effects/Targets/Tests/TargetsTestFixture.h"

#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Effects/Targets/DebrisSwap.h"
#include "Game/Effects/Targets/JointCluster.h"
#include "Game/Effects/Targets/TargetCatcher.h"
#include "Game/Effects/Targets/TargetWatcher.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collision.h"
#include "ScriptingApi/Physics/Joint.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <functional>

namespace TargetsTest
{
namespace
{
using Game::JointCluster;
using Game::TargetCatcher;
using Game::TargetWatcher;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// Each case in the table below plays one small scene against this fixture: it builds a catcher,
// target or cluster, steps the clock, and hands touches to the catcher itself. What the controller
// reports and what the case notes land in one list, so comparing that list checks the order of
// events as well as the events. The cases are lambdas outside the class and not its members, which
// is why the inherited helpers are named again here as public.
class KnockDownTargets : public TargetsTest
{
public:
    using TargetsTest::Gone;
    using TargetsTest::NewBox;
    using TargetsTest::NewModeB;
    using TargetsTest::NewObject;
    using TargetsTest::Note;
    using TargetsTest::SetLayer;

    void SetUp() override
    {
        TargetsTest::SetUp();
        // The list is held in a static, which outlives a test. Cleared here, a list left by one
        // case can't show up in another: the last case expects none, and the swap case expects its
        // clone at index 0.
        Game::DebrisCapList::Statics().instance = nullptr;
    }

    // A catcher box in the given mode, its start run.
    Ref<TargetCatcher> NewCatcher(int32_t mode)
    {
        Ref<GameObject> object = NewBox("Catcher", Vector3(0, -5, 0), Vector3(20, 1, 20));
        Ref<TargetCatcher> catcher = object->AddComponent<TargetCatcher>();
        // The mode only picks the word of the report: 0 gives "missed", kHitMode gives "hit".
        // Removal of the target doesn't depend on it in these cases.
        catcher->mode = mode;
        return catcher;
    }

    // A target box (a root with a watcher) high above the catcher.
    static Ref<GameObject> NewTarget(const char* name)
    {
        // No Rigidbody is added here, unlike for the cluster's pieces, so a target's height is
        // what the case sets. That matters to the watcher cases, which place the target just above
        // and exactly at -8.
        Ref<GameObject> target = NewBox(name, Vector3(0, 10, 0), Vector3(1, 1, 1));
        target->AddComponent<TargetWatcher>();
        return target;
    }

    // A cluster root with a body and two child pieces with bodies, one of
    // them a child of the other.
    static Ref<GameObject> NewCluster(bool attachChildren, bool watched)
    {
        Ref<GameObject> root = NewBox("Cluster", Vector3(0, 10, 0), Vector3(1, 1, 1));
        root->AddComponent("Rigidbody"_s);
        Ref<JointCluster> cluster = root->AddComponent<JointCluster>();
        // Both options are set before the first frame, in which the cluster makes its joints.
        cluster->attachChildren = attachChildren;
        if (watched)
            root->AddComponent<TargetWatcher>();
        Ref<GameObject> left = NewBox("Left", Vector3(-1, 10, 0), Vector3(1, 1, 1));
        left->AddComponent("Rigidbody"_s);
        left->get_transform()->set_parent(root->get_transform());
        Ref<GameObject> top = NewBox("Top", Vector3(-1, 11, 0), Vector3(1, 1, 1));
        top->AddComponent("Rigidbody"_s);
        // Top hangs under Left, not under the root, so the cases also show what happens to a
        // grandchild: it gets a joint of its own and is freed together with Left.
        top->get_transform()->set_parent(left->get_transform());
        return root;
    }

    // Calls the catcher's handler directly with a made-up collision. No contact in the physics is
    // needed, so it doesn't matter that the boxes stand 15 units apart, and the touch falls
    // exactly between two frames.
    void Touches(const Ref<TargetCatcher>& catcher, const Ref<GameObject>& other)
    {
        catcher->OnCollisionEnter(Touch(catcher->get_gameObject(), other));
    }

    // One frame updating those of the objects still there.
    void Step(std::initializer_list<Ref<GameObject>> updated) { StepFor(kFrame, updated); }
    // Steps the clock once by dt. Objects that are already gone are skipped, so a case may keep
    // naming a target after its removal: with {target, decor} and target gone, decor moves into
    // the first slot and is updated alone.
    void StepFor(float dt, std::initializer_list<Ref<GameObject>> updated)
    {
        // Two at most: the cases update no more.
        Ref<GameObject> first, second;
        // Fills first, then second. A third living object would replace the second, so a case that
        // needs to update three has to extend this method.
        for (const Ref<GameObject>& object : updated)
            if (object)
                (first ? second : first) = object;
        // Frame takes a braced list whose length is fixed where it is written, hence one call each
        // for two, one and no objects.
        if (second)
            Frame(dt, {first, second});
        else if (first)
            Frame(dt, {first});
        else
            Frame(dt, {});
    }

    // Frames of kFrame until the game time has moved on by seconds, the
    // named objects updated.
    void Run(float seconds, std::initializer_list<Ref<GameObject>> updated)
    {
        // The end time is fixed once and the rest is read back from the game clock after each
        // frame, so rounding in single frames doesn't add up. The last frame is shortened to land
        // on the end, and a rest of 1e-6 s or less counts as arrived. This lets the cases stop at
        // 2.9 s and go on to 3.1 s around a 3 s limit.
        const float at = ::EffectsTest::GameTime() + seconds;
        for (float left = seconds; left > 1e-6f; left = at - ::EffectsTest::GameTime())
            StepFor(left < kFrame ? left : kFrame, updated);
    }
};

// One row of the table. The lines in expected must match reports and notes exactly, in order and
// in number, so an extra report fails a case just as a missing one does.
struct CatchCase
{
    const char* name;
    // Builds the scene and acts, noting what it looks at between the
    // controller's reports.
    std::function<void(KnockDownTargets&)> play;
    std::vector<std::string> expected;
};

// A row's index is its test parameter and the instantiation takes the size from here, so a new row
// runs without further changes. The rows share no scene: each play builds its own, and whether it
// calls NewModeB decides if there is a controller to report to.
const std::vector<CatchCase> kCases = {
        {"catcher mode 0 reports a miss, the target goes after the delay",
         [](KnockDownTargets& t) {
             KnockDownTargets::NewModeB(5);
             Ref<TargetCatcher> catcher = t.NewCatcher(0);
             Ref<GameObject> target = KnockDownTargets::NewTarget("Box");
             // A frame has to pass between building the scene and the touch, so that the new
             // components have run their start.
             t.Step({});
             t.Touches(catcher, target);
             // 2.9 s and then 0.2 s more bracket the 3 s delay from both sides: the target is
             // still there at 2.9 s and gone by 3.1 s. As "missed Box" comes before "lingers", the
             // report is made at the touch and not at the removal.
             t.Run(2.9f, {});
             KnockDownTargets::Note(KnockDownTargets::Gone(target) ? "gone early" : "lingers");
             t.Run(0.2f, {});
             KnockDownTargets::Note(KnockDownTargets::Gone(target) ? "gone" : "still there");
         },
         {"missed Box", "lingers", "gone"}},
        {"catcher mode 1 reports a hit",
         [](KnockDownTargets& t) {
             KnockDownTargets::NewModeB(5);
             Ref<TargetCatcher> catcher = t.NewCatcher(TargetCatcher::kHitMode);
             Ref<GameObject> target = KnockDownTargets::NewTarget("Box");
             t.Step({});
             t.Touches(catcher, target);
         },
         {"hit Box"}},
        {"a target on the excluded layer is counted but not reported",
         [](KnockDownTargets& t) {
             KnockDownTargets::NewModeB(5);
             Ref<TargetCatcher> catcher = t.NewCatcher(0);
             Ref<GameObject> target = KnockDownTargets::NewTarget("Decor");
             KnockDownTargets::SetLayer(target, kExcludedLayer);
             t.Step({});
             t.Touches(catcher, target);
             // The watcher is marked as counted even though the controller heard nothing. The
             // target can still be asked, since its delayed removal has not come yet.
             KnockDownTargets::Note(target->GetComponent<TargetWatcher>()->IsCounted() ? "counted" : "uncounted");
         },
         {"counted"}},
        {"a second touch within the delay reports nothing and the target still goes",
         [](KnockDownTargets& t) {
             KnockDownTargets::NewModeB(5);
             Ref<TargetCatcher> catcher = t.NewCatcher(0);
             Ref<GameObject> target = KnockDownTargets::NewTarget("Box");
             t.Step({});
             t.Touches(catcher, target);
             t.Run(1.0f, {});
             t.Touches(catcher, target);
             // 1.0 s and 2.1 s put this 3.1 s after the first touch but only 2.1 s after the
             // second. If the second touch started the delay again, the target would still be
             // there.
             t.Run(2.1f, {});
             KnockDownTargets::Note(KnockDownTargets::Gone(target) ? "gone" : "still there");
         },
         {"missed Box", "gone"}},
        {"a root with neither cluster nor watcher goes at once",
         [](KnockDownTargets& t) {
             KnockDownTargets::NewModeB(5);
             Ref<TargetCatcher> catcher = t.NewCatcher(0);
             Ref<GameObject> crate = KnockDownTargets::NewBox("Crate", Vector3(0, 10, 0), Vector3(1, 1, 1));
             t.Step({});
             t.Touches(catcher, crate);
             // One frame is enough here: the 3 s delay is for watched targets. The crate isn't
             // reported either, although a controller is present.
             t.Step({});
             KnockDownTargets::Note(KnockDownTargets::Gone(crate) ? "gone" : "still there");
         },
         {"gone"}},
        {"without a controller a caught target goes at once, unreported",
         [](KnockDownTargets& t) {
             // NewModeB is left out on purpose. The same watched target that lingers for 3 s in
             // the first case is gone after a single frame here, so the delay too depends on a
             // controller.
             Ref<TargetCatcher> catcher = t.NewCatcher(0);
             Ref<GameObject> target = KnockDownTargets::NewTarget("Box");
             t.Step({});
             t.Touches(catcher, target);
             t.Step({});
             KnockDownTargets::Note(KnockDownTargets::Gone(target) ? "gone" : "still there");
         },
         {"gone"}},
        {"a watcher reports its fall to -8 as a hit of its root",
         [](KnockDownTargets& t) {
             KnockDownTargets::NewModeB(5);
             Ref<GameObject> root = KnockDownTargets::NewObject("Stand", Vector3(0, 0, 0), {});
             Ref<GameObject> target = KnockDownTargets::NewTarget("Box");
             // The watcher sits on the child, while the report names the top of the hierarchy:
             // "hit Stand", not "hit Box". No catcher takes part, so the fall alone counts as a
             // hit.
             target->get_transform()->set_parent(root->get_transform());
             // Placed after the parent is set. -7.99 is still above the limit, while -8.0 below
             // already counts as fallen, so the limit itself belongs to the fall.
             target->get_transform()->set_position(Vector3(0, -7.99f, 0));
             // The fall is noticed in the watcher's update, so the target has to be named in the
             // frame; an empty step would leave it unchecked.
             t.Step({target});
             KnockDownTargets::Note(KnockDownTargets::Gone(target) ? "gone" : "above");
             target->get_transform()->set_position(Vector3(0, -8.0f, 0));
             t.Step({target});
             KnockDownTargets::Note(KnockDownTargets::Gone(target) ? "gone" : "still there");
         },
         {"above", "hit Stand", "gone"}},
        {"a watcher still up at 20 s reports a miss; one on the excluded layer only goes",
         [](KnockDownTargets& t) {
             KnockDownTargets::NewModeB(5);
             Ref<GameObject> target = KnockDownTargets::NewTarget("Box");
             Ref<GameObject> decor = KnockDownTargets::NewTarget("Decor");
             // Both targets live equally long and go together. The layer only silences the report,
             // so "missed Box" is the one line expected from the two.
             KnockDownTargets::SetLayer(decor, kExcludedLayer);
             t.Run(19.9f, {target, decor});
             KnockDownTargets::Note(KnockDownTargets::Gone(target) ? "gone early" : "alive");
             // 19.9 s and 0.2 s more bracket the 20 s lifetime, as the catcher case does for its
             // delay.
             t.Run(0.2f, {target, decor});
             KnockDownTargets::Note(KnockDownTargets::Gone(target) && KnockDownTargets::Gone(decor) ? "both gone" : "still there");
         },
         {"alive", "missed Box", "both gone"}},
        {"a counted target falling before its delayed end is not reported again",
         [](KnockDownTargets& t) {
             KnockDownTargets::NewModeB(5);
             Ref<TargetCatcher> catcher = t.NewCatcher(0);
             Ref<GameObject> target = KnockDownTargets::NewTarget("Box");
             t.Step({});
             t.Touches(catcher, target);
             // The touch has already counted the target and begun its 3 s delay. Falling below -8
             // removes it in the very next frame, without waiting for the delay, and the report
             // list stays at one line.
             target->get_transform()->set_position(Vector3(0, -9, 0));
             t.Step({target});
             KnockDownTargets::Note(KnockDownTargets::Gone(target) ? "gone" : "still there");
         },
         {"missed Box", "gone"}},
        {"a cluster holds its pieces by joints and breaks after 3 s",
         [](KnockDownTargets& t) {
             // No watcher and no controller here, so the breaking comes from the cluster's own
             // time.
             Ref<GameObject> cluster = KnockDownTargets::NewCluster(true, false);
             // The pieces are looked up before the cluster breaks, since afterwards they can't be
             // reached through it. Top is searched from Left, its parent.
             Ref<GameObject> left = cluster->get_transform()->Find("Left"_s)->get_gameObject();
             Ref<GameObject> top = left->get_transform()->Find("Top"_s)->get_gameObject();
             t.Step({cluster});
             Ref<Array<KeltoEngine::Component>> joints = cluster->GetComponents(TypeObjectOf<KeltoEngine::Joint>());
             KnockDownTargets::Note(std::to_string(joints->get_Length()) + " joints");
             // The joints sit on the root, one for each piece, with the piece as the connected
             // body. Top is joined straight to the root although Left is its parent, and parents
             // come before their children: Left, then Top.
             for (int32_t i = 0; i < joints->get_Length(); ++i)
                 KnockDownTargets::Note(
                     Cast<KeltoEngine::Joint>(joints[i])->get_connectedBody()->get_gameObject()->get_name()->ToUtf8());
             t.Run(2.9f, {cluster});
             KnockDownTargets::Note(KnockDownTargets::Gone(cluster) ? "broken early" : "held");
             t.Run(0.2f, {cluster});
             KnockDownTargets::Note(KnockDownTargets::Gone(cluster) ? "cluster gone" : "cluster there");
             // Free means that the piece has outlived the cluster and has no parent at all. Top
             // has let go of Left too, so the pieces come apart one by one and not as a smaller
             // group.
             KnockDownTargets::Note(!KnockDownTargets::Gone(left) && !left->get_transform()->get_parent() && !KnockDownTargets::Gone(top) &&
                                        !top->get_transform()->get_parent()
                                    ? "pieces free"
                                    : "pieces held");
         },
         {"2 joints", "Left", "Top", "held", "cluster gone", "pieces free"}},
        {"a cluster without joints still breaks after 3 s",
         [](KnockDownTargets& t) {
             Ref<GameObject> cluster = KnockDownTargets::NewCluster(false, false);
             // With attachChildren off this frame makes no joints, yet the cluster is still gone
             // after 3.1 s: the time to break doesn't depend on having joints.
             t.Step({cluster});
             KnockDownTargets::Note(std::to_string(cluster->GetComponents(TypeObjectOf<KeltoEngine::Joint>())->get_Length()) +
                                " joints");
             t.Run(3.1f, {cluster});
             KnockDownTargets::Note(KnockDownTargets::Gone(cluster) ? "cluster gone" : "cluster there");
         },
         {"0 joints", "cluster gone"}},
        {"a watched cluster touching a catcher breaks at once and is reported",
         [](KnockDownTargets& t) {
             KnockDownTargets::NewModeB(5);
             Ref<TargetCatcher> catcher = t.NewCatcher(TargetCatcher::kHitMode);
             Ref<GameObject> cluster = KnockDownTargets::NewCluster(true, true);
             Ref<GameObject> left = cluster->get_transform()->Find("Left"_s)->get_gameObject();
             t.Step({});
             // A piece touches the catcher, not the root, and still the whole cluster is reported
             // under the root's name.
             t.Touches(catcher, left);
             // A single frame, and the cluster isn't even named in it, so the break can't come
             // from its 3 s running out.
             t.Step({});
             KnockDownTargets::Note(KnockDownTargets::Gone(cluster) ? "cluster gone" : "cluster there");
             KnockDownTargets::Note(!KnockDownTargets::Gone(left) && !left->get_transform()->get_parent() ? "piece free" : "piece held");
         },
         {"hit Cluster", "cluster gone", "piece free"}},
        {"a debris swap clones its replacement with its blast and lists it as debris",
         [](KnockDownTargets& t) {
             // The prefab stands at the origin and the crate at (3, 2, 1), so the expected spot
             // shows that the clone takes its place from the crate.
             Ref<GameObject> prefab = KnockDownTargets::NewObject("Rubble", Vector3(0, 0, 0), {});
             prefab->AddComponent<Game::ExplosionDamage>();
             Ref<GameObject> crate = KnockDownTargets::NewObject("Crate", Vector3(3, 2, 1), {});
             Ref<Game::DebrisSwap> swap = crate->AddComponent<Game::DebrisSwap>();
             swap->replacementPrefab = prefab;
             // The blast values are given to the swap and read back from the clone's own
             // ExplosionDamage: 40 and 2 travel from the crate to the replacement.
             swap->SetDamage(40);
             swap->SetRadius(2);
             swap->OnHit();
             t.Step({});
             // SetUp cleared the instance and the case makes no list of its own, so the list found
             // here was created by the swap.
             Ref<Game::DebrisCapList> debris = Game::DebrisCapList::Statics().instance;
             Ref<GameObject> clone = debris->items->get_Item(0);
             Ref<Game::ExplosionDamage> blast = clone->GetComponent<Game::ExplosionDamage>();
             // The casts keep decimals out of the text, so that it reads "40" and "2".
             KnockDownTargets::Note(SceneBehavioursTest::Show(clone->get_transform()->get_position()) + " damage " +
                                std::to_string(static_cast<int>(blast->damage)) + " radius " +
                                std::to_string(static_cast<int>(blast->radius)));
             KnockDownTargets::Note(KnockDownTargets::Gone(crate) ? "crate gone" : "crate there");
         },
         {"(3.00, 2.00, 1.00) damage 40 radius 2", "crate gone"}},
        {"a debris swap without replacement only disappears",
         [](KnockDownTargets& t) {
             Ref<GameObject> crate = KnockDownTargets::NewObject("Crate", Vector3(3, 2, 1), {});
             Ref<Game::DebrisSwap> swap = crate->AddComponent<Game::DebrisSwap>();
             // With this off, no prefab is needed and no list is created either: the instance is
             // still the null that SetUp left.
             swap->spawnReplacement = false;
             swap->OnHit();
             t.Step({});
             KnockDownTargets::Note(KnockDownTargets::Gone(crate) ? "crate gone" : "crate there");
             KnockDownTargets::Note(Game::DebrisCapList::Statics().instance ? "debris listed" : "no debris");
         },
         {"crate gone", "no debris"}},
};
// Adds the parameter through WithParamInterface, as the fixture already derives from gtest's Test
// and TestWithParam would bring in a second one.
class KnockDownCases : public KnockDownTargets, public testing::WithParamInterface<size_t>
{
};

TEST_P(KnockDownCases, ReportAndRemoveAsTheyShould)
{
    const CatchCase& c = kCases[GetParam()];
    // The tests are numbered by index, so a failure would show only a number; the trace adds the
    // case's name.
    SCOPED_TRACE(c.name);
    c.play(*this);
    EXPECT_EQ(TakeReports(), c.expected);
}

// Range leaves out its end, so the last index is kCases.size() - 1.
INSTANTIATE_TEST_SUITE_P(Table, KnockDownCases, testing::Range<size_t>(0, kCases.size()));
} // namespace
} // namespace TargetsTest
