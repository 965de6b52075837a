// Loading the scripting manager: assemblies, the class table and the class-ID maps.
#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include "Platform/Aotrun/System/AppDomain.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"

#include <gtest/gtest.h>

using namespace ScriptingTest;

// Loads a list with two usable names, an empty one and one that does not exist, then checks the
// images, the class table and the messages that this single load produced.
TEST(ScriptingManagerLoad, OpensAssembliesLogsMissingEntriesAndRegistersTheCatcher)
{
    TestScriptingManager current;
    AotrunManager& manager = *current;
    manager.GetAssemblyNames() = {"KeltoEngine.dll", "", "Assembly-CSharp.dll", "Missing.dll"};
    // The capture has to exist before AwakeAfterLoad, because the messages counted below are
    // written during that call.
    ConsoleCapture console;
    manager.AwakeAfterLoad(kAwakeLoadedOnDemand);

    // Every name keeps its position: the empty and the missing assembly leave null entries at 1
    // and 3, so Assembly-CSharp is still image 2. Dropping the nulls would shift the indices.
    ASSERT_EQ(manager.GetScriptingImages().size(), 4u);
    EXPECT_STREQ(GetScriptingImageName(manager.GetScriptingImage(0)), "KeltoEngine");
    EXPECT_EQ(manager.GetScriptingImage(1), nullptr);
    EXPECT_STREQ(GetScriptingImageName(manager.GetScriptingImage(2)), "Assembly-CSharp");
    EXPECT_EQ(manager.GetScriptingImage(3), nullptr);
    // One past the last of the four entries is answered with null.
    EXPECT_EQ(manager.GetScriptingImage(4), nullptr);
    EXPECT_EQ(manager.GetScriptingImageIndex(manager.GetScriptingImage(2)), 2);
    // The core library is not among the listed assemblies, so it has no index.
    EXPECT_EQ(manager.GetScriptingImageIndex(GetScriptingCorlibImage()), -1);
    // The catcher is subscribed to the domain's unhandled exceptions.
    EXPECT_NE(System::AppDomain::Statics().unhandled.Get(), nullptr);

    // Found entries, silent optional ones, and the three messages of missing ones.
    const CommonScriptingClasses& table = manager.GetCommonClasses();
    EXPECT_EQ(table.scriptBehaviour, EngineScriptBehaviour::GetClass());
    EXPECT_EQ(table.engineObject, EngineObject::GetClass());
    EXPECT_EQ(table.systemString, System::String::GetClass());
    EXPECT_EQ(table.iEnumerator_MoveNext,
              FindScriptingMethod(System::Collections::IEnumerator::GetClass(), "MoveNext", -1));
    EXPECT_EQ(table.stackTraceUtility_ExtractStackTrace, FindScriptingMethod(StackTraceUtility::GetClass(),
                                                                              "ExtractStackTrace", 0));
    EXPECT_EQ(GetScriptingArrayClassElementSize(table.floatSingleArray), 4);
    // The script-field suites of this program register a stand-in GUIStyle
    // for good, so it is missing only when they have not run yet.
    const ScriptingClass* guiStyle = manager.FindScriptingClass("KeltoEngine.dll", "KeltoEngine", "GUIStyle");
    EXPECT_EQ(table.guiStyle, guiStyle);
    EXPECT_EQ(console.Count("Unable to find type [KeltoEngine.dll]KeltoEngine.GUIStyle"), guiStyle ? 0 : 1);
    EXPECT_EQ(console.Count("Unable to find method BeginGUI in [KeltoEngine.dll]KeltoEngine.GUIUtility"), 1);
    EXPECT_EQ(console.Count("Script Class HideInInspector couldn't be found! This might lead to random crashes "
                            "later on!"),
              1);
    EXPECT_FALSE(console.Contains("RaycastHit"));
    EXPECT_FALSE(console.Contains("FormerlySerializedAsAttribute"));
    EXPECT_FALSE(console.Contains("FireBannerWasClicked"));
}

TEST(ScriptingManagerLoad, LookupsSearchTheCoreLibraryFirstAndIgnoreTheAssemblyName)
{
    TestScriptingManager current;
    current.Load({"KeltoEngine.dll", "Assembly-CSharp.dll"});
    const AotrunManager& manager = *current;
    ConsoleCapture console;

    // String is found although the call names the engine assembly, and Player in the next line
    // although it names the core library.
    EXPECT_EQ(manager.FindScriptingClass("KeltoEngine.dll", "System", "String"), System::String::GetClass());
    EXPECT_EQ(manager.FindScriptingClass("mscorlib.dll", "", "Player"), Player::GetClass());
    EXPECT_EQ(manager.FindScriptingClass("KeltoEngine.dll", "KeltoEngine", "Nothing"), nullptr);
    EXPECT_EQ(manager.GetEngineScriptingClass("Player", ""), nullptr); // engine assembly only
    EXPECT_EQ(manager.GetEngineScriptingClass("Transform"), EngineTransform::GetClass());
    // Add is an instance method, so the static-only search ends with the null method, while the
    // instance-only search below finds it.
    EXPECT_EQ(manager.FindScriptingMethodByName("", "", "Player", "Add", kScriptingSearchStaticOnly),
              ScriptingMethod{});
    EXPECT_FALSE(manager.FindScriptingMethodByName("", "", "Player", "Add", kScriptingSearchInstanceOnly).IsNull());

    console.Clear();
    // The Require forms return null like the Find forms but also log. The messages quote the names
    // as requested, so Game.dll appears although no such assembly was loaded, and an empty
    // namespace leaves a bare dot before Player.
    EXPECT_EQ(manager.RequireScriptingClass("Game.dll", "Game", "Boss"), nullptr);
    EXPECT_TRUE(manager.RequireScriptingMethod("Game.dll", "", "Player", "Fly").IsNull());
    EXPECT_TRUE(console.Contains("Unable to find type [Game.dll]Game.Boss"));
    EXPECT_TRUE(console.Contains("Unable to find method Fly in [Game.dll].Player"));

    // Without images the engine-class lookup answers null and stays silent.
    TestScriptingManager empty(false);
    console.Clear();
    EXPECT_EQ(empty->GetEngineScriptingClass("Transform"), nullptr);
    // Counts writes of any text, so an unexpected message fails the test as well.
    EXPECT_EQ(console.WriteCount(), 0u);
}

