// The singleton base and the typed look-ups over the in-process engine: a
// first read finds or creates the one component, a destroyed one is found
// or made again, only the application's quitting ends the reads, and the
// look-ups answer in T.
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/Core/ComponentLookup.h"
#include "Game/Core/GameSingleton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace SingletonTestClasses
{
using namespace Aotrun;

// Adds nothing of its own; passing itself to the base gives it a separate set of singleton
// statics, which the fixture resets.
class SingletonProbe : public Game::GameSingleton<SingletonProbe>
{
    KELTO_MANAGED_CLASS(SingletonProbe, Game::GameSingleton<SingletonProbe>)
};

// An unrelated behaviour, used to show that look-ups and casts for one type do not answer with
// another.
class OtherProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(OtherProbe, KeltoEngine::ScriptBehaviour)
};
} // namespace SingletonTestClasses

// The namespace and class name given here make up "SingletonTestClasses.SingletonProbe", which the
// expected object name and log text contain; rename them together.
KELTO_REGISTER_CLASS(SingletonTestClasses::SingletonProbe, "Assembly-CSharp", "SingletonTestClasses", "SingletonProbe") {}
KELTO_REGISTER_CLASS(SingletonTestClasses::OtherProbe, "Assembly-CSharp", "SingletonTestClasses", "OtherProbe") {}

namespace SceneBehavioursTest
{
namespace
{
using Game::ComponentLookup;
using KeltoEngine::GameObject;
using SingletonTestClasses::OtherProbe;
using SingletonTestClasses::SingletonProbe;
using Singleton = Game::GameSingleton<SingletonProbe>;

// The singleton's state is static and outlives a test, so it is reset both before and after each
// one; otherwise a quit flag or a stored instance would leak into the next test.
class GameSingletonTest : public SceneBehavioursTest
{
protected:
    void SetUp() override
    {
        SceneBehavioursTest::SetUp();
        Forget();
    }
    void TearDown() override
    {
        // Destroys the owning objects, not just the components, so that no probe is left for the
        // next test's search to find.
        for (Ref<SingletonProbe> probe : *ComponentLookup::FindAll<SingletonProbe>())
            KeltoEngine::Object::DestroyImmediate(probe->get_gameObject());
        Forget();
        SceneBehavioursTest::TearDown();
    }
    // Clears only the stored reference and the quit flag. Components stay loaded, so the next read
    // has to search for them again.
    static void Forget()
    {
        Singleton::Statics().sharedInstance = nullptr;
        Singleton::Statics().applicationIsQuitting = false;
    }
    static int32_t Loaded() { return ComponentLookup::FindAll<SingletonProbe>()->Length(); }
    // Puts a probe on a named object without going through get_Instance, as if a scene had brought
    // it.
    static Ref<SingletonProbe> Placed(const char* name)
    {
        return ComponentLookup::AddComponent<SingletonProbe>(New<GameObject>(System::String::New(name)));
    }
};

TEST_F(GameSingletonTest, AFirstReadCreatesOnePersistentObjectAndLaterReadsReturnIt)
{
    Ref<SingletonProbe> first = Singleton::get_Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(Loaded(), 1);
    EXPECT_EQ(first->get_gameObject()->get_name()->ToUtf8(), "(singleton) SingletonTestClasses.SingletonProbe");
    EXPECT_EQ(Log().Count(Singleton::kCreatedText), 1);
    // Leaves only what the second read writes, which must be nothing: it answers from the stored
    // instance without another search.
    Log().Clear();
    EXPECT_EQ(Singleton::get_Instance().Get(), first.Get());
    EXPECT_EQ(Log().WriteCount(), 0u) << Log().Text();
}

TEST_F(GameSingletonTest, LoadedComponentsAreUsedAndNoneIsDestroyed)
{
    Ref<SingletonProbe> placed = Placed("Placed One");
    EXPECT_EQ(Singleton::get_Instance().Get(), placed.Get());
    EXPECT_TRUE(Log().Contains(std::string(Singleton::kFoundText) + "Placed One")) << Log().Text();
    EXPECT_EQ(Loaded(), 1);

    // Without this the next read would return the stored first probe and not notice the second.
    Forget();
    Placed("Placed Two");
    Log().Clear();
    // Checks only that some instance comes back; which of the two is chosen is not fixed here.
    EXPECT_TRUE(Singleton::get_Instance());
    EXPECT_EQ(Log().Count(Singleton::kSeveralText), 1) << Log().Text();
    EXPECT_EQ(Loaded(), 2);
}

TEST_F(GameSingletonTest, ADestroyedInstanceIsMadeAgainUntilTheApplicationQuits)
{
    // A scene change destroys a found instance with its scene.
    Ref<SingletonProbe> placed = Placed("Scene Object");
    ASSERT_EQ(Singleton::get_Instance().Get(), placed.Get());
    // The singleton still stores a reference to the destroyed probe, so the next read must see
    // that it is dead and make a new one.
    KeltoEngine::Object::DestroyImmediate(placed->get_gameObject());
    Ref<SingletonProbe> again = Singleton::get_Instance();
    ASSERT_TRUE(again);
    EXPECT_NE(again.Get(), placed.Get());
    EXPECT_EQ(Loaded(), 1);

    // Called directly to stand for the engine's message. The probe stays loaded, yet reads answer
    // null from then on.
    again->OnApplicationQuit();
    Log().Clear();
    EXPECT_FALSE(Singleton::get_Instance());
    EXPECT_EQ(Log().Count("the application is quitting, so no SingletonTestClasses.SingletonProbe is handed out"), 1)
        << Log().Text();
    EXPECT_EQ(Loaded(), 1);
}

// The parent carries one type and the child the other, so each look-up shows whether it searches
// the object itself, its children or all that is loaded.
TEST_F(GameSingletonTest, TypedLookUpsAnswerInTheirType)
{
    Ref<GameObject> root = New<GameObject>("Root"_s);
    Ref<GameObject> child = New<GameObject>("Child"_s);
    child->get_transform()->set_parent(root->get_transform());
    Ref<OtherProbe> other = ComponentLookup::AddComponent<OtherProbe>(root);
    Ref<SingletonProbe> probe = ComponentLookup::AddComponent<SingletonProbe>(child);

    // A cast to the wrong type answers null instead of raising.
    EXPECT_FALSE(ComponentLookup::CastTo<SingletonProbe>(other));
    EXPECT_EQ(ComponentLookup::CastTo<OtherProbe>(other).Get(), other.Get());
    EXPECT_EQ(ComponentLookup::GetComponent<OtherProbe>(root->get_transform()).Get(), other.Get());
    // The probe sits on the child, and GetComponent does not look below the object it is given.
    EXPECT_FALSE(ComponentLookup::GetComponent<SingletonProbe>(root->get_transform()));
    Ref<Array<SingletonProbe>> below = ComponentLookup::GetComponentsInChildren<SingletonProbe>(root);
    ASSERT_EQ(below->Length(), 1);
    EXPECT_EQ(below[0].Get(), probe.Get());
    // The search goes down only, so the parent's OtherProbe is not found; no match gives an empty
    // array, not null.
    EXPECT_EQ(ComponentLookup::GetComponentsInChildren<OtherProbe>(child->get_transform())->Length(), 0);
    EXPECT_EQ(ComponentLookup::FindAll<OtherProbe>()->Length(), 1);
    // TearDown looks only for SingletonProbe objects, so the root with its OtherProbe has to be
    // removed here.
    KeltoEngine::Object::DestroyImmediate(root);
}
} // namespace
} // namespace SceneBehavioursTest
