// The main controller's enemy drops: the kind drawn by the mode's weights
// from what the player can use, where the drop appears and which of its
// objects takes the pickup (and the push).
#include "Game/Battle/Tests/BattleRewardsFixture.h"

#include "Game/Data/GameData.h"
#include "Game/Effects/ExpiringPickup.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Runtime/Scripting/Bindings/RandomBindings.h"

#include <map>

namespace BattleRewards
{
namespace
{
using Game::ExpiringPickup;
using Game::GameData;

// Installs its weight rows in slot 0 of the static drop table. That table outlives a single test,
// so the original row is kept here and put back in TearDown; otherwise later tests would draw from
// whichever row was set last.
class DropTest : public BattleRewardsTest
{
protected:
    void SetUp() override
    {
        BattleRewardsTest::SetUp();
        m_SavedRow = Handle<Array<int32_t>>(GameData::Statics().dropWeights[0]);
        // A fixed seed makes the 200 draws of each case repeat exactly, so the share ranges cannot
        // fail by chance from run to run.
        SeedScriptingRandom(7);
    }
    void TearDown() override
    {
        GameData::Statics().dropWeights[0] = m_SavedRow.Get();
        BattleRewardsTest::TearDown();
    }
    // Position in the row is the drop kind: {0, 0, 0, 4, ...} leaves kind 3 as the only one with a
    // weight, which tests use to force a draw. The array is replaced, not written into, so the
    // saved row keeps its numbers.
    static void SetWeights(std::initializer_list<int32_t> row)
    {
        GameData::Statics().dropWeights[0] = Array<int32_t>::New(row);
    }
    // A drop prefab for kind: a rendered root, or a bare root whose child
    // carries a body (or only a collider).
    enum class Build { RenderedRoot, ChildBody, ChildCollider, Bare };
    // Builds the prefab under the name the game data gives the kind and registers it at the drop
    // folder plus that name. Bare gets neither a renderer nor a child.
    Ref<GameObject> NewDropPrefab(int32_t kind, Build build)
    {
        const std::string name = GameData::Statics().dropPrefabNames[kind]->ToUtf8();
        Ref<GameObject> root = build == Build::RenderedRoot ? NewObject(name.c_str(), Vector3(0, 0, 0), {"MeshFilter", "MeshRenderer"})
                                                           : NewObject(name.c_str(), Vector3(0, 0, 0), {});
        if (build == Build::ChildBody || build == Build::ChildCollider)
        {
            // The extra level puts Body two steps below the root, so a search of the direct
            // children alone would not find it.
            Ref<GameObject> empty = NewObject("Empty", Vector3(0, 0, 0), {});
            empty->get_transform()->set_parent(root->get_transform());
            Ref<GameObject> child = build == Build::ChildBody ? NewObject("Body", Vector3(0, 0, 0), {"SphereCollider", "Rigidbody"})
                                                              : NewObject("Body", Vector3(0, 0, 0), {"SphereCollider"});
            child->get_transform()->set_parent(empty->get_transform());
        }
        MakePrefab(root);
        for (Ref<KeltoEngine::Component> part : *root->FindComponentsInChildren(TypeObjectOf<KeltoEngine::Transform>()))
            MakePrefab(part->get_gameObject());
        SetResource(GameData::kDropPrefabFolder + name, root);
        return root;
    }
    // The drops in the scene by kind (named "Drop <prefab name>").
    static std::map<int32_t, int32_t> DropsByKind(bool destroy)
    {
        // A kind with no drop gets no entry, so empty() means no drops at all. Only spawned copies
        // match: the prefab is plain Drop3, its copy Drop Drop3.
        std::map<int32_t, int32_t> counts;
        const GameData::StaticFields& data = GameData::Statics();
        for (Ref<KeltoEngine::Object> object : *KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<GameObject>()))
        {
            Ref<GameObject> drop = Cast<GameObject>(object);
            for (int32_t kind = 0; kind < data.dropPrefabNames->Length(); ++kind)
                if (drop->get_name()->ToUtf8() == "Drop " + data.dropPrefabNames[kind]->ToUtf8())
                {
                    ++counts[kind];
                    // Removal has to be immediate, as no frame runs between the cases and
                    // leftovers would be counted in the next one.
                    if (destroy)
                        KeltoEngine::Object::DestroyImmediate(drop);
                    break;
                }
        }
        return counts;
    }
    // With these two slots refilled, kinds 1 and 2 are expected to stay out of the draw even at
    // weight 10.
    void FillWeapons()
    {
        m_Stats->RefillSlot(0);
        m_Stats->RefillSlot(2);
    }

