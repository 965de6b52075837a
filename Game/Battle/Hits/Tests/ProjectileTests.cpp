// The exploding projectile and its launcher, and the sticky projectile of
// the launcher weapons: their edge cases frame by frame.
#include "Game/Battle/Hits/Tests/HitsTestFixture.h"

#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/ExplosionDamage.h"
#include "Game/Battle/Hits/Projectile.h"
#include "Game/Battle/Hits/StickyProjectile.h"
#include "Game/Data/GameData.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <gtest/gtest.h>

namespace ProjectileTests
{
using namespace HitsFixture;
using Game::ExplosionDamage;
using Game::Projectile;
using Game::ProjectileLauncher;
using Game::StickyProjectile;
using KeltoEngine::Rigidbody;
using Strings = std::vector<std::string>;

// The messages a blast sends to an object, in order.
Strings& Heard()
{
    // The list lives as long as the process, so lines from one test would show up in the next.
    // ProjectileTest clears it in SetUp, and a test that checks two phases clears it in between.
    static Strings s_Heard;
    return s_Heard;
}

// Writes each message it receives into Heard as the object's name and a word, so one list shows
// who was told what. The handlers are reached by name, so their names have to match the messages
// the blast sends.
class BlastListener : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(BlastListener, KeltoEngine::ScriptBehaviour)

    KELTO_METHOD(public, void, OnBlastHit, ());
    KELTO_METHOD(public, void, OnBlastReached, (Ref<System::String> tag));
    KELTO_METHOD(public, void, OnSpecialBlastHit, ());
    KELTO_METHOD(public, void, OnProjectileExploded, ());
};

void BlastListener::OnBlastHit() { Heard().push_back(get_gameObject()->get_name()->ToUtf8() + " hit"); }
void BlastListener::OnBlastReached(Ref<System::String> tag)
{
    // The argument is logged as well, so the test can check which tag the blast passes along:
    // "Loose reached Player" means Loose was told the tag Player.
    Heard().push_back(get_gameObject()->get_name()->ToUtf8() + " reached " + tag->ToUtf8());
}
void BlastListener::OnSpecialBlastHit() { Heard().push_back(get_gameObject()->get_name()->ToUtf8() + " special"); }
void BlastListener::OnProjectileExploded()
{
    Heard().push_back(get_gameObject()->get_name()->ToUtf8() + " exploded");
}

// Tests the exploding projectile with listeners on both sides: one on the shell itself, which
// hears that it exploded, and one on each box built by NewKinematic.
class ProjectileTest : public HitsTest
{
protected:
    void SetUp() override
    {
        HitsTest::SetUp();
        Heard().clear();
    }
    Ref<Projectile> NewProjectile(Vector3 position)
    {
        // The MeshRenderer is there so that a test can see the projectile being hidden on contact.
        Ref<GameObject> object = NewObject("Shell", position, {"MeshRenderer"});
        object->AddComponent<BlastListener>();
        Ref<Projectile> projectile = object->AddComponent<Projectile>();
        projectile->blastRadius = 3;
        // Bit n stands for layer n. 1 << 2 is 4, and its complement sets every bit but that one,
        // so the blast reaches all layers except layer 2.
        projectile->blastLayers = KeltoEngine::LayerMask(~(1 << 2));
        return projectile;
    }
    // A kinematic box in the blast with a listener.
    Ref<Rigidbody> NewKinematic(const char* name, Vector3 position)
    {
        Ref<GameObject> box = NewBox(name, position, Vector3(0.5f, 0.5f, 0.5f));
        box->AddComponent<BlastListener>();
        Ref<Rigidbody> body = box->AddComponent<Rigidbody>();
        // Kinematic is the state a blast has to undo, so this flag alone tells later whether the
        // body was released.
        body->set_isKinematic(true);
        return body;
    }
};

