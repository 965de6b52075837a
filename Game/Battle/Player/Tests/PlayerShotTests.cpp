// The player's ray shot through the physics scene: a ray from the main
// camera through the aim point, its hits nearest first, each pushed and
// handed to a recording hit processing until the power is spent or the
// stop layer ends the walk, then every target re-armed and every drop
// collected.
#include "Game/Battle/Player/Tests/PlayerTestFixture.h"

#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/ExpiringPickup.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Objects/TagsAndLayers.h"

#include <map>

namespace PlayerShotClasses
{
using namespace Aotrun;

// Per hit object's name: {cost, counted hit, kill}; {0, 0, 0} for others.
std::map<std::string, std::vector<int32_t>>& Outcomes()
{
    // Made on first use and kept for the whole run, so SetUp has to empty it for each test.
    static std::map<std::string, std::vector<int32_t>> s_Outcomes;
    return s_Outcomes;
}

// Stands in for the hit processing and the effects: it notes each call in the shared record and
// answers hits from Outcomes. A test can so set what a hit costs and see in which order the shot
// calls its parts.
class HitRecorder : public Game::ImpactEffects
{
    KELTO_MANAGED_CLASS(HitRecorder, Game::ImpactEffects)
    KELTO_METHOD(public_override, Ref<Array<int32_t>>, ProcessHit,
                 (KeltoEngine::RaycastHit hit, int32_t power, int32_t falloff, int32_t weaponCode));
    KELTO_METHOD(public_override, void, LaunchProjectile,
                 (int32_t damage, bool direct, KeltoEngine::Vector3 target, KeltoEngine::Vector3 origin));
    KELTO_METHOD(public_override, void, FireMuzzleEffect, (int32_t slot, KeltoEngine::Vector3 point));
    KELTO_METHOD(public_override, void, FireSecondaryShotEffect, (int32_t slot, KeltoEngine::Vector3 point));
};

// The last launch's target and origin.
KeltoEngine::Vector3 s_Target, s_Origin;

// The damage arrives as a whole number, so the record shows what the caller made of a fractional
// power.
void HitRecorder::LaunchProjectile(int32_t damage, bool direct, KeltoEngine::Vector3 target,
                                   KeltoEngine::Vector3 origin)
{
    PlayerTestClasses::Calls().push_back("Launch " + std::to_string(damage) + (direct ? " direct" : " lobbed"));
    s_Target = target;
    s_Origin = origin;
}

void HitRecorder::FireMuzzleEffect(int32_t slot, KeltoEngine::Vector3 point)
{
    PlayerTestClasses::Calls().push_back("Muzzle " + std::to_string(slot) + " " + SceneBehavioursTest::Show(point));
}

void HitRecorder::FireSecondaryShotEffect(int32_t slot, KeltoEngine::Vector3 point)
{
    PlayerTestClasses::Calls().push_back("Secondary " + std::to_string(slot) + " " + SceneBehavioursTest::Show(point));
}

// Falloff and weapon code are ignored; the answer depends on the object's name alone. The power is
// recorded as it stood before this hit's cost is taken off.
Ref<Array<int32_t>> HitRecorder::ProcessHit(KeltoEngine::RaycastHit hit, int32_t power, int32_t, int32_t)
{
    const std::string name = hit.get_transform()->get_gameObject()->get_name()->ToUtf8();
    PlayerTestClasses::Calls().push_back("Process " + name + " at " + std::to_string(power));
    // Looked up with count first, as operator[] alone would add an entry for each unknown name.
    // The default costs nothing, so the shot goes on with its power unchanged.
    std::vector<int32_t> outcome = Outcomes().count(name) ? Outcomes()[name] : std::vector<int32_t>{0, 0, 0};
    return Array<int32_t>::New({outcome[0], outcome[1], outcome[2]});
}

// Records the re-arming that follows the walk, with the name of the object that carries it.
class TargetRecorder : public Game::EffectAttachment
{
    KELTO_MANAGED_CLASS(TargetRecorder, Game::EffectAttachment)
    KELTO_METHOD(public_override, void, SetWasHit, (bool value));
};

void TargetRecorder::SetWasHit(bool value)
{
    PlayerTestClasses::Calls().push_back("Rearm " + get_gameObject()->get_name()->ToUtf8() +
                                         (value ? " true" : " false"));
}
} // namespace PlayerShotClasses

