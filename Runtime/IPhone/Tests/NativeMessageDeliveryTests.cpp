// Native-plugin messages reaching scripts: the named active game object's
// scripts get the method with the text, a method without parameters is
// called without it, and a missing object or receiver is printed once and
// dropped. Runs on the object API tests' scripting set-up.
#include "Runtime/IPhone/NativeMessageDelivery.h"
#include "Runtime/PlatformServices/NativeMessageQueue.h"
#include "Runtime/PlatformServices/NativePluginMessages.h"
#include "Runtime/IPhone/PlatformServices.h"
#include "Runtime/PlatformServices/ScreenKeyboard.h"
#include "Runtime/IPhone/Tests/FakeShell.h"

#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

namespace DeliveryTest
{
using namespace Aotrun;

// A function-local static shared by the script handlers and the tests: the scripts have no other
// way to hand results back, so each handler appends one line here and the tests compare the whole
// list. It outlives a test, so SetUp has to clear it.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> s_Heard;
    return s_Heard;
}

// Receives plugin results; the first result of a purchase asks for a
// follow-up through the plugin entry, as plugin glue called by a script does.
class StoreListener : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(StoreListener, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, OnPurchase, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnFollowUp, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnReady, ());
    KELTO_METHOD(public, void, OnAmount, (float amount));
    KELTO_METHOD(public, void, OnAny, (Ref<System::Object> value));
};

// Logs before posting, and tells a null text apart from an empty one: null would read
// "OnPurchase(null)", an empty string reads "OnPurchase()".
void StoreListener::OnPurchase(Ref<System::String> text)
{
    Heard().push_back(get_name()->ToUtf8() + " OnPurchase(" + (text.Get() ? text->ToUtf8() : "null") + ")");
    // Posts to the queue while that queue is being delivered. The call does not run OnFollowUp
    // itself: the follow-ups are heard only after the messages already waiting.
    KeltoSendMessage("Store", "OnFollowUp", "receipt");
}

// Dereferences the text without a null check, which holds because its one sender, OnPurchase,
// passes a literal.
void StoreListener::OnFollowUp(Ref<System::String> text) { Heard().push_back("OnFollowUp(" + text->ToUtf8() + ")"); }
void StoreListener::OnReady() { Heard().push_back(get_name()->ToUtf8() + " OnReady"); }
void StoreListener::OnAmount(float amount) { Heard().push_back("OnAmount(" + std::to_string(amount) + ")"); }

// Describes what arrived: "null", a class name, or an array's elements.
std::string Describe(System::Object* value)
{
    if (!value)
        return "null";
    // Tested before the class name is used, as an array is an object too and would otherwise be
    // reported by its class alone. The elements are read as object pointers, so this suits arrays
    // of references, not arrays of raw numbers.
    if (auto* array = dynamic_cast<System::Array*>(value))
    {
        std::string text = "[";
        for (int32_t i = 0; i < array->Length(); ++i)
            text += (i ? " " : "") + Describe(static_cast<System::Object**>(array->ElementData())[i]);
        return text + "]";
    }
    return value->GetRtClass()->name;
}

void StoreListener::OnAny(Ref<System::Object> value) { Heard().push_back("OnAny " + Describe(value.Get())); }
} // namespace DeliveryTest

KELTO_REGISTER_CLASS(DeliveryTest::StoreListener, "Assembly-CSharp", "Tests", "StoreListener") {}

namespace
{
using DeliveryTest::Heard;
using DeliveryTest::StoreListener;

class NativeMessageDeliveryTest : public ObjectApiTest
{
protected:
    void SetUp() override
    {
        ObjectApiTest::SetUp();
        Heard().clear();
        // The queue is global. Messages left by an earlier test could otherwise reach this test's
        // "Store" object.
        GetNativeMessageQueue().TakeAll();
    }
    void TearDown() override
    {
        // Emptied while the base fixture's set-up still stands, so nothing stays queued for
        // objects that go away with it.
        GetNativeMessageQueue().TakeAll();
        ObjectApiTest::TearDown();
    }
    // Stands for one frame's delivery: hands the global queue to the same function the player
    // loop's entry is expected to reach.
    static void Frame() { SendMessage(GetNativeMessageQueue()); }
};
} // namespace

TEST_F(NativeMessageDeliveryTest, TextReachesEveryScriptWithTheMethodAndFollowUpsArriveTheSameFrame)
{
    Kelto::GameObject& store = MakeObject("Store");
    AddScript<StoreListener>(store);
    AddScript<StoreListener>(store);
    KeltoSendMessage("Store", "OnPurchase", "gems_100");
    // OnReady takes no parameter, so the text is dropped and the method still runs.
    KeltoSendMessage("Store", "OnReady", "ignored text");
    // Empty text must arrive as an empty string, not as null.
    KeltoSendMessage("Store", "OnPurchase", "");
    Frame();
    // Three messages to two scripts give the first six lines. OnPurchase ran four times among
    // them, and each of its four follow-ups again reaches both scripts, which gives eight more.
    // Order is part of the check: a message reaches both scripts before the next one starts.
    EXPECT_EQ(Heard(), (std::vector<std::string>{
                           "Store OnPurchase(gems_100)", "Store OnPurchase(gems_100)", "Store OnReady",
                           "Store OnReady", "Store OnPurchase()", "Store OnPurchase()",
                           // the four follow-ups posted by the handlers, each to both scripts
                           "OnFollowUp(receipt)", "OnFollowUp(receipt)", "OnFollowUp(receipt)", "OnFollowUp(receipt)",
                           "OnFollowUp(receipt)", "OnFollowUp(receipt)", "OnFollowUp(receipt)", "OnFollowUp(receipt)"}));
    // The follow-ups were taken in the same pass too, not left for the next frame.
    EXPECT_EQ(GetNativeMessageQueue().GetCount(), 0u);
}

