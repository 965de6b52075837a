// The messages a tween sends and the conflicts between tweens of one kind on
// one object.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

using namespace TweeningTest;
using KeltoEngine::GameObject;
using Lines = std::vector<std::string>;

namespace
{
using TweenMessageTest = TweenTest;

// Launches tweens with message entries or in conflicting pairs, steps the clock, and judges them
// by the probes' trace, the console and the registry. Messages reduces a trace to its message
// lines without their times, so the cases can list plain names. Trace and registry are shared by
// all the tweens in a test, so each case has to drain or empty them before the next one starts.
Lines Messages(const Lines& trace)
{
    // "A.OnStep t=0.2" becomes "A.OnStep", while "A apply 0" is dropped. For a line without " t="
    // find returns npos, and substr then keeps the whole line.
    Lines messages;
    for (const std::string& line : trace)
        if (line.find(".On") != std::string::npos)
            messages.push_back(line.substr(0, line.find(" t=")));
    return messages;
}
} // namespace

TEST_F(TweenMessageTest, MessagesGoToTheirReceiverWithTheirArgument)
{
    UseProbeKind("move", "to");
    UseProbeKind("value", "float");
    Ref<GameObject> a = NewObject("A");
    Ref<GameObject> other = NewObject("Other");
    AddProbe(a);
    AddProbe(a); // every script of the receiver with the method
    AddProbe(other);
    struct Case
    {
        const char* label;
        Ref<Hashtable> extra;
        Lines expected;
    };
    // With a duration of one frame, a move tween applies 0 in its first frame and finishes in the
    // next, and only the first sends an update message. "A.OnStep" is listed twice because A
    // carries two probes. The child tween case expects silence even though its childtween entry is
    // false.
    const Case cases[] = {
        {"own object", Tweener::Hash("updatecallback"_s, "OnStep"_s),
         {"A.OnStep", "A.OnStep"}},
        {"another receiver, an argument",
         Tweener::Hash("updatecallback"_s, "OnValue"_s, "updatecallbacktarget"_s, other, "updatecallbackparam"_s, 7),
         {"Other.OnValue 7"}},
        {"child tweens stay silent",
         Tweener::Hash("startcallback"_s, "OnBegin"_s, "updatecallback"_s, "OnStep"_s, "completecallback"_s,
                       "OnEnd"_s, "childtween"_s, false),
         {}},
        {"a method nobody has", Tweener::Hash("completecallback"_s, "Missing"_s), {}},
    };
    for (const Case& c : cases)
    {
        // The same table, not a copy: the entries set below land in the case's own table, which is
        // used only once.
        Ref<Hashtable> table = c.extra;
        table->set_Item("duration"_s.Get(), BoxValue(0.1f).Get());
        table->set_Item("kind"_s.Get(), "move"_s.Get());
        table->set_Item("mode"_s.Get(), "to"_s.Get());
        Tweener::Launch(a, Tweener::CleanArgs(table));
        // Opened after the launch, so it covers just the frames. A method that nobody has must
        // leave no text either.
        ConsoleCapture console;
        for (int frame = 0; frame < 3; ++frame)
            Frame(0.1);
        EXPECT_EQ(Messages(TakeTrace()), c.expected) << c.label;
        EXPECT_EQ(console.Text(), "") << c.label;
        EXPECT_EQ(RegistryCount(), 0) << c.label;
    }

    // A value tween sends its update message once more at the finish.
    LaunchKind(a, "value", "float", "duration"_s, 0.1f, "updatecallback"_s, "OnStep"_s, "updatecallbacktarget"_s,
               other);
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.1);
    // One message from the step at 0 and one from the finish; Other has a single probe, so neither
    // is doubled.
    EXPECT_EQ(Messages(TakeTrace()), (Lines{"Other.OnStep", "Other.OnStep"}));
}

TEST_F(TweenMessageTest, AMessageNamedByAnythingButAStringEndsTheTween)
{
    UseProbeKind("move", "to");
    Ref<GameObject> a = NewObject("A");
    ConsoleCapture console;
    // The callback entry is a boxed integer, which the launch accepts; the error comes in the
    // first frame, when the message is due.
    LaunchKind(a, "move", "to", "duration"_s, 1.0f, "startcallback"_s, 5);
    Frame(0.1);
    EXPECT_EQ(console.Count("must be named by a method name"), 1);
    // The component is checked for only after another frame, which gives its destruction time to
    // complete.
    Frame(0.1);
    EXPECT_TRUE(TweensOn(a).empty());
    EXPECT_EQ(RegistryCount(), 0) << "the destroyed component's table goes with it";
}

TEST_F(TweenMessageTest, ANewTweenReplacesAChangedOneOfItsKindAndYieldsToTheSame)
{
    UseProbeKind("move", "to");
    UseProbeKind("move", "offset");
    UseProbeKind("scale", "to");
    UseProbeKind("value", "float");
    struct Case
    {
        const char* label;
        bool valueFirst;        // a value tween precedes both in component order
        const char* secondKind;
        const char* secondMode;
        float secondDuration;
        // Which of the two run after the second began.
        bool firstRuns, secondRuns;
    };
    // The second tween is set against a first move of 2 s with x at 1. Equal entries make the
    // newcomer yield, while a duration of 3 makes it replace the first. A different kind or mode
    // is no conflict, and a value tween earlier on the object lets even an equal move run.
    const Case cases[] = {
        {"the same table", false, "move", "to", 2.0f, true, false},
        {"a changed duration", false, "move", "to", 3.0f, false, true},
        {"another mode", false, "move", "offset", 2.0f, true, true},
        {"another kind", false, "scale", "to", 2.0f, true, true},
        {"a value tween stops the check", true, "move", "to", 2.0f, true, true},
    };
    for (const Case& c : cases)
    {
        Ref<GameObject> a = NewObject("A");
        if (c.valueFirst)
            LaunchKind(a, "value", "float", "duration"_s, 9.0f);
        LaunchKind(a, "move", "to", "duration"_s, 2.0f, "x"_s, 1.0f);
        // The newest table sits at index 0, so this is the move's table even when a value tween
        // was launched before it.
        Ref<Hashtable> firstTable = Cast<Hashtable>(Tweener::Statics().registry->get_Item(0));
        Frame(0.1);
        LaunchKind(a, c.secondKind, c.secondMode, "duration"_s, c.secondDuration, "x"_s, 1.0f);
        Frame(0.1);
        // The second frame lets the loser's component and table disappear before they are counted.
        Frame(0.1);
        Aotrun::GcVector<Ref<Tweener>> tweens = TweensOn(a);
        bool firstRuns = false, secondRuns = false;
        for (const Ref<Tweener>& tween : tweens)
        {
            if (tween->kind->ToUtf8() == "value")
                continue;
            (tween->args.Get() == firstTable.Get() ? firstRuns : secondRuns) = tween->running;
        }
        EXPECT_EQ(firstRuns, c.firstRuns) << c.label;
        EXPECT_EQ(secondRuns, c.secondRuns) << c.label;
        // A changed duration leaves 0 + 0 + 1 = 1 table; the value tween case leaves 1 + 1 + 1 =
        // 3.
        EXPECT_EQ(RegistryCount(), int(c.valueFirst) + int(c.firstRuns) + int(c.secondRuns)) << c.label;
        KeltoEngine::Object::DestroyImmediate(a);
        // The next case reads index 0 and counts tables, so nothing may be left over.
        Tweener::Statics().registry->Clear();
        TakeTrace();
    }
}