KELTO_REGISTER_CLASS(PlayerShotClasses::HitRecorder, "Assembly-CSharp", "Game.Tests", "HitRecorder") {}
KELTO_REGISTER_CLASS(PlayerShotClasses::TargetRecorder, "Assembly-CSharp", "Game.Tests", "TargetRecorder") {}

namespace PlayerTest
{
namespace
{
using Game::PlayerController;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;
using PlayerShotClasses::Outcomes;
using PlayerTestClasses::Calls;
using ::ToolkitTest::FingerEvent;

// Sets up a player with recording hit processing and a camera looking along z from (0, 1, -10).
// Tests put boxes on that axis, run one PhysicsFrame so the scene knows them, then call Shoot and
// compare the record.
class PlayerShotTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        Outcomes().clear();
        // The numbers are the ones that the tests pass to Box: 8 for targets, 10 for drops and 13
        // for the stop layer.
        const std::pair<int32_t, const char*> layers[] = {{8, PlayerController::kTargetLayer},
                                                          {10, PlayerController::kDropLayer},
                                                          {13, PlayerController::kStopLayer}};
        // This engine keeps no layer names of its own: the test gives the
        // shot's three for its length.
        if (StringToLayer("Default") < 0)
        {
            CreateTagAndLayerRegistries();
            // Remembered so that TearDown removes only registries made here.
            m_OwnLayers = true;
        }
        // A name that already has a layer is left alone.
        for (const auto& [layer, name] : layers)
            if (StringToLayer(name) < 0)
                RegisterLayer(layer, name);
        // After the layers, so their names exist whenever the player looks them up.
        Build();
        Begin();
        m_Hits = m_Object->AddComponent<PlayerShotClasses::HitRecorder>();
        m_Player->impactEffects = m_Hits;
        // In binary, -5 is every bit but bit 2, so layers 0, 8, 10 and 13 are all hit by the ray.
        m_Player->shotLayerMask = -5;
    }
    // A box on the aim ray (the main camera's axis) at distance z from the
    // camera, on layer, with a body when it is to be pushed.
    Ref<GameObject> Box(const char* name, float z, int32_t layer, bool body = true)
    {
        // z counts from the camera at -10: a box at 5 stands at world z -5. It is only 0.2 deep,
        // so boxes 3 apart never touch.
        Ref<GameObject> box = NewBox(name, Vector3(0, 1, z - 10), Vector3(1, 1, 0.2f));
        box->set_layer(layer);
        if (body)
        {
            Ref<KeltoEngine::Rigidbody> rigidbody = box->AddComponent<KeltoEngine::Rigidbody>();
            // Without this the box would fall off the ray, and its speed would not come from the
            // shot alone.
            rigidbody->set_useGravity(false);
        }
        return box;
    }
    // The ray runs towards +z, so a push shows as a positive z speed. A box without a body counts
    // as not pushed.
    static bool Pushed(const Ref<GameObject>& box)
    {
        Ref<KeltoEngine::Rigidbody> body = box->GetComponent<KeltoEngine::Rigidbody>();
        return body && body->get_velocity().z > 0;
    }
    // Fires one ray and returns {counted hits, kills}. The record is emptied first, so Calls holds
    // this shot only.
    std::vector<int32_t> Shoot(float offsetY = 0, float power = 100)
    {
        Calls().clear();
        Ref<Array<int32_t>> result = m_Player->ShootRay(7, 0, offsetY, 60, 200, power, 1);
        // The push becomes a velocity only when the physics steps, so Pushed is meaningful after
        // this frame.
        PhysicsFrame({});
        return {result[0], result[1]};
    }

    void TearDown() override
    {
        // The scene goes first, while the layer names are still there.
        PlayerTest::TearDown();
        if (m_OwnLayers)
            DestroyTagAndLayerRegistries();
    }

    Ref<PlayerShotClasses::HitRecorder> m_Hits;
    bool m_OwnLayers = false;
};