TEST_F(ProjectileTest, TheFirstContactHidesItTellsTheBlastAndReleasesTheBodiesOnce)
{
    // The four boxes stand 1 unit from the projectile and the holder 1.5, all well inside the
    // blast radius of 3. Whatever stays kinematic does so because of its tag or layer, not its
    // distance.
    Ref<Projectile> projectile = NewProjectile(Vector3(0, 0, 0));
    Ref<Rigidbody> loose = NewKinematic("Loose", Vector3(1, 0, 0));
    Ref<Rigidbody> anchored = NewKinematic("Anchored", Vector3(-1, 0, 0));
    SetTag(anchored->get_gameObject(), "Anchored");
    Ref<Rigidbody> layered = NewKinematic("Layer 13", Vector3(0, 0, 1));
    layered->get_gameObject()->set_layer(13);
    Ref<Rigidbody> special = NewKinematic("Special", Vector3(0, 0, -1));
    SetTag(special->get_gameObject(), "Special");
    // A body-less part whose parent has the body.
    Ref<GameObject> holder = NewObject("Holder", Vector3(0, 1.5f, 0), {"Rigidbody"});
    Ref<Rigidbody> holderBody = holder->GetComponent<Rigidbody>();
    holderBody->set_isKinematic(true);
    Ref<GameObject> part = NewBox("Part", Vector3(0, 1.5f, 0), Vector3(0.5f, 0.5f, 0.5f));
    // Holder and Part have no BlastListener, so neither adds a line to the list checked below;
    // only the holder's kinematic flag shows that the blast found it.
    part->get_transform()->set_parent(holder->get_transform());

    projectile->broadcastHit = true;
    projectile->HandleContact();
    EXPECT_FALSE(projectile->GetComponent<KeltoEngine::Renderer>()->get_enabled());
    EXPECT_TRUE(projectile->hasHit);
    EXPECT_FALSE(loose->get_isKinematic());
    EXPECT_TRUE(anchored->get_isKinematic()) << "the exempt tag";
    EXPECT_TRUE(layered->get_isKinematic()) << "layer 13";
    EXPECT_FALSE(special->get_isKinematic());
    EXPECT_FALSE(holderBody->get_isKinematic()) << "the parent's body stands in";
    // Sorted, so that the check does not depend on the order in which the blast finds the objects.
    // Anchored and Layer 13 are in the list too: their exemption covers the release of the body,
    // not the messages.
    Strings heard = Heard();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (Strings{"Anchored hit", "Anchored reached Player", "Layer 13 hit", "Layer 13 reached Player",
                              "Loose hit", "Loose reached Player", "Shell exploded", "Special hit",
                              "Special reached Player", "Special special"}));
    // A second contact does nothing.
    Heard().clear();
    // Both ways in are tried, since hasHit has to stop a repeat through either of them.
    projectile->HandleContact();
    projectile->Impact();
    EXPECT_TRUE(Heard().empty());
    // Pushed away from the impact once the physics steps.
    Frame(kFrame, {});
    // The push points away from the origin: Loose at x 1 gains speed along +x, Holder at y 1.5
    // along +y. Anchored is still kinematic and keeps a speed of zero.
    EXPECT_GT(loose->get_velocity().x, 0.1f);
    EXPECT_GT(holderBody->get_velocity().y, 0.1f);
    EXPECT_EQ(Show(anchored->get_velocity()), "(0.00, 0.00, 0.00)");
    EXPECT_TRUE(projectile) << "the projectile stays, hidden";
}

TEST_F(ProjectileTest, ImpactsFromTwentyFiveUseTheHardClipsAndItDiesBelowMinusTen)
{
    Ref<Projectile> projectile = NewProjectile(Vector3(0, 0, 0));
    // The arrays hold no clips. Only which of the two comes back is compared, so the entries can
    // stay null.
    projectile->softImpactClips = Array<KeltoEngine::AudioClip>::New(1);
    projectile->hardImpactClips = Array<KeltoEngine::AudioClip>::New(2);
    // The limit belongs to the hard side: 24.99 still gives the soft clips, 25.0 the hard ones.
    EXPECT_TRUE(projectile->ImpactClipsFor(24.99f) == projectile->softImpactClips);
    EXPECT_TRUE(projectile->ImpactClipsFor(25.0f) == projectile->hardImpactClips);

    // Never hit, but below the kill height.
    projectile->get_transform()->set_position(Vector3(0, -10.5f, 0));
    // The projectile runs its update in this frame and sees its height of -10.5. It is checked
    // after one more frame, when the removal has been carried out and the reference tests false.
    Frame(kFrame, {projectile->get_gameObject()});
    Frame(kFrame, {});
    EXPECT_FALSE(projectile);
}

