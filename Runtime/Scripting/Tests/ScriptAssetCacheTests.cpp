// The script method cache: which methods fill which slots, the "Script error"
// texts of the methods left out, classification, and sharing by class key.
#include "Runtime/Scripting/ScriptAssetCache.h"

#include "Runtime/Scripting/ScriptCacheRegistry.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptCacheTestFixture.h"

#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Object.h"

#include <gtest/gtest.h>

using namespace ScriptCacheTest;

namespace
{
class ScriptCacheTest : public ScriptCacheFixture
{
protected:
    // A built cache with the test's reference; released by the test.
    ScriptAssetCache* Hold(ScriptingClass* klass, const ::Object* context = nullptr)
    {
        return BuildScriptAssetCache(klass, context);
    }
    static ScriptingMethod Own(ScriptingClass* klass, const char* name)
    {
        return FindScriptingMethodWithFlags(klass, name, -1, kScriptingSearchThisClassOnly);
    }
    static ScriptingMethod Message(const ScriptAssetCache& cache, const MessageIdentifier& message)
    {
        return cache.GetMessageMethod(GetMessageHandlerTable()->GetMessageIndex(message.name));
    }
};
} // namespace

TEST_F(ScriptCacheTest, BadSignaturesAreLeftOutWithThePartsTexts)
{
    ::Object& context = MakeContext();
    ScriptAssetCache* cache = Hold(BadScript::GetClass(), &context);

    const std::vector<std::string> expected = {
        "Script error (BadScript): Update() can not be a coroutine.",
        "Script error (BadScript): Awake() can not take parameters.",
        "Script error (BadScript): Start() can not take parameters.",
        "Script error (BadScript): Start() can not take parameters.", // once per Start slot
        "Script error (BadScript): OnRenderImage.\nThe function must have exactly 2 parameters.\n"
        "The function will be ignored.",
        "Script error(BadScript): OnAudioFilterRead.\nThe function parameters have to be of type: Single[] and "
        "Int32.\nThe function will be ignored.",
        // Messages follow in the order of the message table (by name).
        "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored.",
        "Script error: OnCollisionEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
        "Script error: OnLevelWasLoaded\nThis message parameter has to be of type: \nThe message will be ignored.",
        "Script error: OnParticleCollision\nThis message parameter has to be of type: GameObject\n"
        "The message will be ignored.",
    };
    std::vector<std::string> logged;
    for (const LoggedEntry& entry : Logged())
    {
        logged.push_back(entry.message);
        EXPECT_EQ(entry.mode, 0x804) << entry.message;
        EXPECT_EQ(entry.file, "Runtime/Scripting/ScriptAssetCache") << entry.message;
        EXPECT_EQ(entry.instanceID, context.GetInstanceID()) << entry.message;
    }
    EXPECT_EQ(logged, expected);

    // None of them can ever be called.
    EXPECT_EQ(cache->GetKind(), ScriptBehaviourClass);
    for (int32_t slot = 0; slot < cache->GetMethodCount(); ++slot)
        EXPECT_TRUE(cache->GetMethod(slot).IsNull()) << "slot " << slot;

    // Shared caches are checked once: a second holder logs nothing.
    Logged().clear();
    ScriptAssetCache* again = Hold(BadScript::GetClass(), &context);
    EXPECT_EQ(again, cache);
    EXPECT_TRUE(Logged().empty());
    again->Release();
    cache->Release();
}