TEST_F(PlayerShotTest, ThePowerSpentByTheNearestHitsEndsTheWalkButEveryTargetIsRearmed)
{
    Ref<GameObject> boxes[] = {Box("Near", 5, 8), Box("Middle", 8, 8), Box("Far", 11, 8)};
    for (const Ref<GameObject>& box : boxes)
        box->AddComponent<PlayerShotClasses::TargetRecorder>();
    // The walk starts with 100: Near costs 60 and leaves 40, Middle costs 40 and leaves 0, so it
    // ends before Far.
    Outcomes()["Near"] = {60, 1, 0};
    Outcomes()["Middle"] = {40, 1, 1};
    // Were Far processed too, the result would be {3, 2} and not {2, 1}.
    Outcomes()["Far"] = {10, 1, 1};
    PhysicsFrame({});
    EXPECT_EQ(Shoot(), (std::vector<int32_t>{2, 1}));
    // Re-arming comes after the last processed hit and covers all three boxes, also Far, which the
    // walk never reached.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Process Near at 100", "Process Middle at 40", "Rearm Near false",
                                                 "Rearm Middle false", "Rearm Far false"}));
    EXPECT_TRUE(Pushed(boxes[0]) && Pushed(boxes[1]));
    EXPECT_FALSE(Pushed(boxes[2])) << "past the spent power";
    EXPECT_TRUE(m_Player->lastHitTarget);
}