TEST_F(NativeMessageDeliveryTest, ValuesOfEveryKindBecomeTheirManagedArgument)
{
    Kelto::GameObject& store = MakeObject("Store");
    AddScript<StoreListener>(store);
    // Goes past the queue and delivers directly, so that a value of any kind can be sent; the
    // plugin entry used elsewhere here passes text.
    auto send = [](const char* method, const NativeMessageValue& value) {
        NativeMessage message;
        message.objectName = "Store";
        message.methodName = method;
        message.value = value;
        DeliverNativeMessage(message);
    };
    NativeMessageValue integer;
    integer.kind = NativeMessageValue::kInteger;
    integer.intValue = 7;
    NativeMessageValue real;
    real.kind = NativeMessageValue::kFloat;
    real.floatValue = 2.5f;
    NativeMessageValue text;
    text.kind = NativeMessageValue::kString;
    // Left as constructed: a value without a kind, which stands for no argument.
    NativeMessageValue none;
    // Arrays nest; conversions deeper than ten levels give null.
    NativeMessageValue nested = integer;
    // Eleven arrays end up around the integer. The outer ten convert and the eleventh, the one
    // holding the integer, is too deep and becomes null, so the expected text has ten brackets
    // around "null" and no Int32.
    for (int depth = 0; depth < 11; ++depth)
    {
        NativeMessageValue outer;
        outer.kind = NativeMessageValue::kArray;
        outer.arrayValue = {nested};
        nested = outer;
    }
    NativeMessageValue mixed;
    mixed.kind = NativeMessageValue::kArray;
    mixed.arrayValue = {integer, real, text, none};

    // The integer 7 is converted to the method's float parameter; std::to_string then prints it
    // with six decimals.
    send("OnAmount", integer);
    send("OnAmount", real);
    send("OnAny", text);
    {
        // No argument: the invocation layer reports the missing parameter.
        ConsoleCapture console;
        // The method is not run, so the list below has no line for this send. Inside an array the
        // same value is no error: it becomes a null element, as the mixed array shows.
        send("OnAny", none);
        EXPECT_EQ(console.Count("Calling function OnAny with no parameters but the function requires 1."), 1);
    }
    send("OnAny", mixed);
    send("OnAny", nested);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"OnAmount(7.000000)", "OnAmount(2.500000)", "OnAny String",
                                                 "OnAny [Int32 Single String null]",
                                                 "OnAny [[[[[[[[[[null]]]]]]]]]]"}));
}

TEST_F(NativeMessageDeliveryTest, MissingTargetsArePrintedOnceAndDropped)
{
    Kelto::GameObject& hidden = MakeObject("Hidden");
    AddScript<StoreListener>(hidden);
    // An inactive object counts as not found, although its script has the method.
    hidden.SetActive(false);
    // Has no script, so the object is found but nothing on it receives the message.
    MakeObject("Plain");
    struct Case
    {
        const char* object;
        const char* method;
        const char* line;
    };
    const Case cases[] = {
        {"Nobody", "OnReady", "SendMessage: object Nobody not found!\n"},
        {"", "OnReady", "SendMessage: object  not found!\n"},
        {nullptr, "OnReady", "SendMessage: object  not found!\n"},
        {"Hidden", "OnReady", "SendMessage: object Hidden not found!\n"},
        {"Plain", "OnReady", "SendMessage: object Plain does not have receiver for function OnReady!\n"},
    };
    for (const Case& test : cases)
    {
        // A new capture for each case, and the whole text is compared: a second print, or one left
        // from the case before, would fail.
        ConsoleCapture console;
        KeltoSendMessage(test.object, test.method, "x");
        Frame();
        EXPECT_EQ(console.Text(), test.line);
    }
    // Nothing was kept for later: the object becoming active receives nothing.
    hidden.SetActive(true);
    ConsoleCapture console;
    Frame();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(console.Text(), "");
}

TEST_F(NativeMessageDeliveryTest, ThePlatformLayerInstallsDeliveryAndKeyboardHidingInThePlayerLoop)
{
    // Installing the platform services changes the global table, so the entries from before are
    // put back at the end.
    const PlayerServices saved = GetPlayerServices();
    IPhoneTest::ResetShell(); // the shell functions the installed entries may call
    InstallPlatformServices();
    // Static so that a lambda without captures can count in it. It keeps its value when the test
    // is repeated in one process, hence the separate reset.
    static int s_Hides = 0;
    s_Hides = 0;
    ScreenKeyboardShell keyboard;
    keyboard.hide = [] { ++s_Hides; };
    SetScreenKeyboardShell(keyboard);

    Kelto::GameObject& store = MakeObject("Store");
    AddScript<StoreListener>(store);
    KeltoSendMessage("Store", "OnReady", "");
    ASSERT_NE(GetPlayerServices().deliverNativePluginMessages, nullptr);
    // Delivery goes through the installed entry instead of Frame(), which shows that the entry is
    // wired to the same queue.
    GetPlayerServices().deliverNativePluginMessages();
    ASSERT_NE(GetPlayerServices().hideKeyboard, nullptr);
    GetPlayerServices().hideKeyboard();

    // An empty shell takes the counting hook out again before later tests run.
    SetScreenKeyboardShell(ScreenKeyboardShell());
    SetPlayerServices(saved);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Store OnReady"}));
    EXPECT_EQ(s_Hides, 1);
}
