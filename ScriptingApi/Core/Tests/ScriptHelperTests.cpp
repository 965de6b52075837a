// The helpers the engine calls by name: attribute questions about script
// classes, and calls by name with one value.
#include "ScriptingApi/Attributes/RequiredComponentAttribute.h"
#include "ScriptingApi/Attributes/ScriptClassMarkers.h"
#include "ScriptingApi/Core/AttributeHelperEngine.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Coroutine.h"
#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"
#include "ScriptingApi/Core/Tests/ScriptBehaviourTestClasses.h"
#include "ScriptingApi/Events/Tests/EventTestClasses.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptHelperCalls.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace HelperTest
{
using namespace Aotrun;
using KeltoEngine::Component;

// Gives each class nothing but its place in the hierarchy, since the attribute questions depend on
// ancestry and attributes alone. The attributes themselves are attached in the registration blocks
// below.
#define KELTO_HELPER_TEST_CLASS(Name, Base)                                            \
    class Name : public Base                                                           \
    {                                                                                  \
        KELTO_MANAGED_CLASS(Name, Base)                                                \
    };
KELTO_HELPER_TEST_CLASS(NeedsTransform, KeltoEngine::ScriptBehaviour)  // one requirement, directly below
KELTO_HELPER_TEST_CLASS(Middle, KeltoEngine::ScriptBehaviour)
KELTO_HELPER_TEST_CLASS(DeepNeedsTransform, Middle)              // the same, one class deeper
KELTO_HELPER_TEST_CLASS(NeedsTwo, KeltoEngine::ScriptBehaviour)        // two requirements
KELTO_HELPER_TEST_CLASS(NeedsMore, NeedsTransform)               // its own and its base's
KELTO_HELPER_TEST_CLASS(SingleMiddle, KeltoEngine::ScriptBehaviour)    // marked
KELTO_HELPER_TEST_CLASS(SingleTop, SingleMiddle)                 // marked again
KELTO_HELPER_TEST_CLASS(SingleLeaf, SingleTop)
KELTO_HELPER_TEST_CLASS(EditorTool, KeltoEngine::ScriptBehaviour)      // editor script
KELTO_HELPER_TEST_CLASS(EditorToolLeaf, EditorTool)
KELTO_HELPER_TEST_CLASS(NeedsMiddle, KeltoEngine::ScriptBehaviour)    // one script requirement, two nulls
KELTO_HELPER_TEST_CLASS(NeedsAbstract, KeltoEngine::ScriptBehaviour)  // a requirement that cannot be added
#undef KELTO_HELPER_TEST_CLASS
} // namespace HelperTest