TEST_F(PlayerShotTest, TheStopLayerEndsTheWalkOnlyAfterTheFirstHit)
{
    struct Row
    {
        const char* name;
        // Index of the box on the stop layer. At 0 it is the first hit and is processed like any
        // other; at 2 it ends the walk before C is processed or pushed.
        int32_t stopAt;
        std::vector<std::string> processed;
    };
    const Row rows[] = {
        {"first", 0, {"Process A at 100", "Process B at 100", "Process C at 100"}},
        {"third", 2, {"Process A at 100", "Process B at 100"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const char* names[] = {"A", "B", "C", "D"};
        Ref<Array<GameObject>> boxes = Array<GameObject>::New(4);
        // The boxes stand at 5, 8, 11 and 14. The last one, D, is the drop, on layer 10 and
        // without a body.
        for (int32_t i = 0; i < 4; ++i)
            boxes[i] = Box(names[i], 5 + 3 * float(i), i == row.stopAt ? 13 : (i == 3 ? 10 : 0), i < 3);
        Ref<Game::ExpiringPickup> drop = boxes[3]->AddComponent<Game::ExpiringPickup>();
        drop->value = 4;
        drop->kind = 7;
        // More than the whole power: in the first row this ends the walk at C, so D lies past the
        // end in both rows.
        Outcomes()["C"] = {200, 0, 0};
        PhysicsFrame({});
        Shoot();
        std::vector<std::string> processed;
        // Keeps only the hits; the grant of the drop is in the record too.
        for (const std::string& call : Calls())
            if (call.rfind("Process ", 0) == 0)
                processed.push_back(call);
        EXPECT_EQ(processed, row.processed);
        EXPECT_EQ(Pushed(boxes[2]), row.stopAt != 2);
        EXPECT_FALSE(Pushed(boxes[3]));
        EXPECT_TRUE(drop->taken) << "drops past the walk's end are still collected";
        // The next row puts its boxes at the same places, so these must be gone at once.
        for (int32_t i = 0; i < 4; ++i)
            KeltoEngine::Object::DestroyImmediate(boxes[i]);
        Outcomes().clear();
    }
}

TEST_F(PlayerShotTest, AMovementCapsuleIsPushedButNotProcessed)
{
    // 6 units from the camera and so in front of the box at 9: the ray meets the capsule first.
    Ref<GameObject> walker = NewObject("Walker", Vector3(0, 1, -4), {"CharacterController"});
    Box("Behind", 9, 0);
    PhysicsFrame({});
    // 50 instead of 100, so that the power handed to the box can be recognised as the one given
    // here.
    EXPECT_EQ(Shoot(0, 50), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Process Behind at 50"})) << "the power is unchanged";
}

TEST_F(PlayerShotTest, ADropHitByTwoPelletsIsGrantedOnce)
{
    Ref<GameObject> drop = Box("Coin", 6, 10, false);
    // On the drop layer with no body: it is processed like any hit and then collected.
    Ref<Game::ExpiringPickup> pickup = drop->AddComponent<Game::ExpiringPickup>();
    pickup->value = 3;
    pickup->kind = 25;
    PhysicsFrame({});
    Shoot();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Process Coin at 100", "Grant 3 Coin 25"}));
    // A ray one pixel lower, like another pellet of the same shot. The coin is still in the scene,
    // but already taken, and the grant now carries -1 instead of its value.
    Shoot(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Process Coin at 100", "Grant -1 Coin 25"}))
        << "the second pellet finds it taken";
    // The drop is remembered even when there was nothing left to grant.
    EXPECT_TRUE(m_Player->lastHitDrop == pickup);
}

TEST_F(PlayerShotTest, ATargetRootOnTheTargetLayerIsOnlyRearmedEvenOnADropChild)
{
    Ref<GameObject> root = NewObject("Target Root", Vector3(0, 1, -4), {});
    // The root has the target layer while its only collider, the child, has the drop layer. The
    // root decides: the target is re-armed and the pickup on the child stays where it is.
    root->set_layer(8);
    root->AddComponent<PlayerShotClasses::TargetRecorder>();
    Ref<GameObject> part = Box("Part", 6, 10, false);
    part->get_transform()->set_parent(root->get_transform());
    Ref<Game::ExpiringPickup> pickup = part->AddComponent<Game::ExpiringPickup>();
    PhysicsFrame({});
    Shoot();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Process Part at 100", "Rearm Target Root false"}));
    EXPECT_FALSE(pickup->taken);
}

TEST_F(PlayerShotTest, TheScopeViewsRayPassesItsCentreAndOffsetsMoveItDown)
{
    // The weapon is read when the player is built, so SetUp's player is replaced. The new one has
    // to be given the hit recorder and the mask again.
    Equip(5, 0, 0);
    Build();
    Begin();
    m_Player->impactEffects = m_Hits;
    m_Player->shotLayerMask = -5;
    ASSERT_TRUE(m_Player->scopeMode);
    // The middle of the screen, so that a shot without an offset runs along the camera's axis.
    m_Player->AimAt(KeltoEngine::Vector2(568, 320));
    // A thin box just below the axis: hit only by a ray moved down.
    NewBox("Low", Vector3(0, 0.3f, 0), Vector3(1, 0.2f, 0.2f));
    // Low spans y 0.2 to 0.4 at 10 units, so a ray that meets it has dropped by at least about
    // 0.6. At 14 units it is then more than 0.8 below the axis and passes under Axis, whose lower
    // side is at 0.9.
    NewBox("Axis", Vector3(0, 1, 4), Vector3(0.2f, 0.2f, 0.2f));
    PhysicsFrame({});
    Shoot(0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Process Axis at 100"}));
    Shoot(38);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Process Low at 100"}));
}
TEST_F(PlayerShotTest, TheLaunchPointsLieDownTheAimRay)
{
    m_Player->Launch(false, 60, 0, 5.7f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Launch 5 lobbed"}));
    // The target is 60 down the ray and a lobbed throw starts 0.5 along it, which leaves 59.5.
    EXPECT_NEAR((PlayerShotClasses::s_Target - PlayerShotClasses::s_Origin).get_magnitude(), 59.5f, 1e-3f);
    const Vector3 lobbed = PlayerShotClasses::s_Origin;
    Calls().clear();
    m_Player->Launch(true, 60, 0, 40);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Launch 40 direct"}));
    // 3 units down the ray, then 0.2 lower.
    const Vector3 raised = PlayerShotClasses::s_Origin + Vector3(0, 0.2f, 0);
    EXPECT_NEAR((PlayerShotClasses::s_Target - raised).get_magnitude(), 57.0f, 1e-3f);
    // The direct launch starts at 3 and the lobbed one at 0.5 on the same ray, hence 2.5.
    EXPECT_NEAR((raised - lobbed).get_magnitude(), 2.5f, 1e-3f);
    // Relative to the camera the target has no x or y, so it lies on the axis. The 13 characters
    // cover those two numbers and leave out z.
    EXPECT_EQ(Show(PlayerShotClasses::s_Target - KeltoEngine::Vector3(0, 1, -10)).substr(0, 13), "(0.00, 0.00, ");
}

TEST_F(PlayerShotTest, LobbedThrowsOpenAndCloseTheRunWindow)
{
    Ref<Game::PlayerProfile> profile = m_Profile;
    struct Row
    {
        const char* name;
        // pending and delay describe the window before the launch, run and best the profile; the
        // fields ending in After are what the launch must leave.
        bool pending;
        float delay, power;
        bool direct;
        int32_t run, best;
        bool pendingAfter;
        float delayAfter;
        int32_t bestAfter, runAfter;
    };
    // With a window open, a lobbed throw first raises the best to the run if that is higher and
    // sets the run to 0: run 6 and best 1 become 0 and 6. Then a power of 9 or less starts a
    // window of that many seconds. 9.5 and 20 start none, so an open window keeps its 3 s.
    const Row rows[] = {
        {"power 9 opens 9 s", false, 0, 9, false, 4, 1, true, 9, 1, 4},
        {"power 9.5 opens none", false, 0, 9.5f, false, 4, 1, false, 0, 1, 4},
        {"a new throw commits the open run", true, 3, 5, false, 6, 1, true, 5, 6, 0},
        {"power 20 commits and keeps the old window", true, 3, 20, false, 6, 1, true, 3, 6, 0},
        {"a direct launch leaves the window", true, 3, 5, true, 6, 1, true, 3, 1, 6},
        {"a commit at run count 0", true, 3, 5, false, 0, 2, true, 5, 2, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Player and profile are shared by all rows, so each row writes all four values.
        m_Player->runBestPending = row.pending;
        m_Player->runBestDelay = row.delay;
        profile->runValue = row.run;
        profile->bestRunValue = row.best;
        m_Player->Launch(row.direct, 60, 0, row.power);
        EXPECT_EQ(m_Player->runBestPending, row.pendingAfter);
        EXPECT_FLOAT_EQ(m_Player->runBestDelay, row.delayAfter);
        EXPECT_EQ(profile->bestRunValue, row.bestAfter);
        EXPECT_EQ(profile->runValue, row.runAfter);
    }
    // The kept window runs out in the frame update and commits again.
    m_Player->runBestPending = true;
    // Two frames leave a little of the 0.05 s and the third uses it up.
    m_Player->runBestDelay = 0.05f;
    profile->runValue = 9;
    Step({});
    Step({});
    EXPECT_TRUE(m_Player->runBestPending);
    Step({});
    EXPECT_FALSE(m_Player->runBestPending);
    // The best was 2 after the last row, so the run of 9 replaces it.
    EXPECT_EQ(profile->bestRunValue, 9);
    EXPECT_EQ(profile->runValue, 0);
}

TEST_F(PlayerShotTest, TheSecondaryEffectFiresOnlyWithEmitters)
{
    // One entry for each slot, and the slot is the weapon button less 2. Button 2 is slot 0,
    // without emitters, and gives the muzzle effect alone; button 3 is slot 1 and gives both.
    m_Hits->secondaryHasEmitters = Array<bool>::New({false, true});
    for (const int32_t button : {2, 3})
    {
        SCOPED_TRACE(button);
        Calls().clear();
        m_Player->selectedWeaponButton = button;
        m_Player->ShowShotEffect(0, 0);
        ASSERT_FALSE(Calls().empty());
        // Only the name and the slot are compared; the point after them is left out.
        EXPECT_EQ(Calls()[0].substr(0, 8), "Muzzle " + std::to_string(button - 2));
        EXPECT_EQ(Calls().size(), button == 3 ? 2u : 1u);
    }
    m_Player->impactEffects = nullptr;
    Calls().clear();
    m_Player->ShowShotEffect(0, 0);
    EXPECT_TRUE(Calls().empty()) << "no hit processing, no effects";
}
} // namespace
} // namespace PlayerTest