TEST_F(ProjectileTest, AnArmedLauncherThrowsOnTheButtonOrOnceMoreThanASecondHasPassed)
{
    Ref<KeltoEngine::Camera> camera = NewMainCamera(Vector3(0, 0, -10), Vector3(0, 0, 0));
    Ref<GameObject> prefab = NewObject("Dart", Vector3(0, -100, 0), {"SphereCollider", "Rigidbody"});
    // The prefab is inactive and far below the scene, so it takes no part in the test itself; only
    // its clones are counted.
    prefab->SetActive(false);
    MakePrefab(prefab);
    Ref<GameObject> launcherObject = NewObject("Launcher", Vector3(0, 0, -9), {});
    Ref<ProjectileLauncher> launcher = launcherObject->AddComponent<ProjectileLauncher>();
    launcher->projectilePrefab = prefab->GetComponent<Rigidbody>();
    launcher->muzzle = launcherObject->get_transform();
    launcher->aimCamera = camera;
    // The armed flag is static and shared by all launchers, so the test sets it before relying on
    // it and clears it again at its end.
    ProjectileLauncher::Statics().armed = false;
    Frame(0.25f, {launcherObject});
    // Together with the frame above this makes 9 x 0.25 = 2.25 s, more than twice the wait for a
    // timed throw, so a count of zero can only come from the launcher not being armed.
    for (int i = 0; i < 8; ++i)
        Frame(0.25f, {launcherObject});
    EXPECT_EQ(CountClones(prefab), 0) << "not armed";

    ProjectileLauncher::Arm();
    // Starts the wait from zero, so the time that passed while unarmed does not count towards the
    // first throw.
    launcher->shotTimer = 0;
    std::string trace;
    for (int i = 0; i < 6; ++i)
    {
        // A step of 0.25 is exact in binary, so the fourth frame lands on exactly 1.0 and the
        // limit can be tested. The fifth reaches 1.25 and throws; the sixth adds no clone, which
        // shows that the timer started over.
        Frame(0.25f, {launcherObject});
        trace += std::to_string(CountClones(prefab));
    }
    EXPECT_EQ(trace, "000011") << "1.0 s exactly does not throw, 1.25 s does";
    // The timed throw was a quarter of a second ago, so the timer is not due and the second clone
    // must come from the button. The key is released right after the frame so that it does not
    // stay held.
    Key("left ctrl", true);
    Frame(kFrame, {launcherObject});
    Key("left ctrl", false);
    EXPECT_EQ(CountClones(prefab), 2) << "the fire button throws at once";
    ProjectileLauncher::Statics().armed = false;
}

// ---- sticky projectile ----

bool UsesGravity(const Ref<Rigidbody>& body)
{
    // Reads the flag from the native body behind the script object. The leading :: picks the
    // runtime's Rigidbody over the scripting class of the same name imported above. The body must
    // still exist, as the pointer is used directly.
    return static_cast<::Rigidbody*>(GetCachedPtrFromScriptingObject(body.Get()))->GetUseGravity();
}

// Tests the sticky projectile against fixed game data. The damage limit and one weapon table entry
// are static and outlast the test, so SetUp keeps the old values and TearDown puts them back.
class StickyTest : public HitsTest
{
protected:
    void SetUp() override
    {
        HitsTest::SetUp();
        Game::GameData::StaticFields& data = Game::GameData::Statics();
        m_Limit = data.damageCodeLimit;
        m_Table = data.weaponStats[2][0][5];
        data.damageCodeLimit = 20;
        data.weaponStats[2][0][5] = 77;
        // One prefab serves the whole test: NewSticky gives it to each projectile, and
        // LastExplosion then finds the clones made from it.
        replacement = NewExplosionPrefab();
    }
    void TearDown() override
    {
        Game::GameData::StaticFields& data = Game::GameData::Statics();
        data.damageCodeLimit = m_Limit;
        data.weaponStats[2][0][5] = m_Table;
        HitsTest::TearDown();
    }
    Ref<StickyProjectile> NewSticky(Vector3 position)
    {
        Ref<GameObject> object = NewObject("Sticky", position, {"SphereCollider", "Rigidbody"});
        Ref<StickyProjectile> sticky = object->AddComponent<StickyProjectile>();
        sticky->replacementPrefab = replacement;
        return sticky;
    }
    // The newest replacement clone's explosion (before its start).
    Ref<ExplosionDamage> LastExplosion()
    {
        Ref<Game::DebrisCapList> list = Game::DebrisCapList::Statics().instance;
        // A missing or empty list gives null, which the tests also use as proof that no
        // replacement was made.
        if (!list || list->items->get_Count() == 0)
            return nullptr;
        return list->items->get_Item(list->items->get_Count() - 1)->GetComponent<ExplosionDamage>();
    }
    // A frame whose fixed step reaches object too (a tween on a rigid
    // body steps there).
    void BodyFrame(const Ref<GameObject>& object)
    {
        // After a contact the tween may be gone and nothing may be left to handle the message;
        // DontRequireReceiver lets the send pass quietly then.
        object->SendMessage("FixedUpdate"_s, KeltoEngine::SendMessageOptions::DontRequireReceiver);
        Frame(kFrame, {object});
    }
    Ref<GameObject> replacement;

private:
    int32_t m_Limit = 0;
    float m_Table = 0;
};