KELTO_REGISTER_CLASS(HelperTest::NeedsTransform, "Assembly-CSharp", "HelperTests", "NeedsTransform")
{
    // One attribute naming one type, on a class directly below ScriptBehaviour. This is the case
    // whose answer has three slots, with the unused ones null.
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>({Aotrun::ClassOf<KeltoEngine::Transform>()});
}
KELTO_REGISTER_CLASS(HelperTest::Middle, "Assembly-CSharp", "HelperTests", "Middle") {}
// Carries the same requirement as NeedsTransform but derives from Middle. The pair shows that
// depth changes the form of the answer: "Transform,null,null" there, plain "Transform" here.
KELTO_REGISTER_CLASS(HelperTest::DeepNeedsTransform, "Assembly-CSharp", "HelperTests", "DeepNeedsTransform")
{
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>({Aotrun::ClassOf<KeltoEngine::Transform>()});
}
KELTO_REGISTER_CLASS(HelperTest::NeedsTwo, "Assembly-CSharp", "HelperTests", "NeedsTwo")
{
    // Two attributes on one class, the first with one type and the second with two. They are
    // joined in declared order into Transform, Listener, Middle.
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>({Aotrun::ClassOf<KeltoEngine::Transform>()});
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>(
        {Aotrun::ClassOf<EventTest::Listener>(), Aotrun::ClassOf<HelperTest::Middle>()});
}
KELTO_REGISTER_CLASS(HelperTest::NeedsMore, "Assembly-CSharp", "HelperTests", "NeedsMore")
{
    // Three types of its own, while Transform comes from the base NeedsTransform. The answer lists
    // the class's own requirements before the inherited one.
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>(
        {Aotrun::ClassOf<EventTest::Listener>(), Aotrun::ClassOf<HelperTest::Middle>(),
         Aotrun::ClassOf<HelperTest::NeedsTwo>()});
}
KELTO_REGISTER_CLASS(HelperTest::SingleMiddle, "Assembly-CSharp", "HelperTests", "SingleMiddle")
{
    c.Attribute<KeltoEngine::DisallowMultipleInclusionAttribute>();
}
// The second mark on the same line of ancestry. It lets the tests tell the topmost marked class,
// SingleMiddle, from the nearest one, which for SingleLeaf would be this class.
KELTO_REGISTER_CLASS(HelperTest::SingleTop, "Assembly-CSharp", "HelperTests", "SingleTop")
{
    c.Attribute<KeltoEngine::DisallowMultipleInclusionAttribute>();
}
KELTO_REGISTER_CLASS(HelperTest::SingleLeaf, "Assembly-CSharp", "HelperTests", "SingleLeaf") {}
KELTO_REGISTER_CLASS(HelperTest::EditorTool, "Assembly-CSharp", "HelperTests", "EditorTool")
{
    c.Attribute<KeltoEngine::EditorScriptAttribute>();
}
// Has no attribute of its own, so a true answer for it must come from its base EditorTool.
KELTO_REGISTER_CLASS(HelperTest::EditorToolLeaf, "Assembly-CSharp", "HelperTests", "EditorToolLeaf") {}
KELTO_REGISTER_CLASS(HelperTest::NeedsMiddle, "Assembly-CSharp", "HelperTests", "NeedsMiddle")
{
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>({Aotrun::ClassOf<HelperTest::Middle>()});
}
KELTO_REGISTER_CLASS(HelperTest::NeedsAbstract, "Assembly-CSharp", "HelperTests", "NeedsAbstract")
{
    // Middle, which can be added, stands before the abstract class. The refusal test needs this
    // order to show that a requirement already accepted is dropped along with the rest.
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>(
        {Aotrun::ClassOf<HelperTest::Middle>(), Aotrun::ClassOf<BehaviourTest::AbstractLifecycle>()});
}

namespace
{
using namespace HelperTest;
using KeltoEngine::AttributeHelperEngine;
using KeltoEngine::SetupCoroutine;

// "Name,Name,null" of a type array; "none" for null.
std::string Names(Ref<AttributeHelperEngine::TypeArray> types)
{
    // A null array gives "none", while an array with null entries spells them out, so the tests
    // can tell no answer from padded slots. An empty array would give an empty text.
    if (!types)
        return "none";
    std::string names;
    for (int32_t i = 0; i < types->Length(); ++i)
        names += (i ? "," : "") + (types[i] ? types[i]->get_Name()->ToUtf8() : std::string("null"));
    return names;
}

// Uses the same "none" for a null type, so the table below can state the absence of a marked class
// as text.
std::string NameOf(Ref<System::Type> type) { return type ? type->get_Name()->ToUtf8() : "none"; }
} // namespace

TEST(AttributeHelperEngine, AnswersFromTheAttributesOfTheClassAndItsAncestors)
{
    struct Case
    {
        // May be null: the last row asks about no class at all and expects the same answers as for
        // a class without attributes.
        RtClass* klass;
        const char* required;
        // The topmost marked class in the ancestry, not the nearest: SingleTop is marked itself
        // and still answers SingleMiddle.
        const char* single;
        bool editor;
    };
    const Case cases[] = {
        {NeedsTransform::GetClass(), "Transform,null,null", "none", false},
        {DeepNeedsTransform::GetClass(), "Transform", "none", false},
        {NeedsTwo::GetClass(), "Transform,Listener,Middle", "none", false},
        {NeedsMore::GetClass(), "Listener,Middle,NeedsTwo,Transform", "none", false},
        {SingleLeaf::GetClass(), "none", "SingleMiddle", false},
        {SingleTop::GetClass(), "none", "SingleMiddle", false},
        {EditorToolLeaf::GetClass(), "none", "none", true},
        {EditorTool::GetClass(), "none", "none", true},
        {KeltoEngine::ScriptBehaviour::GetClass(), "none", "none", false},
        {nullptr, "none", "none", false},
    };
    // The three questions are asked about each class, so a row also proves what must not be
    // reported, such as no required types for an editor script.
    for (const Case& c : cases)
    {
        Ref<System::Type> type = System::Type::FromClass(c.klass);
        SCOPED_TRACE(NameOf(type));
        EXPECT_EQ(Names(AttributeHelperEngine::GetRequiredComponents(type)), c.required);
        EXPECT_EQ(NameOf(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(type)), c.single);
        EXPECT_EQ(AttributeHelperEngine::CheckIsEditorScript(type), c.editor);
    }
}

