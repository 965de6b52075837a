// The hit processing: one table of hits (surfaces by tag and layer,
// targets with their damage, weak spots and reactions) with what each
// returns, spawns, marks, damages and notifies; then the splash layer's
// noted tags, the mark delay and the effect's placement.
#include "Game/Battle/Hits/Tests/ImpactTestFixture.h"

#include "Game/Battle/Hits/ImpactCapList.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/List.h"

#include <gtest/gtest.h>

#include <optional>

namespace ImpactHitTests
{
using namespace ImpactFixture;
using KeltoEngine::RaycastHit;
using Strings = std::vector<std::string>;

class ImpactHitTest : public ImpactTest
{
};

// Copies the managed array into a vector, so that EXPECT_EQ compares the elements and prints them
// on a mismatch. The result is dereferenced unchecked: a hit that does nothing has to return {0,
// 0, 0}, not null.
std::vector<int32_t> Values(const Ref<Array<int32_t>>& result)
{
    std::vector<int32_t> values;
    for (int32_t value : *result)
        values.push_back(value);
    return values;
}

constexpr int32_t kDefault = 0;
// Says that a case has no root. Layer 0 could not say it, since "a child whose root carries tag 4"
// puts its root on kDefault.
constexpr int32_t kNone = -1;

// A hit part (tag, layer, name) with, when rootLayer is set, a root above
// it; the health (when set) sits on the root, or on the part without one.
struct HitCase
{
    // The rows fill these fields with designated initializers, which C++ accepts only in
    // declaration order. A field moved past another breaks the rows that name both.
    const char* what;
    const char* tag = nullptr;
    int32_t layer = kDefault;
    const char* name = "Part";
    int32_t rootLayer = kNone;
    const char* rootTag = nullptr;
    // Optional, because health 0 and no health component are different cases: on the target layer
    // the first costs 103, while the second is treated as a surface.
    std::optional<float> health = std::nullopt;
    bool ignoring = false;
    bool receiver = false;
    bool controller = true;
    // The number of the one effect prefab left null, 1 to 9. At 0 the loop over the fields matches
    // none of them and they are all set.
    int32_t missingEffect = 0;
    bool splashEffects = false;
    // The rows expect power minus falloff times distance, doubled on a weak spot and never under
    // 10. 50 - 2 x 10 gives 30, or 60 on the weak spot; 5 - 2 x 10 is -15 and becomes 10. With
    // falloff 0 the distance does not matter.
    int32_t power = 50, falloff = 0, weaponCode = 0;
    float distance = 1;
    std::vector<int32_t> result;
    // The lists from here on default to empty and are compared all the same: a row that leaves one
    // out expects that nothing of that sort happened.
    Strings effects = {};
    Strings marks = {};
    // "point P" stands for the hit point.
    Strings health_ = {};
    Strings battle = {};
    Strings shots = {};
    Strings sounds = {};
};

TEST_F(ImpactHitTest, EachHitReturnsItsCostCountAndKillAndLeavesItsEffectMarkAndDamage)
{
    // In the rows that damage a target the first result value is its health before the hit, 1000
    // or 20; health 0 gives 103. Weapon code 99 brings no force and 100 a force of 100; on a weak
    // spot it is 200 plus the code, so code 7 gives 207. In the "hit" line the third flag marks
    // the weak spot, and the first is false on the bystander layer, which also brings no bonus and
    // no kill.
    const HitCase cases[] = {
        {.what = "the shot-through layer", .tag = "Wood", .layer = kShotThroughLayer, .result = {0, 0, 0}},
        {.what = "a target ignoring hits", .layer = kTargetLayer, .rootLayer = kTargetLayer, .rootTag = "Enemy",
         .health = 100.0f, .ignoring = true, .result = {0, 0, 0}},
        {.what = "tag 1 without its prefab", .tag = "Wood", .name = "Plank", .missingEffect = 1,
         .result = {900, 0, 0}, .marks = {"kind 0 on Plank"}},
        {.what = "tag 2 on solid layer 1", .tag = "Metal", .layer = kDropLayer, .name = "Plate",
         .result = {10000, 1, 0}, .effects = {"Effect 2(Clone)"}, .marks = {"kind 2 on Plate"}},
        {.what = "solid layer 2; tag 8 starts disabled", .tag = "Brick", .layer = kSolidLayer, .name = "Brick",
         .result = {10000, 1, 0}, .marks = {"kind 0 on Brick"}},
        {.what = "solid layer 3; tag 9 starts disabled", .tag = "Dirt", .layer = kCoverLayer, .name = "Mound",
         .result = {10000, 1, 0}, .marks = {"kind 0 on Mound"}},
        {.what = "a parentless tag-4 object", .tag = "Enemy", .name = "Dummy", .result = {0, 0, 0},
         .effects = {"Effect 4(Clone)"}, .marks = {"kind 0 on Dummy"}},
        {.what = "a child whose root carries tag 4", .name = "Arm", .rootLayer = kDefault, .rootTag = "Enemy",
         .result = {0, 0, 0}, .effects = {"Effect 4(Clone)"}, .marks = {"kind 0 on Arm"}},
        {.what = "damage 30 (power 50, falloff 2, distance 10) to health 1000", .layer = kTargetLayer,
         .rootLayer = kTargetLayer, .rootTag = "Enemy", .health = 1000.0f, .falloff = 2, .distance = 10,
         .result = {1000, 1, 0}, .effects = {"Effect 4(Clone)"}, .health_ = {"hit true true false false 30.00"}},
        {.what = "the same on the weak spot: 60", .layer = kTargetLayer, .name = "WeakSpot",
         .rootLayer = kTargetLayer, .rootTag = "Enemy", .health = 1000.0f, .falloff = 2, .distance = 10,
         .result = {1000, 1, 0}, .effects = {"Effect 4(Clone)"},
         .health_ = {"kind 2", "force 200.00", "radius 0.50", "point P", "hit true true true false 60.00"},
         .battle = {"bonus"}, .sounds = {"Effect 4(Clone) last clip"}},
        {.what = "power 5: the minimum 10", .layer = kTargetLayer, .rootLayer = kTargetLayer, .rootTag = "Enemy",
         .health = 1000.0f, .power = 5, .falloff = 2, .distance = 10, .result = {1000, 1, 0},
         .effects = {"Effect 4(Clone)"}, .health_ = {"hit true true false false 10.00"}},
        {.what = "weapon code 99: no reaction", .layer = kTargetLayer, .rootLayer = kTargetLayer,
         .rootTag = "Enemy", .health = 1000.0f, .weaponCode = 99, .result = {1000, 1, 0},
         .effects = {"Effect 4(Clone)"}, .health_ = {"hit true true false false 50.00"}},
        {.what = "weapon code 100: force 100", .layer = kTargetLayer, .rootLayer = kTargetLayer,
         .rootTag = "Enemy", .health = 1000.0f, .weaponCode = 100, .result = {1000, 1, 0},
         .effects = {"Effect 4(Clone)"},
         .health_ = {"kind 2", "force 100.00", "radius 0.50", "point P", "hit true true false false 50.00"}},
        {.what = "a weak spot with weapon code 7: force 207", .layer = kTargetLayer, .name = "WeakSpot",
         .rootLayer = kTargetLayer, .rootTag = "Enemy", .health = 1000.0f, .weaponCode = 7,
         .result = {1000, 1, 0}, .effects = {"Effect 4(Clone)"},
         .health_ = {"kind 2", "force 207.00", "radius 0.50", "point P", "hit true true true false 100.00"},
         .battle = {"bonus"}, .sounds = {"Effect 4(Clone) last clip"}},
        {.what = "health 0: no damage, no mark", .layer = kTargetLayer, .rootLayer = kTargetLayer,
         .rootTag = "Enemy", .health = 0.0f, .result = {103, 1, 0}, .effects = {"Effect 4(Clone)"}},
        {.what = "a kill on target layer 2 counts nothing", .layer = kBystanderLayer, .name = "WeakSpot",
         .rootLayer = kBystanderLayer, .rootTag = "Enemy", .health = 20.0f, .result = {20, 0, 0},
         .effects = {"Effect 4(Clone)"},
         .health_ = {"kind 2", "force 200.00", "radius 0.50", "point P", "hit false true true false 100.00"},
         .sounds = {"Effect 4(Clone) last clip"}},
        {.what = "a kill on target layer 1", .tag = "Enemy", .layer = kTargetLayer, .health = 20.0f,
         .result = {20, 1, 1}, .effects = {"Effect 4(Clone)"}, .health_ = {"hit true true false false 50.00"}},
        {.what = "a weak spot without a battle controller", .layer = kTargetLayer, .name = "WeakSpot",
         .rootLayer = kTargetLayer, .rootTag = "Enemy", .health = 1000.0f, .controller = false,
         .result = {1000, 1, 0}, .effects = {"Effect 4(Clone)"},
         .health_ = {"kind 2", "force 200.00", "radius 0.50", "point P", "hit true true true false 100.00"},
         .sounds = {"Effect 4(Clone) last clip"}},
        {.what = "a target-layer object without health is a surface", .tag = "Metal", .layer = kTargetLayer,
         .name = "Husk", .result = {30000, 0, 0}, .effects = {"Effect 2(Clone)"}, .marks = {"kind 2 on Husk"}},
        {.what = "the reactive layer", .tag = "Stone", .layer = kReactiveLayer, .name = "Crate",
         .receiver = true, .result = {10000, 1, 0}, .effects = {"Effect 3(Clone)"}, .marks = {"kind 0 on Crate"},
         .shots = {"shot Crate"}},
        {.what = "a child of a reactive root", .tag = "Wood", .name = "Lid", .rootLayer = kReactiveLayer,
         .receiver = true, .result = {900, 0, 0}, .effects = {"Effect 1(Clone)"}, .marks = {"kind 1 on Lid"},
         .shots = {"shot Lid"}},
        {.what = "the splash layer, its effects off", .tag = "Water", .layer = kSplashLayer, .name = "Pool",
         .receiver = true, .result = {10, 1, 0}, .shots = {"shot Pool"}},
        {.what = "the splash layer, its effects on", .tag = "Water", .layer = kSplashLayer, .name = "Pool",
         .splashEffects = true, .result = {10, 1, 0}, .effects = {"Effect 5(Clone)"}},
    };
    // The loop leaves earlier parts standing, so a lane per case keeps them out of the way of the
    // next ray.
    int32_t lane = 0;
    for (const HitCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++lane;
        Ref<GameObject> part = NewSurface(lane, c.name, c.layer, c.tag);
        Ref<GameObject> root = part;
        if (c.rootLayer != kNone)
        {
            // The root is made without a collider: the ray has to meet the part, and ProcessHit
            // has to find the root from there.
            root = NewObject("Root", part->get_transform()->get_position(), {});
            root->set_layer(c.rootLayer);
            if (c.rootTag)
                SetTag(root, c.rootTag);
            part->get_transform()->set_parent(root->get_transform());
        }
        if (c.health)
        {
            Ref<RecordingHealth> health = root->AddComponent<RecordingHealth>();
            health->health = *c.health;
            health->wasHit = c.ignoring;
        }
        if (c.receiver)
            part->AddComponent<RecordingReceiver>();
        impacts->battleController = c.controller ? battle : nullptr;
        impacts->useSurfaceEffects5To7 = c.splashEffects;
        // The rows share impacts, so the nine fields are written afresh on each pass; otherwise
        // the prefab missing in one row would be missing from then on.
        for (int32_t n = 1; n <= 9; ++n)
            EffectField(n) = n == c.missingEffect ? nullptr : EffectPrefab(n);
        // These logs run on from row to row. They are emptied after the set-up, so that what they
        // hold at the checks comes from the frame and the hit.
        HealthCalls().clear();
        BattleCalls().clear();
        Marks().clear();
        Shots().clear();
        Sounds().clear();
        Frame(kFrame, {});

        RaycastHit hit = CastAt(lane, c.distance);
        // Guards the rows that expect nothing: a ray that missed would give ProcessHit an empty
        // hit, which also returns {0, 0, 0}, and they would pass for the wrong reason. A failure
        // here ends the whole test, not just the row.
        ASSERT_TRUE(hit.get_collider() && hit.get_collider()->get_gameObject() == part);
        EXPECT_EQ(Values(impacts->ProcessHit(hit, c.power, c.falloff, c.weaponCode)), c.result);
        EXPECT_EQ(TakeEffects(), c.effects);
        EXPECT_EQ(Marks(), c.marks);
        // The hit point is known only after the cast and the cases are const, so "point P" is
        // replaced in a copy.
        Strings health = c.health_;
        for (std::string& line : health)
            if (line == "point P")
                line = "point " + Show(hit.get_point());
        EXPECT_EQ(HealthCalls(), health);
        EXPECT_EQ(BattleCalls(), c.battle);
        EXPECT_EQ(Shots(), c.shots);
        EXPECT_EQ(Sounds(), c.sounds);
        // Tags noted by a splash hit would give the next surface extra marks; clearing them keeps
        // the rows independent of their order.
        impacts->ClearRecordedTags();
    }
}

TEST_F(ImpactHitTest, AHitWithoutAColliderLeavesNothing)
{
    EXPECT_EQ(Values(impacts->ProcessHit(RaycastHit(), 50, 0, 100)), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_TRUE(TakeEffects().empty());
    EXPECT_TRUE(Marks().empty());
}

// An effect stands 0.02 behind the face, its up axis along the normal, on
// the hit object's layer, under the cap list's holder.
TEST_F(ImpactHitTest, TheEffectStandsJustBehindTheSurfaceAlongItsNormalOnItsLayer)
{
    NewSurface(1, "Plate", kDropLayer, "Metal");
    Frame(kFrame, {});
    impacts->ProcessHit(CastAt(1, 1), 50, 0, 0);
    Ref<Game::CappedObjects::ObjectList> items = Game::ImpactCapList::Statics().instance->items;
    ASSERT_EQ(items->get_Count(), 1);
    Ref<GameObject> effect = items->get_Item(0);
    // The face lies at z 4.5 with its normal along -z. A step of 0.02 against the normal gives 4.5
    // + 0.02 = 4.52.
    EXPECT_EQ(Show(effect->get_transform()->get_position()), "(3.00, 0.00, 4.52)");
    EXPECT_NEAR(Vector3::Distance(effect->get_transform()->get_up(), Vector3(0, 0, -1)), 0.0f, 1e-5f);
    EXPECT_EQ(effect->get_layer(), kDropLayer);
}

// Two hits on the splash layer note tags 6 and 5; the wall behind gets its
// main mark (into the surface) and one mark per noted tag (out of it),
// named with the layer's name; an unknown noted tag keeps the kind before.
TEST_F(ImpactHitTest, NotedSplashTagsGiveTheNextSurfaceExtraMarksOfTheirKinds)
{
    impacts->useSurfaceEffects5To7 = true;
    NewSurface(1, "Puddle", kSplashLayer, "Sand");
    NewSurface(2, "Pool", kSplashLayer, "Water");
    NewSurface(3, "Tarp", kSplashLayer, "Untagged");
    Ref<GameObject> wall = NewSurface(4, "Wall", kDefault, "Stone");
    Frame(kFrame, {});
    // The splash surfaces and the wall are hit by separate rays in separate lanes. What links them
    // is recordedTags, which keeps the tags until the next ordinary surface is hit.
    impacts->ProcessHit(CastAt(1, 1), 50, 0, 0);
    impacts->ProcessHit(CastAt(2, 1), 50, 0, 0);
    EXPECT_TRUE(Marks().empty()) << "splash hits leave no mark";
    ASSERT_EQ(impacts->recordedTags->get_Count(), 2);
    EXPECT_EQ(Values(impacts->ProcessHit(CastAt(4, 1), 50, 0, 0)), (std::vector<int32_t>{10000, 0, 0}));
    // Kind 0 is the wall's own mark. The extra ones follow in the order of the splash hits: Sand
    // gives 6 and Water 7, so a mark's kind is not always the number of its tag.
    EXPECT_EQ(Marks(), (Strings{"kind 0 on Wall", "kind 6 on Wall", "kind 7 on Wall"}));
    EXPECT_EQ(impacts->recordedTags->get_Count(), 0);
    EXPECT_EQ(CountClones(markPrefab), 1) << "the main mark keeps its name";
    int32_t named = 0;
    for (Ref<KeltoEngine::Object> found : *KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<GameObject>()))
    {
        Ref<GameObject> object = Cast<GameObject>(found);
        if (object->get_name()->ToUtf8() == "Mark(Clone)")
        {
            EXPECT_NEAR(Vector3::Distance(object->get_transform()->get_forward(), Vector3(0, 0, 1)), 0.0f, 1e-5f)
                << "the main mark faces into the surface";
        }
        if (object->get_name()->ToUtf8() != "Mark(Clone)Splash")
            continue;
        ++named;
        EXPECT_NEAR(Vector3::Distance(object->get_transform()->get_forward(), Vector3(0, 0, -1)), 0.0f, 1e-5f)
            << "out of the surface";
    }
    // Without this count the loop would pass when no renamed mark was found.
    EXPECT_EQ(named, 2);

    Marks().clear();
    // Sand comes first so that the kind to be kept, 6, differs from the main mark's 0; "Untagged"
    // then matches no kind and repeats it.
    impacts->ProcessHit(CastAt(1, 1), 50, 0, 0);
    impacts->ProcessHit(CastAt(3, 1), 50, 0, 0);
    impacts->ProcessHit(CastAt(4, 1), 50, 0, 0);
    EXPECT_EQ(Marks(), (Strings{"kind 0 on Wall", "kind 6 on Wall", "kind 6 on Wall"}))
        << "an unknown tag keeps the kind before it";
}

// A fresh component makes no mark until an update takes the delay below 0;
// a positive delay holds marks back for that long; marks off, none at all.
TEST_F(ImpactHitTest, MarksWaitForTheDelayToFallBelowZero)
{
    Ref<GameObject> wall = NewSurface(1, "Wall", kDefault, "Stone");
    Ref<GameObject> player = impacts->get_gameObject();
    // Zero itself is not enough: with delay 0 and no frame there is no mark, and one frame takes
    // it below. A delay of 0.1 is not below zero after five frames but is after the sixth. In the
    // last row the delay is already past, so what holds the mark back is useMarks.
    const struct
    {
        float delay;
        bool useMarks;
        int32_t frames;
        size_t marks;
    } cases[] = {{0, true, 0, 0}, {0, true, 1, 1}, {0.1f, true, 5, 0}, {0.1f, true, 6, 1}, {-1, false, 0, 0}};
    for (const auto& c : cases)
    {
        impacts->markDelay = c.delay;
        impacts->useMarks = c.useMarks;
        for (int32_t i = 0; i < c.frames; ++i)
            Frame(kFrame, {player});
        Marks().clear();
        impacts->ProcessHit(CastAt(1, 1), 50, 0, 0);
        EXPECT_EQ(Marks().size(), c.marks) << c.delay << " after " << c.frames;
        if (c.marks > 0)
        {
            // Both rows that mark end at -0.1, though one starts from 0 and runs one frame and the
            // other from 0.1 and runs six: the delay settles on a fixed value instead of counting
            // on.
            EXPECT_FLOAT_EQ(impacts->markDelay, -0.1f);
        }
    }
}
} // namespace ImpactHitTests