TEST_F(StickyTest, AHitElsewhereKeepsTheDamageOutsideTheThresholdBandAndTakesTheTableInside)
{
    struct Case
    {
        float damage;
        float handed;
    };
    // With the limit at 20 and the table entry at 77 from SetUp, 20 and 100 are handed on
    // unchanged, so both ends lie outside the band, while 50 lies inside and is replaced by 77.
    for (const Case c : {Case{20, 20}, Case{50, 77}, Case{100, 100}})
    {
        Ref<StickyProjectile> sticky = NewSticky(Vector3(0, 5, 0));
        sticky->SetDamage(c.damage);
        sticky->SetExplosionMode(2);
        sticky->Explode(false, false, Vector3(0, 0, 0), KeltoEngine::Quaternion::get_identity());
        Ref<ExplosionDamage> explosion = LastExplosion();
        ASSERT_TRUE(explosion);
        EXPECT_EQ(explosion->damage, c.handed) << c.damage;
        EXPECT_EQ(explosion->mode, 2);
        EXPECT_TRUE(explosion->applyEffects);
        EXPECT_FALSE(explosion->minFromFraction);
        // The point passed to Explode was the origin, yet the blast stands at the projectile's own
        // place: with both flags false the passed point is not used.
        EXPECT_EQ(Show(explosion->get_transform()->get_position()), "(0.00, 5.00, 0.00)");
    }
}

TEST_F(StickyTest, ADirectHitOnThePlayerChargesTheControllerAndTurnsTheBlastsEffectsOff)
{
    NewPlayerWithBattle();
    // Zero is the special case: the controller is still charged, with 0.00, but neither damage nor
    // mode is handed on, so the explosion keeps its own 100 and mode 0 although mode 1 was set.
    for (const float damage : {30.0f, 0.0f})
    {
        BattleCalls().clear();
        Ref<StickyProjectile> sticky = NewSticky(Vector3(0, 1, 0));
        sticky->SetDamage(damage);
        sticky->SetExplosionMode(1);
        sticky->SetTimeoutHitsPlayer(true);
        Frame(kFrame, {sticky->get_gameObject()});
        // At most 15 x 0.25 = 3.75 s, enough to pass the timeout of 3 s. The check on sticky ends
        // the loop early and keeps get_gameObject from being called on a destroyed projectile.
        for (int i = 0; i < 15 && sticky; ++i)
            Frame(0.25f, {sticky->get_gameObject()});
        EXPECT_FALSE(sticky) << "gone at its 3 s timeout";
        Ref<ExplosionDamage> explosion = LastExplosion();
        ASSERT_TRUE(explosion);
        EXPECT_FALSE(explosion->applyEffects);
        EXPECT_EQ(BattleCalls(), Strings{"damage " + std::string(damage == 0 ? "0.00" : "30.00")});
        if (damage == 0)
        {
            EXPECT_EQ(explosion->damage, 100) << "its own damage";
            EXPECT_EQ(explosion->mode, 0) << "and its own mode";
        }
        else
        {
            EXPECT_EQ(explosion->damage, 30);
            EXPECT_EQ(explosion->mode, 1);
        }
    }
}

TEST_F(StickyTest, ATimeoutWithExplodeOnContactOnlyRemovesItsHolder)
{
    Ref<GameObject> holder = NewObject("Holder", Vector3(0, 1, 0), {});
    Ref<StickyProjectile> sticky = NewSticky(Vector3(0, 1, 0));
    sticky->get_transform()->set_parent(holder->get_transform());
    sticky->SetExplodeOnContact(true);
    sticky->SetDamage(40);
    // 14 x 0.25 = 3.5 s passes the timeout. Checking holder is enough to protect the call on
    // sticky, since the child goes with its parent.
    for (int i = 0; i < 14 && holder; ++i)
        Frame(0.25f, {sticky->get_gameObject()});
    EXPECT_FALSE(holder);
    EXPECT_FALSE(LastExplosion()) << "no replacement, no damage";
}