// Adds nothing to its base; it gives the tests for calls by name a suite of their own.
class SetupCoroutineTest : public ObjectApiTest
{
};

TEST_F(SetupCoroutineTest, CallsAMethodByNameWithTheValueOrWithoutArguments)
{
    Ref<EventTest::Listener> listener = AddScript<EventTest::Listener>(MakeObject("Listener"));
    // The event log is shared state, so whatever was recorded while the component was added is
    // dropped before the calls are checked.
    EventTest::EventLog().clear();
    struct Case
    {
        const char* method;
        Ref<System::Object> value;
        const char* result;  // the raised exception's class, or the result's text
        // Null means the call must leave no trace in the log, which holds for Twice and for the
        // calls that match no method.
        const char* logged;
    };
    // A value counts as one argument and null as none, and this decides which method matches.
    // TakeInt with null is therefore looked up without arguments and not found, while an int
    // passed to TakeFloat is converted and logged as 3.
    const Case cases[] = {
        {"Twice", BoxValue<int32_t>(21), "42", nullptr},
        {"TakeInt", BoxValue<int32_t>(3), "null", "TakeInt 3"},        // private
        {"TakeFloat", BoxValue<int32_t>(3), "null", "TakeFloat 3"},    // widened
        {"Ping", nullptr, "null", "Ping"},                               // no value: no arguments
        {"TakeInt", nullptr, "MissingMethodException", nullptr},         // so one parameter does not match
        {"TakeInt", "three"_s, "MissingMethodException", nullptr},
        {"Secret", nullptr, "MissingMethodException", nullptr},          // a base's private method
        {"Counted", nullptr, "MissingMethodException", nullptr},         // static
        {"Fail", nullptr, "null", "Fail"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        EventTest::EventLog().clear();
        std::string outcome;
        // The lambda stores the result through its capture, because RaisedMessage returns the
        // exception's text, or "nothing" when none was raised. After an exception, outcome stays
        // empty.
        const std::string raised = ApiTest::RaisedMessage([&] {
            outcome = EventTest::Text(SetupCoroutine::InvokeMember(listener, System::String::New(c.method), c.value).Get());
        });
        // Picks the result's text or the exception's class, which is the part before the first
        // colon. Without a colon, find returns npos and substr keeps the whole text.
        EXPECT_EQ(raised == "nothing" ? outcome : raised.substr(0, raised.find(':')), c.result);
        EXPECT_EQ(EventTest::EventLog(), c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    }
    // Set after the table has run, since its Fail row expects a normal return. The method's own
    // exception must now reach the caller under its own class, not wrapped in another.
    listener->failing = true;
    EXPECT_EQ(ApiTest::RaisedMessage([&] { SetupCoroutine::InvokeMember(listener, "Fail"_s, nullptr); }),
              "InvalidOperationException: listener failed");
    // Cuts the text to 22 characters, the length of both NullReferenceException and
    // MissingMethodException, so the wording after the class name is left open.
    EXPECT_EQ(ApiTest::RaisedMessage([&] { SetupCoroutine::InvokeMember(nullptr, "Ping"_s, nullptr); }).substr(0, 22),
              "NullReferenceException");

    EventTest::EventLog().clear();
    // The same method that InvokeMember could not find on the instance is found here, because this
    // call looks for static methods.
    SetupCoroutine::InvokeStatic(TypeObjectOf<EventTest::Listener>(), "Counted"_s, nullptr);
    EXPECT_EQ(EventTest::EventLog(), std::vector<std::string>{"Counted"});
    EXPECT_EQ(ApiTest::RaisedMessage([&] { SetupCoroutine::InvokeStatic(nullptr, "Counted"_s, nullptr); }).substr(0, 22),
              "NullReferenceException");
    // The reverse of the check above: Ping needs an instance, so the static lookup must not match
    // it.
    EXPECT_EQ(ApiTest::RaisedMessage([&] { SetupCoroutine::InvokeStatic(TypeObjectOf<EventTest::Listener>(), "Ping"_s,
                                                                         nullptr); })
                  .substr(0, 22),
              "MissingMethodException");
}

// The engine's side: the helpers found by name when the scripting manager
// loaded, and nothing called when one is missing.
TEST_F(SetupCoroutineTest, TheEngineCallsTheHelpersItFoundAndSkipsMissingOnes)
{
    const CommonScriptingClasses& found = GetScriptingManager()->GetCommonClasses();
    Ref<EventTest::Listener> listener = AddScript<EventTest::Listener>(MakeObject("Listener"));
    EventTest::EventLog().clear();

    EXPECT_EQ(GetScriptRequiredComponents(found, NeedsTwo::GetClass()),
              (std::vector<ScriptingClass*>{ClassOf<KeltoEngine::Transform>(), ClassOf<EventTest::Listener>(),
                                            ClassOf<Middle>()}));
    // The managed answer is "Transform,null,null" in this case, and the engine's list keeps the
    // one real class.
    EXPECT_EQ(GetScriptRequiredComponents(found, NeedsTransform::GetClass()),
              std::vector<ScriptingClass*>{ClassOf<KeltoEngine::Transform>()}); // the null entries skipped
    EXPECT_EQ(GetScriptClassDisallowingMultipleInclusion(found, SingleLeaf::GetClass()), SingleMiddle::GetClass());
    EXPECT_TRUE(IsEditorScriptClass(found, EditorToolLeaf::GetClass()));
    ScriptingExceptionPtr exception = nullptr;
    // The boxed 4 goes in and a boxed 8 comes back. Unboxing relies on the call having returned an
    // object.
    EXPECT_EQ(Unbox<int32_t>(InvokeScriptMethodWithValue(found, listener.Get(), "Twice", BoxValue<int32_t>(4).Get(),
                                                         &exception)),
              8);
    EXPECT_EQ(exception, nullptr);
    {
        ConsoleCapture console;
        listener->failing = true;
        // A raised exception shows in three ways: the result is null, the exception is handed back
        // through the pointer, and its message is written to the console.
        EXPECT_EQ(InvokeScriptMethodWithValue(found, listener.Get(), "Fail", nullptr, &exception), nullptr);
        EXPECT_TRUE(Is<System::InvalidOperationException>(exception));
        EXPECT_TRUE(console.Contains("listener failed"));
    }

    // A copy, so that clearing entries below leaves the scripting manager's own table as it was. A
    // default ScriptingMethod stands for a helper that was not found.
    CommonScriptingClasses missing = found;
    missing.attributeHelperEngine_GetRequiredComponents = ScriptingMethod();
    missing.attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion = ScriptingMethod();
    missing.attributeHelperEngine_CheckIsEditorScript = ScriptingMethod();
    missing.setupCoroutine_InvokeMember = ScriptingMethod();
    // Fail has logged an entry by now, so the log must be cleared for the emptiness check at the
    // end to mean anything.
    EventTest::EventLog().clear();
    EXPECT_TRUE(GetScriptRequiredComponents(missing, NeedsTwo::GetClass()).empty());
    EXPECT_EQ(GetScriptClassDisallowingMultipleInclusion(missing, SingleLeaf::GetClass()), nullptr);
    EXPECT_FALSE(IsEditorScriptClass(missing, EditorToolLeaf::GetClass()));
    // The exception variable still holds the InvalidOperationException from the failing call. The
    // null check after this line thus proves that the call resets it even when there is no helper
    // to invoke.
    EXPECT_EQ(InvokeScriptMethodWithValue(missing, listener.Get(), "Ping", nullptr, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    // Ping logs its name when it runs, so an empty log shows that the method was not reached by
    // some other way.
    EXPECT_TRUE(EventTest::EventLog().empty());
}

// Adding a script component asks the managed helpers through the engine's
// component rules: requirements first, single-instance classes refused.
class ScriptAttributeRulesTest : public ObjectApiTest
{
protected:
    // Looks for an existing script before creating one, so that a class does not end up with two
    // script assets in the manager's list.
    void SetUp() override
    {
        ObjectApiTest::SetUp();
        // Required script classes are added only through a script of theirs.
        for (RtClass* klass : {ClassOf<Middle>(), ClassOf<EventTest::Listener>()})
            if (!FindScriptAssetForClass(GetScriptingManager()->GetScripts(), klass))
                CreateScriptAssetForClass(klass);
    }
    // Scripts live in the shared scripting manager and would otherwise carry over into later
    // tests. The list is wider than the one in SetUp because it also covers the classes the tests
    // add or give a script themselves; a class without a script is skipped.
    void TearDown() override
    {
        ObjectApiTest::TearDown();
        ScriptingManager* manager = GetScriptingManager();
        for (RtClass* klass : {ClassOf<Middle>(), ClassOf<EventTest::Listener>(), ClassOf<NeedsMiddle>(),
                               ClassOf<NeedsTwo>(), ClassOf<NeedsMore>(), ClassOf<NeedsAbstract>(),
                               ClassOf<SingleMiddle>(), ClassOf<SingleLeaf>(), ClassOf<BehaviourTest::AbstractLifecycle>()})
            if (ScriptAsset* script = FindScriptAssetForClass(manager->GetScripts(), klass))
                DestroySingleObject(script);
    }

    template<class T>
    static Ref<System::Type> TypeOf()
    {
        return TypeObjectOf<T>();
    }

    // "Transform,Middle,..." of the game object's components, in list order.
    static std::string ComponentNames(const Ref<KeltoEngine::GameObject>& gameObject)
    {
        // Asking for the base type Component returns the built-in components as well as the
        // scripts, so the names also show where Transform stands.
        Ref<Array<Component>> components = gameObject->GetComponents(TypeObjectOf<Component>());
        std::string names;
        for (int32_t i = 0; i < components->get_Length(); ++i)
            names += (i ? "," : "") + std::string(components[i]->GetRtClass()->name);
        return names;
    }
};

TEST_F(ScriptAttributeRulesTest, RequiredComponentsAreAddedFirstAndOnlyOnce)
{
    struct Case
    {
        Ref<System::Type> type;
        // The component list after the first addition. The requested class comes last, behind its
        // requirements.
        const char* components;
    };
    const Case cases[] = {
        // [Middle, null, null]: the nulls add nothing.
        {TypeOf<NeedsMiddle>(), "Transform,Middle,NeedsMiddle"},
        // Transform is there; the script requirements in declared order.
        {TypeOf<NeedsTwo>(), "Transform,Listener,Middle,NeedsTwo"},
        // NeedsTwo's own requirements are met by the entries pending before it.
        {TypeOf<NeedsMore>(), "Transform,Listener,Middle,NeedsTwo,NeedsMore"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.components);
        // A new game object for each row starts with just its Transform. That one already meets
        // the Transform requirement, so no second one may appear.
        Ref<KeltoEngine::GameObject> target = New<KeltoEngine::GameObject>();
        ConsoleCapture console;
        Ref<Component> added = target->AddComponent(c.type);
        ASSERT_TRUE(added);
        // The component handed back must be the requested one, not one of the requirements created
        // before it.
        EXPECT_EQ(added->GetType().Get(), c.type.Get());
        EXPECT_EQ(ComponentNames(target), c.components);
        EXPECT_EQ(console.Text(), "");
        // A second one: the requirements are met and not added again.
        ASSERT_TRUE(target->AddComponent(c.type));
        // For NeedsMiddle the list grows from "Transform,Middle,NeedsMiddle" to
        // "Transform,Middle,NeedsMiddle,NeedsMiddle": one new entry and no second Middle.
        EXPECT_EQ(ComponentNames(target), std::string(c.components) + "," + c.type->get_Name()->ToUtf8());
    }

    // A required script class without a script is passed over.
    Ref<KeltoEngine::GameObject> target = New<KeltoEngine::GameObject>();
    // Must come after the table, whose rows need Middle's script. TearDown copes with its absence,
    // and the next SetUp creates it again.
    DestroySingleObject(FindScriptAssetForClass(GetScriptingManager()->GetScripts(), ClassOf<Middle>()));
    ASSERT_TRUE(target->AddComponent(TypeOf<NeedsMiddle>()));
    EXPECT_EQ(ComponentNames(target), "Transform,NeedsMiddle");
}

TEST_F(ScriptAttributeRulesTest, ARequirementThatCannotBeAddedRefusesTheWholeAddition)
{
    // The abstract class needs a script here. Without one the requirement would be passed over, as
    // the test above shows for Middle, and the addition would succeed instead of being refused.
    CreateScriptAssetForClass(ClassOf<BehaviourTest::AbstractLifecycle>());
    Ref<KeltoEngine::GameObject> target = New<KeltoEngine::GameObject>();
    ConsoleCapture console;
    EXPECT_FALSE(target->AddComponent(TypeOf<NeedsAbstract>()));
    // The message names the abstract requirement, not the NeedsAbstract that was asked for, and
    // must appear once.
    EXPECT_EQ(console.Count("Can't add script behaviour AbstractLifecycle. The script class can't be abstract!"), 1)
        << console.Text();
    EXPECT_EQ(ComponentNames(target), "Transform"); // Middle, accepted before, is not created either
}

TEST_F(ScriptAttributeRulesTest, ASecondSingleInstanceComponentIsRefusedWithItsText)
{
    // The limit works across related classes, so a row gives the class already present and the
    // class added separately. In the last row a SingleLeaf blocks its own base SingleMiddle.
    struct Case
    {
        Ref<System::Type> present;
        Ref<System::Type> added;
        // The second line of the text appears in the rows where the component already present is
        // not the marked class itself, and it names the marked class that sets the limit.
        const char* refusal;
    };
    const Case cases[] = {
        {TypeOf<SingleMiddle>(), TypeOf<SingleMiddle>(),
         "Can't add 'SingleMiddle' to Holder because a 'SingleMiddle' is already added to the game object!"},
        {TypeOf<SingleLeaf>(), TypeOf<SingleLeaf>(),
         "Can't add 'SingleLeaf' to Holder because a 'SingleLeaf' is already added to the game object!\n"
         "A GameObject can only contain one 'SingleMiddle' component"},
        {TypeOf<SingleLeaf>(), TypeOf<SingleMiddle>(),
         "Can't add 'SingleMiddle' to Holder because a 'SingleLeaf' is already added to the game object!\n"
         "A GameObject can only contain one 'SingleMiddle' component"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.refusal);
        // The name is given because the refusal text quotes it as the target of the addition.
        Ref<KeltoEngine::GameObject> target = New<KeltoEngine::GameObject>(Ref<System::String>("Holder"_s));
        ASSERT_TRUE(target->AddComponent(c.present));
        // Starts after the first component is in place, so the counted message can only come from
        // the second addition.
        ConsoleCapture console;
        EXPECT_FALSE(target->AddComponent(c.added));
        EXPECT_EQ(console.Count(c.refusal), 1) << console.Text();
        // The refused component must leave nothing behind: the list is still the Transform and the
        // first component.
        EXPECT_EQ(ComponentNames(target), "Transform," + c.present->get_Name()->ToUtf8());
    }
    // A class outside the marked ancestry is not limited.
    Ref<KeltoEngine::GameObject> target = New<KeltoEngine::GameObject>();
    ASSERT_TRUE(target->AddComponent(TypeOf<SingleLeaf>()));
    // Middle derives straight from ScriptBehaviour and shares nothing but part of its name with
    // SingleMiddle, so it may join a SingleLeaf.
    EXPECT_TRUE(target->AddComponent(TypeOf<Middle>()));
}
