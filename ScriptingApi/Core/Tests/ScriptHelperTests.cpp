// The helpers the engine calls by name: attribute questions about script
// classes, and calls by name with one value.
#include "ScriptingApi/Attributes/RequiredComponentAttribute.h"
#include "ScriptingApi/Attributes/ScriptClassMarkers.h"
#include "ScriptingApi/Core/AttributeHelperEngine.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Coroutine.h"
#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"
#include "ScriptingApi/Events/Tests/EventTestClasses.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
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
#undef KELTO_HELPER_TEST_CLASS
} // namespace HelperTest

KELTO_REGISTER_CLASS(HelperTest::NeedsTransform, "HelperTests", "HelperTests", "NeedsTransform")
{
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>({Aotrun::ClassOf<KeltoEngine::Transform>()});
}
KELTO_REGISTER_CLASS(HelperTest::Middle, "HelperTests", "HelperTests", "Middle") {}
KELTO_REGISTER_CLASS(HelperTest::DeepNeedsTransform, "HelperTests", "HelperTests", "DeepNeedsTransform")
{
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>({Aotrun::ClassOf<KeltoEngine::Transform>()});
}
KELTO_REGISTER_CLASS(HelperTest::NeedsTwo, "HelperTests", "HelperTests", "NeedsTwo")
{
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>({Aotrun::ClassOf<KeltoEngine::Transform>()});
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>(
        {Aotrun::ClassOf<EventTest::Listener>(), Aotrun::ClassOf<HelperTest::Middle>()});
}
KELTO_REGISTER_CLASS(HelperTest::NeedsMore, "HelperTests", "HelperTests", "NeedsMore")
{
    c.AttributeOfTypes<KeltoEngine::RequiredComponentAttribute>(
        {Aotrun::ClassOf<EventTest::Listener>(), Aotrun::ClassOf<HelperTest::Middle>(),
         Aotrun::ClassOf<HelperTest::NeedsTwo>()});
}
KELTO_REGISTER_CLASS(HelperTest::SingleMiddle, "HelperTests", "HelperTests", "SingleMiddle")
{
    c.Attribute<KeltoEngine::DisallowMultipleInclusionAttribute>();
}
KELTO_REGISTER_CLASS(HelperTest::SingleTop, "HelperTests", "HelperTests", "SingleTop")
{
    c.Attribute<KeltoEngine::DisallowMultipleInclusionAttribute>();
}
KELTO_REGISTER_CLASS(HelperTest::SingleLeaf, "HelperTests", "HelperTests", "SingleLeaf") {}
KELTO_REGISTER_CLASS(HelperTest::EditorTool, "HelperTests", "HelperTests", "EditorTool")
{
    c.Attribute<KeltoEngine::EditorScriptAttribute>();
}
KELTO_REGISTER_CLASS(HelperTest::EditorToolLeaf, "HelperTests", "HelperTests", "EditorToolLeaf") {}

namespace
{
using namespace HelperTest;
using KeltoEngine::AttributeHelperEngine;
using KeltoEngine::SetupCoroutine;

// "Name,Name,null" of a type array; "none" for null.
std::string Names(Ref<AttributeHelperEngine::TypeArray> types)
{
    if (!types)
        return "none";
    std::string names;
    for (int32_t i = 0; i < types->Length(); ++i)
        names += (i ? "," : "") + (types[i] ? types[i]->get_Name()->ToUtf8() : std::string("null"));
    return names;
}

std::string NameOf(Ref<System::Type> type) { return type ? type->get_Name()->ToUtf8() : "none"; }
} // namespace