// A contact explodes it 0.5 units along z from the contact point, the
// replacement in its prefab's rotation with the effects on and the rim from
// the fraction; a tween-driven one falls under gravity once it touched.
TEST_F(StickyTest, AContactExplodesItJustPastThePointOrDropsATweenedOne)
{
    // Centred at y -0.5 and 1 high, the floor has its top at y 0, the height expected of the
    // contact point below.
    NewBox("Floor", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
    Ref<StickyProjectile> sticky = NewSticky(Vector3(0, 0.6f, 0));
    sticky->SetExplodeOnContact(true);
    sticky->SetDamage(100);
    for (int i = 0; i < 50 && sticky; ++i)
        Frame(kFrame, {sticky->get_gameObject()});
    EXPECT_FALSE(sticky);
    Ref<ExplosionDamage> explosion = LastExplosion();
    ASSERT_TRUE(explosion);
    const Vector3 at = explosion->get_transform()->get_position();
    EXPECT_NEAR(at.x, 0, 0.05f);
    EXPECT_NEAR(at.y, 0, 0.05f) << "the floor's top";
    EXPECT_NEAR(at.z, 0.5f, 0.05f);
    EXPECT_TRUE(explosion->applyEffects);
    EXPECT_TRUE(explosion->minFromFraction);
    EXPECT_EQ(Show(explosion->get_transform()->get_eulerAngles()), "(0.00, 0.00, 0.00)");

    // Tween-driven: no gravity from its start; the contact gives it back and
    // removes the tween, and it explodes at its timeout.
    NewBox("Wall", Vector3(4.5f, 3, 0), Vector3(1, 6, 10));
    // Level with the middle of the wall, whose near face is at x 4: its centre is at 4.5 and it is
    // 1 wide.
    Ref<StickyProjectile> tweened = NewSticky(Vector3(2, 3, 0));
    tweened->SetTweenDriven(true);
    // Moving by 3 from x 2 would end at x 5, beyond the wall's face, so the projectile has to
    // touch the wall on its way.
    Game::Tweener::MoveBy(tweened->get_gameObject(),
                          Game::Tweener::Hash("x"_s, 3.0f, "duration"_s, 1.0f, "easing"_s, Game::EaseKind::Linear));
    Ref<Rigidbody> body = tweened->GetComponent<Rigidbody>();
    for (int i = 0; i < 10; ++i)
        BodyFrame(tweened->get_gameObject());
    EXPECT_FALSE(UsesGravity(body)) << "no gravity while tweened";
    // Carried towards the wall (as its tween would).
    body->set_velocity(Vector3(4, 0, 0));
    // Stops at the first frame with gravity back, so the test does not depend on the exact frame
    // of the contact; 60 frames is only the upper bound.
    for (int i = 0; i < 60 && !UsesGravity(body); ++i)
        BodyFrame(tweened->get_gameObject());
    EXPECT_TRUE(UsesGravity(body)) << "the contact gave gravity back";
    // The tween would have gone on to x 5, so staying below 4.1 also shows that it no longer moves
    // the body.
    EXPECT_LT(tweened->get_transform()->get_position().x, 4.1f) << "stopped at the wall";
    EXPECT_TRUE(tweened) << "it waits for its timeout";
}

TEST_F(StickyTest, BeingShotExplodesItWhereItIsAlsoWhileTweening)
{
    Ref<StickyProjectile> sticky = NewSticky(Vector3(2, 3, 4));
    sticky->SetTweenDriven(true);
    Game::Tweener::MoveBy(sticky->get_gameObject(),
                          Game::Tweener::Hash("x"_s, 5.0f, "duration"_s, 2.0f, "easing"_s, Game::EaseKind::Linear));
    sticky->GetComponent<Rigidbody>()->set_velocity(Vector3(3, 0, 0));
    for (int i = 0; i < 10; ++i)
        BodyFrame(sticky->get_gameObject());
    // Taken before the hit, because the replacement has to appear at exactly this place.
    const Vector3 there = sticky->get_transform()->get_position();
    EXPECT_GT(there.x, 2.1f) << "moving";
    // No frame runs between the hit and the lookup, so the replacement must be made within this
    // call. The projectile itself is only checked after the next frame.
    sticky->OnHit();
    Ref<ExplosionDamage> explosion = LastExplosion();
    ASSERT_TRUE(explosion);
    EXPECT_EQ(Show(explosion->get_transform()->get_position()), Show(there));
    Frame(kFrame, {});
    EXPECT_FALSE(sticky);
}
} // namespace ProjectileTests

KELTO_REGISTER_CLASS(ProjectileTests::BlastListener, "Assembly-CSharp", "Game.Tests", "BlastListener") {}
