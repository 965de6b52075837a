// Random object graphs against a brute-force reachability oracle: the oracle
// applies the root rules to what the test built (not to what the objects
// report) and marks to a fixpoint by repeated full passes.
#include "Runtime/Player/UnloadUnusedAssets.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"

#include "Runtime/Serialization/AssetBundle.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace
{
// The kind decides which class is created, whether the object is a root and whether its references
// are followed.
enum class Kind
{
    Asset,         // GraphAsset: followed through its transfer
    Component,     // GraphComponent, not attached
    Texture,       // TestTexture: a leaf, holds one reference
    Bundle,        // AssetBundle: a leaf, holds its preload table
    SceneObject,   // a GraphComponent on a scene game object
};

// The test's own record of an object. refs holds indexes into the node vector, not instance IDs,
// and lists just the references that lead to another node. After unloading, object may dangle, so
// the checks go by id.
struct Node
{
    Kind kind;
    bool persistent = false;
    bool dontSave = false; // hide flag 4
    int32_t id = 0;
    std::vector<size_t> refs;
    Object* object = nullptr;
};

// A leaf can be marked, but what it refers to gains nothing from that. The oracle stops at these
// kinds although their refs are filled in.
bool IsLeaf(Kind kind) { return kind == Kind::Texture || kind == Kind::Bundle; }

class UnloadRandomGraph : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        LoadScriptingManager();
    }

    // Creates the objects (persistent ones under IDs from [low, high)) and
    // their references; dangling and null references are mixed in.
    std::vector<Node> Build(std::mt19937& random, size_t count, int32_t low, int32_t high)
    {
        std::vector<Node> nodes(count);
        std::set<int32_t> usedIDs;
        for (Node& node : nodes)
        {
            // Out of 100 rolls, 55 give assets, 15 components, 15 textures, 7 bundles and 8 scene
            // objects.
            const uint32_t roll = random() % 100;
            node.kind = roll < 55 ? Kind::Asset
                        : roll < 70 ? Kind::Component
                        : roll < 85 ? Kind::Texture
                        : roll < 92 ? Kind::Bundle
                                    : Kind::SceneObject;
            if (node.kind == Kind::SceneObject)
            {
                Kelto::GameObject& gameObject = MakeGameObject("Scene");
                GraphComponent& component = AddComponent<GraphComponent>(gameObject);
                node.object = &component;
                node.id = component.GetInstanceID();
                // Scene objects keep the defaults: not persistent and no hide flag. Their game
                // object is no node, so it is checked through the live object count alone.
                continue;
            }
            node.persistent = random() % 2 == 0;
            node.dontSave = random() % 10 == 0;
            const int32_t classID = node.kind == Kind::Asset       ? GraphAsset::kClassID
                                    : node.kind == Kind::Component ? GraphComponent::kClassID
                                    : node.kind == Kind::Texture   ? TestTexture::kClassID
                                                                   : ClassID::AssetBundle;
            // Objects that are not persistent pass 0 here, and the ID they end up with is read
            // back from the object below.
            int32_t id = 0;
            if (node.persistent)
            {
                do
                    id = low + 2 * static_cast<int32_t>(random() % static_cast<uint32_t>((high - low) / 2));
                while (!usedIDs.insert(id).second);
            }
            node.object = Object::Produce(classID, id, kMemBaseObject, kRegisterNow);
            node.object->ResetToDefaults();
            node.object->SetIsPersistent(node.persistent);
            node.object->SetHideFlags(node.dontSave ? 4 : 0);
            node.id = node.object->GetInstanceID();
        }
        // References need a second pass because a node may point to one created after it. Cycles,
        // self references and duplicates can all arise.
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            Node& node = nodes[i];
            // A texture has a single reference slot, so it gets none or one; the other kinds get
            // up to three.
            const size_t refCount = node.kind == Kind::Texture ? random() % 2 : random() % 4;
            std::vector<PPtr<Object>> refs;
            for (size_t r = 0; r < refCount; ++r)
            {
                const uint32_t roll = random() % 20;
                if (roll == 0)
                    refs.push_back(PPtr<Object>(0));
                else if (roll == 1)
                    refs.push_back(PPtr<Object>(random() % 2 ? -999998 : 999998)); // nothing has these
                else
                {
                    const size_t target = random() % nodes.size();
                    node.refs.push_back(target);
                    refs.push_back(PPtr<Object>(nodes[target].id));
                }
            }
            switch (node.kind)
            {
            case Kind::Asset:
                static_cast<GraphAsset*>(node.object)->m_Refs = refs;
                break;
            case Kind::Component:
            case Kind::SceneObject:
                static_cast<GraphComponent*>(node.object)->m_Refs = refs;
                break;
            case Kind::Texture:
                if (!refs.empty())
                    static_cast<TestTexture*>(node.object)->m_Reference = refs[0];
                break;
            case Kind::Bundle:
                static_cast<AssetBundle*>(node.object)->m_PreloadTable = refs;
                break;
            }
        }
        return nodes;
    }

    // Roots by the rules, then full passes until nothing new is marked.
    static std::vector<bool> Oracle(const std::vector<Node>& nodes)
    {
        // Bundles and objects with hide flag 4 are roots in either case. Components are roots only
        // while they are not persistent; a persistent one needs a reference or the flag.
        std::vector<bool> marked(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const Node& node = nodes[i];
            if (node.persistent)
                marked[i] = node.kind == Kind::Bundle || node.dontSave;
            else
                marked[i] = node.kind == Kind::Component || node.kind == Kind::SceneObject || node.kind == Kind::Bundle ||
                            node.dontSave;
        }
        // One pass marks forward chains at once, but a chain running against the index order needs
        // a pass per step. It ends because marks are only ever added.
        for (bool changed = true; changed;)
        {
            changed = false;
            for (size_t i = 0; i < nodes.size(); ++i)
            {
                if (!marked[i] || IsLeaf(nodes[i].kind))
                    continue;
                for (size_t target : nodes[i].refs)
                {
                    if (!marked[target])
                        marked[target] = changed = true;
                }
            }
        }
        return marked;
    }

    // The fixed seed makes a failing round repeatable. Even rounds include scripting and odd ones
    // do not; the expected result is the same for both.
    void RunRounds(int rounds, size_t count, int32_t low, int32_t high, uint32_t seed)
    {
        std::mt19937 random(seed);
        for (int round = 0; round < rounds; ++round)
        {
            const std::vector<Node> nodes = Build(random, count, low, high);
            const std::vector<bool> expected = Oracle(nodes);
            const int32_t before = LiveObjectCount();
            {
                ConsoleCapture quiet;
                UnloadUnusedAssets(round % 2 == 0);
            }
            int32_t unloaded = 0;
            for (size_t i = 0; i < nodes.size(); ++i)
            {
                ASSERT_EQ(IsAlive(nodes[i].id), static_cast<bool>(expected[i]))
                    << "round " << round << ", node " << i << " (kind " << static_cast<int>(nodes[i].kind)
                    << ", persistent " << nodes[i].persistent << ", hide 4 " << nodes[i].dontSave << ")";
                unloaded += expected[i] ? 0 : 1;
            }
            // Catches objects outside the node list, such as the game objects, that vanish or
            // appear unnoticed.
            EXPECT_EQ(LiveObjectCount(), before - unloaded);
            DestroyAllObjects();
            // DestroyAllObjects removes the scripting manager as well, and the next round needs
            // it.
            LoadScriptingManager();
        }
    }
};
} // namespace

// With IDs below 60000 the largest stays under the limit of 64000 at which the collector changes
// to a hash map.
TEST_F(UnloadRandomGraph, SmallIDsUseTheDirectTable) { RunRounds(20, 300, 2, 60000, 1234); }

TEST_F(UnloadRandomGraph, LargeIDsUseTheHashMap) { RunRounds(20, 300, 64000, 4000000, 5678); }

// Persistent IDs fall on both sides of 64000, so references cross the limit within one graph.
TEST_F(UnloadRandomGraph, IDsAcrossTheBoundary) { RunRounds(10, 500, 60000, 68000, 91011); }