TEST(AttributeHelperEngine, AnswersFromTheAttributesOfTheClassAndItsAncestors)
{
    struct Case
    {
        RtClass* klass;
        const char* required;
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
    for (const Case& c : cases)
    {
        Ref<System::Type> type = System::Type::FromClass(c.klass);
        SCOPED_TRACE(NameOf(type));
        EXPECT_EQ(Names(AttributeHelperEngine::GetRequiredComponents(type)), c.required);
        EXPECT_EQ(NameOf(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(type)), c.single);
        EXPECT_EQ(AttributeHelperEngine::CheckIsEditorScript(type), c.editor);
    }
}

class SetupCoroutineTest : public ObjectApiTest
{
};

TEST_F(SetupCoroutineTest, CallsAMethodByNameWithTheValueOrWithoutArguments)
{
    Ref<EventTest::Listener> listener = AddScript<EventTest::Listener>(MakeObject("Listener"));
    EventTest::EventLog().clear();
    struct Case
    {
        const char* method;
        Ref<System::Object> value;
        const char* result;  // the raised exception's class, or the result's text
        const char* logged;
    };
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
        const std::string raised = ApiTest::RaisedMessage([&] {
            outcome = EventTest::Text(SetupCoroutine::InvokeMember(listener, System::String::New(c.method), c.value).Get());
        });
        EXPECT_EQ(raised == "nothing" ? outcome : raised.substr(0, raised.find(':')), c.result);
        EXPECT_EQ(EventTest::EventLog(), c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    }
    listener->failing = true;
    EXPECT_EQ(ApiTest::RaisedMessage([&] { SetupCoroutine::InvokeMember(listener, "Fail"_s, nullptr); }),
              "InvalidOperationException: listener failed");
    EXPECT_EQ(ApiTest::RaisedMessage([&] { SetupCoroutine::InvokeMember(nullptr, "Ping"_s, nullptr); }).substr(0, 22),
              "NullReferenceException");

    EventTest::EventLog().clear();
    SetupCoroutine::InvokeStatic(TypeObjectOf<EventTest::Listener>(), "Counted"_s, nullptr);
    EXPECT_EQ(EventTest::EventLog(), std::vector<std::string>{"Counted"});
    EXPECT_EQ(ApiTest::RaisedMessage([&] { SetupCoroutine::InvokeStatic(nullptr, "Counted"_s, nullptr); }).substr(0, 22),
              "NullReferenceException");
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
    EXPECT_EQ(GetScriptRequiredComponents(found, NeedsTransform::GetClass()),
              std::vector<ScriptingClass*>{ClassOf<KeltoEngine::Transform>()}); // the null entries skipped
    EXPECT_EQ(GetScriptClassDisallowingMultipleInclusion(found, SingleLeaf::GetClass()), SingleMiddle::GetClass());
    EXPECT_TRUE(IsEditorScriptClass(found, EditorToolLeaf::GetClass()));
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(Unbox<int32_t>(InvokeScriptMethodWithValue(found, listener.Get(), "Twice", BoxValue<int32_t>(4).Get(),
                                                         &exception)),
              8);
    EXPECT_EQ(exception, nullptr);
    {
        ConsoleCapture console;
        listener->failing = true;
        EXPECT_EQ(InvokeScriptMethodWithValue(found, listener.Get(), "Fail", nullptr, &exception), nullptr);
        EXPECT_TRUE(Is<System::InvalidOperationException>(exception));
        EXPECT_TRUE(console.Contains("listener failed"));
    }

    CommonScriptingClasses missing = found;
    missing.attributeHelperEngine_GetRequiredComponents = ScriptingMethod();
    missing.attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion = ScriptingMethod();
    missing.attributeHelperEngine_CheckIsEditorScript = ScriptingMethod();
    missing.setupCoroutine_InvokeMember = ScriptingMethod();
    EventTest::EventLog().clear();
    EXPECT_TRUE(GetScriptRequiredComponents(missing, NeedsTwo::GetClass()).empty());
    EXPECT_EQ(GetScriptClassDisallowingMultipleInclusion(missing, SingleLeaf::GetClass()), nullptr);
    EXPECT_FALSE(IsEditorScriptClass(missing, EditorToolLeaf::GetClass()));
    EXPECT_EQ(InvokeScriptMethodWithValue(missing, listener.Get(), "Ping", nullptr, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_TRUE(EventTest::EventLog().empty());
}
