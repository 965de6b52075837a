#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Objects/Tests/ObjectTestFixture.h"

#include <gtest/gtest.h>

#include <set>

// A managed wrapper as the scripting runtime lays it out, reduced to the two
// fields the object base reads.
namespace System
{
class Object
{
public:
    int32_t instanceID = 0;
    ::Object* cachedPtr = nullptr;
};
} // namespace System

namespace
{
std::set<uint32_t> s_Handles;
// Starts at 1 because an object without a wrapper reports the handle 0. It keeps counting across
// tests, so a number is not reused.
uint32_t s_NextHandle = 1;

uint32_t HandleNew(System::Object*)
{
    s_Handles.insert(s_NextHandle);
    return s_NextHandle++;
}
void HandleFree(uint32_t handle) { s_Handles.erase(handle); }
int32_t WrapperInstanceID(System::Object* wrapper) { return wrapper ? wrapper->instanceID : 0; }
Object* WrapperCachedPtr(System::Object* wrapper) { return wrapper ? wrapper->cachedPtr : nullptr; }
// The wrapper must not be null here, while the two readers above accept null.
void SetWrapperCachedPtr(System::Object* wrapper, Object* object) { wrapper->cachedPtr = object; }

class ScriptingLink : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Handles left from an earlier test would distort the counts.
        s_Handles.clear();
        // The functions are matched to the bridge's members by position, so their order must
        // follow its declaration.
        const ScriptingObjectBridge bridge{&HandleNew, &HandleFree, &WrapperInstanceID, &WrapperCachedPtr,
                                           &SetWrapperCachedPtr, nullptr};
        SetScriptingObjectBridge(&bridge);
    }

    // A linked wrapper, as the scripting layer makes it.
    System::Object* Wrap(Object* object, System::Object& wrapper)
    {
        // Fill in the wrapper before linking it, so that both sides agree once the object knows
        // it. The wrapper must outlive the link, since unlinking writes to its cachedPtr.
        wrapper.instanceID = object->GetInstanceID();
        wrapper.cachedPtr = object;
        object->SetCachedScriptingObject(&wrapper);
        return &wrapper;
    }
};
} // namespace

TEST_F(ScriptingLink, DestroyingAnObjectUnlinksItsWrapperAndFreesTheHandle)
{
    Object* object = CreateFromCode<TestAsset>();
    System::Object wrapper;
    Wrap(object, wrapper);
    EXPECT_EQ(object->GetCachedScriptingObject(), &wrapper);
    EXPECT_NE(object->GetScriptingGCHandle(), 0u);
    EXPECT_EQ(s_Handles.size(), 1u);
    EXPECT_TRUE(IsObjectAliveForScripting(&wrapper));

    DestroySingleObject(object);
    EXPECT_EQ(wrapper.cachedPtr, nullptr);
    EXPECT_TRUE(s_Handles.empty());
    EXPECT_FALSE(IsObjectAliveForScripting(&wrapper));
}

TEST_F(ScriptingLink, RelinkingReleasesThePreviousWrapper)
{
    Object* object = CreateFromCode<TestAsset>();
    System::Object first, second;
    Wrap(object, first);
    Wrap(object, second);
    EXPECT_EQ(first.cachedPtr, nullptr);
    EXPECT_EQ(s_Handles.size(), 1u);
    object->SetCachedScriptingObject(nullptr);
    // The second call finds nothing linked and must leave the handle at 0.
    object->SetCachedScriptingObject(nullptr);
    EXPECT_TRUE(s_Handles.empty());
    EXPECT_EQ(object->GetScriptingGCHandle(), 0u);
}

TEST_F(ScriptingLink, UnlinkedWrapperIsAliveWhenItsIDStillResolves)
{
    m_Loader.AddStoredObject(700, TestAsset::kClassID);
    System::Object unloaded;
    unloaded.instanceID = 700; // not in memory yet: resolving loads it
    EXPECT_TRUE(IsObjectAliveForScripting(&unloaded));
    EXPECT_EQ(m_Loader.loadCalls, 1);

    System::Object missing;
    missing.instanceID = 702;
    EXPECT_FALSE(IsObjectAliveForScripting(&missing));
    EXPECT_FALSE(IsObjectAliveForScripting(nullptr));

    // Object 700 is in memory by now, yet without a bridge its wrapper does not count as alive.
    SetScriptingObjectBridge(nullptr);
    EXPECT_FALSE(IsObjectAliveForScripting(&unloaded));
}

TEST_F(ScriptingLink, CompareBaseObjectsTreatsDestroyedAsNull)
{
    Object* a = CreateFromCode<TestAsset>();
    Object* b = CreateFromCode<TestAsset>();
    System::Object wrapA, wrapA2, wrapB, dead1, dead2;
    Wrap(a, wrapA);
    // Filled in by hand, because a second Wrap on the same object would unlink wrapA.
    wrapA2.instanceID = a->GetInstanceID();
    wrapA2.cachedPtr = a;
    Wrap(b, wrapB);
    // Both have the same ID, no cached pointer and no object behind them.
    dead1.instanceID = -900;
    dead2.instanceID = -900;

    struct Case
    {
        System::Object* left;
        System::Object* right;
        bool expected;
    };
    const Case cases[] = {
        {&wrapA, &wrapA2, true},  // two wrappers of one object
        {&wrapA, &wrapB, false},
        {&dead1, &dead2, true},   // two wrappers of one destroyed object
        {&dead1, &wrapA, false},
        {&wrapA, nullptr, false}, // live against null
        {&dead1, nullptr, true},  // destroyed equals null
        {nullptr, nullptr, true},
        {nullptr, &wrapB, false},
    };
    // The number printed on failure is the row's index in the table, counted from 0.
    for (const Case& c : cases)
        EXPECT_EQ(CompareBaseObjects(c.left, c.right), c.expected) << (&c - cases);
    // The wrappers live on this stack: unlink before they go.
    DestroySingleObject(a);
    // Destroying the object clears cachedPtr in its linked wrapper, which therefore still has to
    // exist.
    DestroySingleObject(b);
}