TEST_F(ScriptCacheTest, GoodMethodsFillTheirSlots)
{
    ScriptAssetCache* good = Hold(GoodScript::GetClass());
    ScriptingClass* klass = GoodScript::GetClass();
    ASSERT_EQ(good->GetMethodCount(), kScriptFixedMethodCount + GetMessageHandlerTable()->GetMessageCount());
    EXPECT_EQ(good->GetMethod(ScriptMethodSlot::Update), Own(klass, "Update"));
    EXPECT_EQ(good->GetMethod(ScriptMethodSlot::Start), Own(klass, "Start")); // a plain Start fills both
    EXPECT_EQ(good->GetMethod(ScriptMethodSlot::CoroutineStart), Own(klass, "Start"));
    EXPECT_EQ(good->GetMethod(ScriptMethodSlot::OnRenderImage), Own(klass, "OnRenderImage")); // (object, object)
    EXPECT_TRUE(good->GetMethod(ScriptMethodSlot::FixedUpdate).IsNull());
    EXPECT_EQ(Message(*good, kOnCollisionEnter), Own(klass, "OnCollisionEnter"));   // Collision
    EXPECT_EQ(Message(*good, kOnCollisionExit), Own(klass, "OnCollisionExit"));     // System.Object
    EXPECT_EQ(Message(*good, kOnLevelWasLoaded), Own(klass, "OnLevelWasLoaded"));   // Int32
    EXPECT_EQ(Message(*good, kOnBecameVisible), Own(klass, "OnBecameVisible"));     // no parameter
    EXPECT_EQ(Message(*good, kOnParticleCollision), Own(klass, "OnParticleCollision")); // the engine class
    EXPECT_TRUE(Message(*good, kOnTriggerEnter).IsNull());

    // A coroutine Start fills only the coroutine slot, silently.
    ScriptAssetCache* coroutine = Hold(CoroutineStartScript::GetClass());
    EXPECT_TRUE(coroutine->GetMethod(ScriptMethodSlot::Start).IsNull());
    EXPECT_EQ(coroutine->GetMethod(ScriptMethodSlot::CoroutineStart), Own(CoroutineStartScript::GetClass(), "Start"));

    // A derived class's own method hides its base's; the rest is inherited.
    ScriptAssetCache* derived = Hold(DerivedScript::GetClass());
    EXPECT_EQ(derived->GetMethod(ScriptMethodSlot::Update), Own(DerivedScript::GetClass(), "Update"));
    EXPECT_EQ(Message(*derived, kOnCollisionEnter), Own(klass, "OnCollisionEnter"));
    EXPECT_TRUE(Logged().empty());

    derived->Release();
    coroutine->Release();
    good->Release();
}

TEST_F(ScriptCacheTest, SearchByNameAnswersAsTheRuntimeEveryTime)
{
    ScriptAssetCache* derived = Hold(DerivedScript::GetClass());
    ScriptingClass* klass = DerivedScript::GetClass();
    for (int pass = 0; pass < 2; ++pass) // the second pass answers from memory
    {
        SCOPED_TRACE(pass);
        EXPECT_EQ(derived->SearchMethod("Update"), Own(klass, "Update")); // its own hides the base's
        EXPECT_EQ(derived->SearchMethod("OnCollisionEnter"), Own(GoodScript::GetClass(), "OnCollisionEnter"));
        for (const char* name : {"NoSuchMethod", "", static_cast<const char*>(nullptr)})
            EXPECT_TRUE(derived->SearchMethod(name).IsNull()) << (name ? name : "null");
    }
    derived->Release();
}

TEST_F(ScriptCacheTest, ClassesAreClassifiedAndUnusableOnesGetNoMethods)
{
    struct Case
    {
        const char* what;
        ScriptingClass* klass;
        ScriptClassKind kind;
    };
    const Case cases[] = {
        {"script behaviour", GoodScript::GetClass(), ScriptBehaviourClass},
        {"scriptable object", ScriptingTest::GameData::GetClass(), ScriptableObjectClass},
        {"missing", nullptr, ScriptMissing},
        {"abstract", AbstractScript::GetClass(), ClassIsAbstract},
        {"generic", ScriptingClassFromName(GetScriptingCorlibImage(), "System.Collections.Generic", "List`1"),
         ClassIsGeneric},
        {"not derived", ScriptingTest::Helper::GetClass(), ClassNotDerived},
    };
    for (const Case& test : cases)
    {
        ScriptAssetCache* cache = Hold(test.klass);
        EXPECT_EQ(cache->GetKind(), test.kind) << test.what;
        EXPECT_EQ(cache->GetClass(), test.klass) << test.what;
        EXPECT_EQ(cache->GetMethodCount() > 0, IsValidScriptClassKind(test.kind)) << test.what;
        cache->Release();
    }
    EXPECT_TRUE(Logged().empty());

    EXPECT_EQ(GetScriptClassKindMessage(ClassIsAbstract, "Gun"),
              "The class named 'Gun' is abstract. The script class can't be abstract!");
    EXPECT_EQ(GetScriptClassKindMessage(ClassNotDerived, ""),
              "The class named 'Unknown' is not derived from ScriptBehaviour or ScriptableObject!");
    EXPECT_EQ(GetScriptClassKindMessage(ScriptMissing, "Gun"), "The referenced script on this Behaviour is missing!");
    EXPECT_EQ(GetScriptClassKindMessage(ScriptBehaviourClass, "Gun"), "");
    EXPECT_EQ(GetScriptClassKindMessage(-8, "Gun"), "");
}