// The forward map climbs to a base class when an engine class has no managed class of its own; the
// reverse map does not climb.
TEST_F(ScriptingManagerTest, ClassIDMapsFollowTheEngineHierarchy)
{
    const ScriptingManager& manager = *m_Manager;
    // Own managed classes, found in "KeltoEngine" or "KeltoEngine.Audio".
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID::Transform), EngineTransform::GetClass());
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID::ScriptBehaviour), EngineScriptBehaviour::GetClass());
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID::AudioSource), EngineAudioSource::GetClass());
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID::Object), EngineObject::GetClass());
    // Without one, the nearest ancestor's: managers map to Object, EditorExtension too.
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID::TimeManager), EngineObject::GetClass());
    // AudioBehaviour is registered natively with Behaviour as its base but has no managed class,
    // so one step up gives the answer.
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID::AudioBehaviour), EngineBehaviour::GetClass());
    EXPECT_EQ(manager.ClassIDToScriptingClass(TestScriptedAsset::kClassID), EngineObject::GetClass());
    // IDs outside the known classes, negative or too large, give null.
    EXPECT_EQ(manager.ClassIDToScriptingClass(-1), nullptr);
    EXPECT_EQ(manager.ClassIDToScriptingClass(99999), nullptr);

    // Reverse: only classes that are some engine class's own.
    EXPECT_EQ(manager.ScriptingClassToClassID(EngineTransform::GetClass()), ClassID::Transform);
    EXPECT_EQ(manager.ScriptingClassToClassID(EngineAudioSource::GetClass()), ClassID::AudioSource);
    EXPECT_EQ(manager.ScriptingClassToClassID(EngineObject::GetClass()), ClassID::Object);
    // ScriptTransform is also named Transform but is a different class, so the name alone does not
    // match. Player gives -1 although its base EngineScriptBehaviour is mapped.
    EXPECT_EQ(manager.ScriptingClassToClassID(ScriptTransform::GetClass()), -1);
    EXPECT_EQ(manager.ScriptingClassToClassID(Player::GetClass()), -1);
    EXPECT_EQ(manager.ScriptingClassToClassID(nullptr), -1);
}

// Unlike ScriptingClassToClassID, this lookup accepts derived script classes: Player gives -1
// there and the ScriptBehaviour ID here.
TEST_F(ScriptingManagerTest, ScriptClassesMapToTheirEngineClassID)
{
    // One managed class and the ID expected for it; -1 stands for a class that is no engine
    // object, and for null.
    struct Case
    {
        ScriptingClass* klass;
        int32_t classID;
    };
    // Classes under EngineScriptableObject share the ID of script behaviours, so GameData and
    // Player get the same answer although their bases differ. Helper and String derive from
    // System::Object alone and get none.
    const Case cases[] = {
        {EngineTransform::GetClass(), ClassID::Transform},
        {EngineAudioSource::GetClass(), ClassID::AudioSource},
        {EngineScriptBehaviour::GetClass(), ClassID::ScriptBehaviour},
        {Player::GetClass(), ClassID::ScriptBehaviour},
        // Named like an engine class, but a script: the script class ID.
        {ScriptTransform::GetClass(), ClassID::ScriptBehaviour},
        {EngineScriptableObject::GetClass(), ClassID::ScriptBehaviour},
        {GameData::GetClass(), ClassID::ScriptBehaviour},
        {EngineComponent::GetClass(), ClassID::Component},
        {Helper::GetClass(), -1},
        {System::String::GetClass(), -1},
        {nullptr, -1},
    };
    // The class name is printed on failure; the last row has no class, so its name must not be
    // asked for.
    for (const Case& test : cases)
        EXPECT_EQ(m_Manager->GetClassIDFromScriptingClass(test.klass), test.classID)
            << (test.klass ? GetScriptingClassName(test.klass) : "null");
}

TEST_F(ScriptingManagerTest, ManagerIsCurrentWhileItLives)
{
    EXPECT_EQ(GetScriptingManager(), m_Manager.Get());
    EXPECT_EQ(GetAotrunManager(), m_Manager.Get());
    EXPECT_STREQ(m_Manager->GetName(), "AotrunManager");
    EXPECT_EQ(FindScriptingClass("Assembly-CSharp.dll", "", "Player"), Player::GetClass());
    m_Manager.Reset(); // the destroyed manager leaves its slot
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kAotrunManager));
    EXPECT_EQ(GetScriptingManager(), nullptr);
    // Without a manager only the core library is searched.
    EXPECT_EQ(FindScriptingClass("Assembly-CSharp.dll", "", "Player"), nullptr);
    // Int32 belongs to the core library, so this lookup still succeeds after the manager is gone,
    // while the one for Player fails.
    EXPECT_EQ(FindScriptingClass("mscorlib.dll", "System", "Int32"), Aotrun::ClassOfValue<int32_t>());
}