    Handle<Array<int32_t>> m_SavedRow;
};

TEST_F(DropTest, TheItemKindIsDrawnByWeightFromWhatThePlayerCanUse)
{
    for (int32_t kind = 0; kind < 5; ++kind)
        NewDropPrefab(kind, Build::RenderedRoot);
    // The ranges surround weight over usable total, times 200. At health 60 the usable weights 10,
    // 5 and 5 give 100, 50 and 50; with kind 3 at zero, 10 and 5 give about 133 and 67. The
    // weights of kinds 5 to 8 take no part in these shares.
    const struct
    {
        const char* name;
        float health;
        std::initializer_list<int32_t> row;
        // Share of each kind in 200 drops, as a range.
        int32_t low[5], high[5];
    } kCases[] = {
        {"full player", 100, {10, 10, 10, 5, 5, 1, 1, 1, 1}, {0, 0, 0, 70, 70}, {0, 0, 0, 130, 130}},
        {"only the life need", 60, {10, 10, 10, 5, 5, 1, 1, 1, 1}, {70, 0, 0, 30, 30}, {130, 0, 0, 70, 70}},
        {"a zero weight removes its kind", 60, {10, 10, 10, 0, 5, 1, 1, 1, 1}, {100, 0, 0, 0, 40}, {160, 0, 0, 0, 100}},
        {"nothing usable weighs anything", 100, {10, 10, 10, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    Ref<GameObject> enemy = NewEnemy("Enemy", Vector3(0, 0, 0), CodeOfClass(4), 0, 0);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SetWeights(c.row);
        FillWeapons();
        m_Stats->health = c.health;
        // Nothing may be raised by a call, not even in the last case, where the usable weights add
        // up to zero and there is nothing to draw.
        for (int32_t i = 0; i < 200; ++i)
            ASSERT_EQ(Raised([&] { m_Battle->SpawnDrop(enemy); }), "");
        std::map<int32_t, int32_t> counts = DropsByKind(true);
        for (int32_t kind = 0; kind < 5; ++kind)
        {
            EXPECT_GE(counts[kind], c.low[kind]) << "kind " << kind;
            EXPECT_LE(counts[kind], c.high[kind]) << "kind " << kind;
        }
    }
}

TEST_F(DropTest, MoneyDropsCarryTheKillsMoneyAndNeedAWeight)
{
    NewDropPrefab(7, Build::RenderedRoot);
    // This child has a collider but no body, which is enough for kind 8; kind 3 built the same way
    // gets no pickup in the last test.
    NewDropPrefab(8, Build::ChildCollider);
    Ref<GameObject> enemy = NewEnemy("Enemy", Vector3(0, 0, 0), CodeOfClass(0), 0, 0);

    // Kinds 0 to 6 carry weight, yet nothing may appear: their weights do not count for this call.
    SetWeights({1, 1, 1, 1, 1, 1, 1, 0, 0});
    m_Battle->SpawnDropKind(enemy, 15);
    EXPECT_TRUE(DropsByKind(false).empty());

    SetWeights({0, 0, 0, 0, 0, 0, 0, 0, 3});
    m_Battle->SpawnDropKind(enemy, 15);
    Ref<GameObject> drop = GameObject::Find("Drop Drop8"_s);
    ASSERT_TRUE(drop);
    EXPECT_FALSE(drop->GetComponent<ExpiringPickup>());
    Ref<ExpiringPickup> pickup = drop->FindComponentInChildren<ExpiringPickup>();
    ASSERT_TRUE(pickup) << "on the child with the collider";
    EXPECT_EQ(pickup->get_gameObject()->get_name()->ToUtf8(), "Body");
    // value holds the drop kind, while GetKind returns the number passed to SpawnDropKind, here
    // 15.
    EXPECT_EQ(pickup->value, 8);
    EXPECT_EQ(pickup->GetKind(), 15);

    SetWeights({0, 0, 0, 0, 0, 0, 0, 2, 0});
    m_Battle->SpawnDropKind(enemy, 4);
    Ref<GameObject> rooted = GameObject::Find("Drop Drop7"_s);
    ASSERT_TRUE(rooted);
    ASSERT_TRUE(rooted->GetComponent<ExpiringPickup>());
    EXPECT_EQ(rooted->GetComponent<ExpiringPickup>()->GetKind(), 4);
}

TEST_F(DropTest, TheDropAppearsOneUnitAboveTheEnemyAndAChildBodyGetsThePush)
{
    SetWeights({0, 0, 0, 4, 0, 0, 0, 0, 0});
    NewDropPrefab(3, Build::ChildBody);
    Ref<GameObject> enemy = NewEnemy("Enemy", Vector3(1, 2, 3), CodeOfClass(4), 0, 0);
    m_Battle->SpawnDrop(enemy);
    Ref<GameObject> drop = GameObject::Find("Drop Drop3"_s);
    ASSERT_TRUE(drop);
    EXPECT_EQ(Show(drop->get_transform()->get_position()), "(1.00, 3.00, 3.00)");
    EXPECT_EQ(Show(enemy->get_transform()->get_position()), "(1.00, 2.00, 3.00)");
    EXPECT_FALSE(drop->get_transform()->get_parent());
    Ref<ExpiringPickup> pickup = drop->FindComponentInChildren<ExpiringPickup>();
    ASSERT_TRUE(pickup);
    EXPECT_EQ(pickup->get_gameObject()->get_name()->ToUtf8(), "Body");
    EXPECT_EQ(pickup->value, 3);

    // The push shows up in the velocity only after a physics step, so one frame has to run first.
    Frame(kFrame, {});
    const Vector3 velocity = pickup->GetComponent<KeltoEngine::Rigidbody>()->get_velocity();
    // 150 up and 50 forward for one 0.02 s step, less the step's gravity.
    EXPECT_NEAR(velocity.z, 1.0f, 0.05f);
    // 3.0 less 0.196 is about 2.80. The tolerance is smaller than gravity's share, so the check
    // also fails if gravity is not applied.
    EXPECT_NEAR(velocity.y, 3.0f - 9.81f * kFrame, 0.05f);

    // A rendered root takes the pickup itself and no push.
    NewDropPrefab(4, Build::RenderedRoot);
    SetWeights({0, 0, 0, 0, 4, 0, 0, 0, 0});
    m_Battle->SpawnDrop(enemy);
    Ref<GameObject> rendered = GameObject::Find("Drop Drop4"_s);
    ASSERT_TRUE(rendered);
    ASSERT_TRUE(rendered->GetComponent<ExpiringPickup>());
    EXPECT_EQ(rendered->GetComponent<ExpiringPickup>()->value, 4);
}

TEST_F(DropTest, ADropBreakingTheContentRulesLeavesTheRestOfTheKillAlone)
{
    SetDebugBuild(true);
    SetWeights({0, 0, 0, 4, 0, 0, 0, 0, 0});
    NewDropPrefab(3, Build::ChildCollider);
    Ref<GameObject> enemy = NewEnemy("Enemy", Vector3(0, 0, 0), CodeOfClass(4), 20, 6);
    m_Battle->enemiesAlive = 2;
    m_Battle->OnEnemyKilled(enemy, true, true, false, false, false);
    Ref<GameObject> drop = GameObject::Find("Drop Drop3"_s);
    ASSERT_TRUE(drop) << "left in the scene";
    EXPECT_FALSE(drop->FindComponentInChildren<ExpiringPickup>()) << "no body to hold the pickup";
    EXPECT_TRUE(Log().Contains("Drop prefab without a holder for its pickup: Drop Drop3"));

    // No prefab at all for the kind drawn.
    SetWeights({0, 0, 0, 0, 4, 0, 0, 0, 0});
    Ref<GameObject> second = NewEnemy("Second", Vector3(0, 0, 0), CodeOfClass(4), 20, 6);
    m_Battle->OnEnemyKilled(second, true, true, false, false, false);
    EXPECT_TRUE(Log().Contains("Drop prefab missing: Drop4"));
    // Each kill is worth 20 and 6, so two full rewards make 40 and 12; a failed drop must not cut
    // the kill's other steps short.
    EXPECT_EQ(m_Stats->earnedValueA, 40);
    EXPECT_EQ(m_Stats->currencyEarned, 12);
    EXPECT_EQ(m_Battle->enemiesAlive, 0);
    EXPECT_EQ(CallsOf("count down").size(), 2u);
    EXPECT_FALSE(Log().Contains("Exception"));
}
} // namespace
} // namespace BattleRewards