TEST_F(ScriptCacheTest, OneKeySharesOneCacheUntilItsLastHolderGoes)
{
    ScriptCacheRegistry& registry = m_Manager->GetScriptCacheRegistry();
    ScriptAssetCache* first = Hold(GoodScript::GetClass());
    ScriptAssetCache* second = Hold(GoodScript::GetClass());
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetRefCount(), 3); // the registry's and two holders'
    EXPECT_EQ(first->GetKey(), "Assembly-CSharp:CacheTests:GoodScript");
    EXPECT_EQ(registry.Find(first->GetKeyHash(), first->GetKey()), first);

    first->Release();
    EXPECT_EQ(registry.Find(second->GetKeyHash(), second->GetKey()), second);
    const uint32_t hash = second->GetKeyHash();
    second->Release(); // the last holder: the cache goes
    EXPECT_EQ(registry.Find(hash, "Assembly-CSharp:CacheTests:GoodScript"), nullptr);
    EXPECT_EQ(registry.GetCount(), 0u);

    // A later holder builds a new cache; missing classes share one entry.
    ScriptAssetCache* third = Hold(GoodScript::GetClass());
    EXPECT_EQ(third->GetRefCount(), 2);
    ScriptAssetCache* missingA = Hold(nullptr);
    ScriptAssetCache* missingB = Hold(nullptr);
    EXPECT_EQ(missingA, missingB);
    EXPECT_EQ(missingA->GetKey(), "ClassNotFound");
    EXPECT_EQ(registry.GetCount(), 2u);
    missingB->Release();
    missingA->Release();
    third->Release();
    EXPECT_EQ(registry.GetCount(), 0u);
}

TEST_F(ScriptCacheTest, ClassesWhoseKeysCollideKeepTheirOwnMethods)
{
    ScriptAssetCache* update = Hold(Twin4178::GetClass());
    ScriptAssetCache* fixedUpdate = Hold(Twin97597::GetClass());
    ASSERT_EQ(update->GetKeyHash(), fixedUpdate->GetKeyHash()) << "the two keys must collide";
    ASSERT_NE(update->GetKey(), fixedUpdate->GetKey());

    EXPECT_NE(update, fixedUpdate);
    EXPECT_EQ(update->GetClass(), Twin4178::GetClass());
    EXPECT_EQ(fixedUpdate->GetClass(), Twin97597::GetClass());
    EXPECT_EQ(update->GetMethod(ScriptMethodSlot::Update), Own(Twin4178::GetClass(), "Update"));
    EXPECT_TRUE(update->GetMethod(ScriptMethodSlot::FixedUpdate).IsNull());
    EXPECT_EQ(fixedUpdate->GetMethod(ScriptMethodSlot::FixedUpdate), Own(Twin97597::GetClass(), "FixedUpdate"));
    EXPECT_TRUE(fixedUpdate->GetMethod(ScriptMethodSlot::Update).IsNull());

    // Each is found again under its own key, and both leave cleanly.
    ScriptAssetCache* updateAgain = Hold(Twin4178::GetClass());
    ScriptAssetCache* fixedUpdateAgain = Hold(Twin97597::GetClass());
    EXPECT_EQ(updateAgain, update);
    EXPECT_EQ(fixedUpdateAgain, fixedUpdate);
    for (ScriptAssetCache* cache : {updateAgain, update, fixedUpdateAgain, fixedUpdate})
        cache->Release();
    EXPECT_EQ(m_Manager->GetScriptCacheRegistry().GetCount(), 0u);
}

TEST_F(ScriptCacheTest, CachesOutliveTheirManager)
{
    // Two holders: the first to let go after the registry has gone must not
    // free the cache the second still uses (the sanitizer build reads freed
    // memory otherwise); the last one frees it (the leak check sees it).
    ScriptAssetCache* cache = Hold(GoodScript::GetClass());
    ScriptAssetCache* again = Hold(GoodScript::GetClass());
    ASSERT_EQ(again, cache);
    const ScriptingMethod update = cache->GetMethod(ScriptMethodSlot::Update);
    m_Manager.Reset(); // the registry lets go
    cache->Release();
    EXPECT_EQ(again->GetMethod(ScriptMethodSlot::Update), update);
    EXPECT_EQ(again->GetKey(), "Assembly-CSharp:CacheTests:GoodScript");
    again->Release();
}

TEST_F(ScriptCacheTest, AFoundCacheComesWithTheCallersReference)
{
    // The lookup itself adds the reference, under the registry's lock: once
    // the cache is found, its other holder's last Release cannot free it.
    ScriptCacheRegistry& registry = m_Manager->GetScriptCacheRegistry();
    ScriptAssetCache* first = Hold(GoodScript::GetClass());
    ScriptAssetCache* found = BuildScriptAssetCache(GoodScript::GetClass(), nullptr);
    ASSERT_EQ(found, first);
    EXPECT_EQ(found->GetRefCount(), 3); // the registry's and two holders'
    first->Release();
    EXPECT_EQ(found->GetRefCount(), 2);
    EXPECT_EQ(registry.Find(found->GetKeyHash(), found->GetKey()), found);
    found->Release();
    EXPECT_EQ(registry.GetCount(), 0u);
}
