/*
 * Builds the object model that the game object tests run on and gives them helpers to make scenes
 * and compare results. Set-up registers the test component classes, numbers the messages and ties
 * six of them to one recording handler. During a test that handler appends each delivery to a
 * single shared log and then runs the action the receiving component holds. Tests read the log to
 * check who was called and in what order, and clear it themselves when building the scene has
 * filled it.
 */
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <cmath>

KELTO_IMPLEMENT_OBJECT(RecordingComponent)
KELTO_IMPLEMENT_OBJECT(PlainComponent)
KELTO_IMPLEMENT_OBJECT(TestBehaviour)
KELTO_IMPLEMENT_OBJECT(TestRectTransform)

namespace
{
// One log serves all recorders, so the order of its entries is the order of delivery across
// components and game objects.
std::vector<std::string> s_MessageLog;

void Record(Object* receiver, int32_t messageIndex, MessageData& data)
{
    // The cast holds because SetUp registers this handler for RecordingComponent's class only.
    RecordingComponent& component = *static_cast<RecordingComponent*>(receiver);
    // A recorder labelled "rec" gives "rec OnLayersChanged", and an int argument of 1 adds " 0x1".
    // Without a label the name of the game object takes its place.
    std::string entry = (component.label.empty() ? std::string(component.GetName()) : component.label) + " " +
                        GetMessageName(messageIndex);
    if (data.type == kMessageParameterInt)
        entry += FormatString(" 0x%x", data.GetInt());
    // Written before the action runs, so messages that the action sends come later in the log than
    // the one that caused them.
    s_MessageLog.push_back(entry);
    // A copy: the action may destroy the component that holds it.
    if (std::function<void(int32_t)> action = component.onMessage)
        action(messageIndex);
}
} // namespace

std::vector<std::string>& MessageLog() { return s_MessageLog; }

::testing::AssertionResult VectorsNear(const Vector3f& a, const Vector3f& b, float epsilon)
{
    for (int i = 0; i < 3; ++i)
    {
        // Written as a negated "within" test so that a NaN element, which fails any comparison,
        // counts as a difference. MatricesNear does the same.
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                                 << b.y << ", " << b.z << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatricesNear(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
    {
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // and its absolute value lets q and -q match. Identity against a 90 degree turn gives about
    // 0.707 and fails, while the default epsilon accepts rotations up to about 1.6 degrees apart.
    if (std::fabs(std::fabs(Dot(a, b)) - 1.0f) <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// The line break is part of the comparison, so a longer message that merely starts with the same
// words is not counted.
int CountLogged(const ConsoleCapture& capture, const std::string& message)
{
    int count = 0;
    for (const ConsoleCapture::Write& write : capture.Writes())
    {
        // A log entry is the message, then a line with where it came from.
        if (write.text.compare(0, message.size() + 1, message + "\n") == 0)
            ++count;
    }
    return count;
}

// The order matters: classes and message identifiers are registered first, since the handler
// registration refers to both, and the handler tables are built last, when the handlers are in
// place.
void GameObjectTest::SetUp()
{
    ObjectModelTest::SetUp();
    RegisterClassCallbacks(RecordingComponent::kClassID, &RecordingComponent::RegisterClass, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(PlainComponent::kClassID, &PlainComponent::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TestBehaviour::kClassID, &TestBehaviour::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TestRectTransform::kClassID, &TestRectTransform::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    RegisterAllMessageIdentifiers();
    InitializeMessageHandlers();
    RunClassInitHooks();
    // OnTriggerEnter is left out of this list, and a test relies on a recorder not handling it.
    for (const MessageIdentifier* message :
         {&kOnTransformChanged, &kOnTransformParentChanged, &kOnBeforeTransformParentChanged,
          &kOnTransformChildrenChanged, &kOnLayersChanged, &kOnDidAddComponent})
        RegisterMessageHandler(RecordingComponent::kClassID, *message, &Record, 0);
    RunClassPostInitHooks();
    BuildMessageHandlers();
    s_MessageLog.clear();
}

void GameObjectTest::TearDown()
{
    ObjectModelTest::TearDown();
    // Released after the base tear-down, so the identifiers are still there while that runs.
    ReleaseMessageIdentifierList();
}

Kelto::GameObject& GameObjectTest::MakeObject(const char* name)
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObjectWithName(name);
    EXPECT_NE(gameObject, nullptr);
    return *gameObject;
}

Transform& GameObjectTest::MakeChild(const char* name, Transform& parent)
{
    Transform& child = *MakeObject(name).GetTransform();
    EXPECT_TRUE(child.SetParent(&parent, Transform::kKeepLocalValues));
    return child;
}

// Callers finish the object themselves: one test wakes it with AwakeAfterLoad, another adds a
// Transform and then activates it.
Kelto::GameObject& GameObjectTest::MakeBareObject(const char* name)
{
    auto* gameObject =
        static_cast<Kelto::GameObject*>(Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kRegisterNow));
    gameObject->SetName(name);
    gameObject->ResetToDefaults();
    return *gameObject;
}

// Attaches the component directly, because Kelto::AddComponent creates the component itself and
// would leave no moment to set the label first.
RecordingComponent& GameObjectTest::AddRecorder(Kelto::GameObject& gameObject, const std::string& label)
{
    // Labelled before it is added, so that it names itself in the add message.
    RecordingComponent& recorder = MakeLoose<RecordingComponent>();
    recorder.label = label;
    gameObject.AddComponentInternal(recorder);
    return recorder;
}

Kelto::Component* GameObjectTest::AddComponentOrFail(Kelto::GameObject& gameObject, int32_t classID)
{
    std::string error;
    // The service explains a refusal through the error string, which is then printed with the test
    // failure.
    Kelto::Component* component = Kelto::AddComponent(gameObject, classID, &error);
    EXPECT_NE(component, nullptr) << error;
    return component;
}
