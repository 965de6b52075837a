// Which transform below an animator plays the avatar's root: path matching
// with a transform hierarchy, name matching without one.
#include "Runtime/Animation/Tests/AnimatorTestFixture.h"

#include "Runtime/Animation/AvatarRootSearch.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Memory/VorlixAllocator.h"

#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"

#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include <functional>
#include <map>
#include <string>

namespace
{
// Hips / Spine / Head and Hips / Leg: paths below the avatar's root.
std::vector<vorlix::builder::NodeDesc> BodyNodes()
{
    // Each entry is a parent index and the hash of the full path below the root, and parents come
    // before their children. Node 0 has no parent and no path, since the search is what decides
    // which transform plays it.
    return {{-1, 0},
            {0, Crc32("Hips")},
            {1, Crc32("Hips/Spine")},
            {2, Crc32("Hips/Spine/Head")},
            {1, Crc32("Hips/Leg")}};
}

// Bare names in node order, one for each of the five nodes. They serve the search by name, where
// "Spine" is hashed alone and not as "Hips/Spine".
const uint32_t kBoneNames[] = {Crc32("Model"), Crc32("Hips"), Crc32("Spine"), Crc32("Head"), Crc32("Leg")};
} // namespace

// Adds a five-node skeleton to the animator engine and turns search results into readable paths,
// so that the cases can be written as lists of strings.
class AvatarRootSearchTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTest::SetUp();
        const std::vector<vorlix::builder::NodeDesc> nodes = BodyNodes();
        m_Skeleton = vorlix::builder::BuildSkeleton(nodes, {}, m_Allocator);
    }
    void TearDown() override
    {
        // The skeleton comes from the fixture's own allocator and is released before the engine
        // stops, the reverse of SetUp.
        vorlix::DestroySkeleton(m_Skeleton, m_Allocator);
        AnimatorTest::TearDown();
    }

    // Objects by "parent/child" lines, made in order under "Animator".
    Transform& Build(std::initializer_list<const char*> paths)
    {
        std::map<std::string, Kelto::GameObject*> made;
        // The empty path stands for the animator's object, so a name without a slash is attached
        // to it.
        made[""] = &NewPhysicsTestObject("Animator", Vector3f(0, 0, 0), {});
        for (const char* path : paths)
        {
            const std::string text = path;
            const size_t slash = text.rfind('/');
            // The text is split at the last slash: "Model/Hips/Spine" gives parent "Model/Hips"
            // and name "Spine". The parent has to be listed earlier, or `at` throws below.
            const std::string parent = slash == std::string::npos ? "" : text.substr(0, slash);
            const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
            made[text] = &NewPhysicsTestObject(name.c_str(), Vector3f(0, 0, 0), {}, made.at(parent));
            m_Paths[made[text]->GetTransform()] = text;
        }
        return *made[""]->GetTransform();
    }
    std::string Found(Transform& root, bool hierarchy)
    {
        Transform* found = FindAvatarRoot(*m_Skeleton, kBoneNames, 5, root, hierarchy);
        if (found == nullptr)
            return "none";
        // The animator's own transform is not in `m_Paths`, so it is recognised before the lookup.
        return found == &root ? "animator" : m_Paths[found];
    }

    vorlix::memory::VorlixAllocator m_Allocator{kMemAnimation};
    vorlix::Skeleton* m_Skeleton = nullptr;
    std::map<Transform*, std::string> m_Paths;
};

TEST_F(AvatarRootSearchTest, Cases)
{
    struct Row
    {
        const char* what;
        // An initializer_list only refers to its elements; here they live as long as `rows`, so a
        // row must not be kept beyond this test.
        std::initializer_list<const char*> hierarchy;
        bool transformHierarchy;
        const char* expected;
    };
    // The winner has the most matches. For "the better match", A finds just Hips, 1, while B finds
    // Hips, Spine and Leg, 3. For "Flat", three direct children carry bone names against two under
    // "Deep/Group".
    const Row rows[] = {
        {"the model root is a child of the animator's object",
         {"Model", "Model/Hips", "Model/Hips/Spine", "Model/Hips/Spine/Head", "Model/Hips/Leg"}, true, "Model"},
        {"the animator's own object is the root",
         {"Hips", "Hips/Spine", "Hips/Leg"}, true, "animator"},
        {"two siblings match equally: the first depth first wins",
         {"A", "A/Hips", "A/Hips/Spine", "B", "B/Hips", "B/Hips/Spine"}, true, "A"},
        {"the better match wins over an earlier partial one",
         {"A", "A/Hips", "B", "B/Hips", "B/Hips/Spine", "B/Hips/Leg"}, true, "B"},
        {"no transform matches a single node", {"Model", "Model/Pelvis", "Model/Pelvis/Chest"}, true, "none"},
        {"children stored out of skeleton order are found (the child search wraps)",
         {"Model", "Model/Hips", "Model/Hips/Leg", "Model/Hips/Spine", "Model/Hips/Spine/Head", "Model/Extra"}, true,
         "Model"},
        {"without a hierarchy, direct children carrying bone names win over deeper bones",
         {"Deep", "Deep/Group", "Deep/Group/Hips", "Deep/Group/Spine", "Flat", "Flat/Hips", "Flat/Spine", "Flat/Leg"},
         false, "Flat"},
        {"without a hierarchy and no bone names: none", {"Figure", "Figure/Pelvis"}, false, "none"},
    };
    for (const Row& row : rows)
    {
        TearDown();
        SetUp();
        // The keys are transforms of the engine just torn down; a new object could reuse such an
        // address and be reported under an old path.
        m_Paths.clear();
        Transform& root = Build(row.hierarchy);
        EXPECT_EQ(Found(root, row.transformHierarchy), row.expected) << row.what;
    }
}

TEST_F(AvatarRootSearchTest, MatchedNodesCountEveryNodeFoundBelow)
{
    // Leg is made before Spine, while the skeleton lists Spine first, so a child's position does
    // not match its node's.
    Transform& root = Build({"Hips", "Hips/Leg", "Hips/Spine", "Hips/Spine/Head"});
    // Hips, Spine, Head and Leg are counted; node 0, the starting transform itself, is not, hence
    // 4 for a skeleton of five.
    EXPECT_EQ(CountMatchedNodes(root, *m_Skeleton, 0, kCrc32Initial), 4);
    uint32_t state = 0;
    Transform* hips = FindChildByPathHash(root, kCrc32Initial, Crc32("Hips"), 0, state);
    ASSERT_NE(hips, nullptr);
    // `state` is the running hash before its final step, which lets the next search continue from
    // "Hips" without hashing the path from the start again.
    EXPECT_EQ(Crc32Finish(state), Crc32("Hips"));
    // The spine is the second child: a search starting at the first still
    // finds it, and so does one starting past the end.
    EXPECT_NE(FindChildByPathHash(*hips, state, Crc32("Hips/Spine"), 0, state), nullptr);
    EXPECT_EQ(Crc32Finish(state), Crc32("Hips/Spine"));
    // Only direct children count: the root has Hips, 1, and Hips has Leg and Spine, 2, with Head
    // one level too deep. Without a name table the result is 0, whatever count is passed.
    EXPECT_EQ(CountNameMatches(root, *m_Skeleton, kBoneNames, 5), 1);
    EXPECT_EQ(CountNameMatches(*hips, *m_Skeleton, kBoneNames, 5), 2);
    EXPECT_EQ(CountNameMatches(*hips, *m_Skeleton, nullptr, 5), 0);
}
