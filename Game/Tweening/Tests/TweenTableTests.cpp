// Argument tables: Hash, CleanArgs, Launch and Dispose, the registry, the
// dispatcher's rows, reading a table at wake, and identifiers.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Core/Transform.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <set>

using namespace TweeningTest;
using Game::EaseKind;
using Game::LoopMode;
using Game::NamedColour;
using KeltoEngine::GameObject;

namespace
{
// Builds argument tables and follows them through the Tweener: Hash pairs the values, CleanArgs
// normalises them, Launch puts the table at the front of the shared registry, and the component
// takes its settings from it on waking. Many tests look at the tween right after the launch,
// before a frame has run, and use a long delay to keep it from starting. Where a frame does run,
// probe kinds stand in for the real generators and appliers and write a trace. They must be set up
// before the launch that uses them.
Ref<System::Object> At(const Ref<Hashtable>& table, const char* key)
{
    return table->get_Item(System::String::New(key).Get());
}

// Compares the class itself, so a boxed int or double does not pass as a float. Null gives false.
template<class T>
bool HoldsExactly(const Ref<System::Object>& value)
{
    return value && value->GetRtClass() == ClassOf<T>();
}

using TweenTableTest = TweenTest;
} // namespace

// The two kinds of bad input end differently: an odd list logs and returns null, a repeated key
// raises.
TEST_F(TweenTableTest, HashPairsKeysWithValuesAndRefusesAnOddList)
{
    EXPECT_EQ(Tweener::Hash(Array<System::Object>::New(0))->Count(), 0);
    Ref<Hashtable> pairs = Tweener::Hash("x"_s, 1.5f, "name"_s, "a"_s);
    ASSERT_TRUE(pairs);
    EXPECT_EQ(pairs->Count(), 2);
    EXPECT_EQ(Unbox<float>(At(pairs, "x").Get()), 1.5f);

    ConsoleCapture console;
    // Three entries leave "y" without a value, so no table comes back, not even one holding the
    // finished pair.
    EXPECT_FALSE(Tweener::Hash("x"_s, 1.5f, "y"_s));
    EXPECT_EQ(console.Count("key-value list is incomplete"), 1);
    // Raised hands back the text of the exception, so the class name is looked for within it.
    EXPECT_NE(Raised([] { Tweener::Hash("x"_s, 1.0f, "x"_s, 2.0f); }).find("System.ArgumentException"),
              std::string::npos);
}

// The result is a new table, but the numbers are also converted in the caller's own table. Code
// that reuses a table after a launch sees floats where it had put ints.
TEST_F(TweenTableTest, CleanArgsTurnsNumbersIntoFloatsAndLowersKeys)
{
    // Four kinds of value under mixed-case keys: an int and a double, which become floats, and a
    // 64-bit integer and a string, which stay as they are.
    Ref<Hashtable> caller =
        Tweener::Hash("Duration"_s, int32_t(2), "half"_s, 0.5, "big"_s, int64_t(7), "NAME"_s, "Mixed"_s);
    Ref<Hashtable> clean = Tweener::CleanArgs(caller);
    ASSERT_TRUE(clean);
    EXPECT_NE(clean.Get(), caller.Get());
    EXPECT_EQ(clean->Count(), 4);
    // Both tables hold the float, the caller's under its own key.
    ASSERT_TRUE(HoldsExactly<float>(At(clean, "duration")));
    EXPECT_EQ(Unbox<float>(At(clean, "duration").Get()), 2.0f);
    ASSERT_TRUE(HoldsExactly<float>(At(caller, "Duration")));
    EXPECT_EQ(Unbox<float>(At(caller, "Duration").Get()), 2.0f);
    // Lookup is case-sensitive, so the key as the caller wrote it is gone from the lowered table.
    EXPECT_FALSE(At(clean, "Duration"));
    ASSERT_TRUE(HoldsExactly<float>(At(clean, "half")));
    EXPECT_EQ(Unbox<float>(At(clean, "half").Get()), 0.5f);
    ASSERT_TRUE(HoldsExactly<int64_t>(At(clean, "big")));
    EXPECT_EQ(Unbox<int64_t>(At(clean, "big").Get()), 7);
    EXPECT_EQ(Cast<System::String>(At(clean, "name"))->ToUtf8(), "Mixed"); // values keep their case

    // Two different keys for Hash, which accepts them. Lowering makes both "delay", and the second
    // one then collides.
    Ref<Hashtable> clash = Tweener::Hash("Delay"_s, 1.0f, "delay"_s, 2.0f);
    EXPECT_NE(Raised([&] { Tweener::CleanArgs(clash); }).find("System.ArgumentException"), std::string::npos);
}

// Covers the order of the registry, the entries a launch fills in, and that disposing of a tween
// twice takes out one table.
TEST_F(TweenTableTest, LaunchRegistersTheTableAndDisposeRemovesItOnce)
{
    UseProbeKind("move", "to");
    Ref<GameObject> a = NewObject("A");
    Ref<GameObject> b = NewObject("B");
    // The delay of 5 seconds keeps both tweens waiting, since the test runs 0.1 seconds in all.
    LaunchKind(a, "move", "to", "tweenid"_s, "mine"_s, "delay"_s, 5.0f);
    LaunchKind(b, "move", "to", "delay"_s, 5.0f);
    ASSERT_EQ(RegistryCount(), 2);
    // Newest first; a launch adds an id and the target when absent.
    Ref<Hashtable> newest = Cast<Hashtable>(Tweener::Statics().registry->get_Item(0));
    EXPECT_EQ(Cast<GameObject>(At(newest, "target")), b);
    EXPECT_EQ(Cast<System::String>(At(newest, "tweenid"))->Length(), 15);

    Aotrun::GcVector<Ref<Tweener>> tweens = TweensOn(a);
    ASSERT_EQ(tweens.size(), 1u);
    EXPECT_EQ(tweens[0]->tweenId->ToUtf8(), "mine");
    // The launch for B pushed this table from index 0 to index 1. The tween holds the registered
    // table itself, not a copy.
    EXPECT_EQ(tweens[0]->args.Get(), Tweener::Statics().registry->get_Item(1).Get());
    tweens[0]->Dispose();
    // The second call finds its table gone and must leave the registry as it is. Removing by
    // position here would take B's table.
    tweens[0]->Dispose();
    ASSERT_EQ(RegistryCount(), 1);
    EXPECT_EQ(Tweener::Statics().registry->get_Item(0).Get(), newest.Get());
    // The registry entry goes at once, while the component is checked after a frame has passed.
    Frame(0.1);
    EXPECT_TRUE(TweensOn(a).empty());
}

// Both tables name the same target, so the target alone cannot tell them apart.
TEST_F(TweenTableTest, TweensLaunchedInOneFrameEachReadTheirOwnTable)
{
    UseProbeKind("move", "to");
    Ref<GameObject> a = NewObject("A");
    LaunchKind(a, "move", "to", "tweenname"_s, "first"_s, "duration"_s, 2);
    LaunchKind(a, "move", "to", "tweenname"_s, "second"_s, "duration"_s, 3);
    // No frame has run yet: name, duration and table are already settled when each launch returns.
    // The whole numbers 2 and 3 arrive as floats.
    Aotrun::GcVector<Ref<Tweener>> tweens = TweensOn(a);
    ASSERT_EQ(tweens.size(), 2u);
    EXPECT_EQ(tweens[0]->tweenName->ToUtf8(), "first");
    EXPECT_EQ(tweens[0]->duration, 2.0f);
    EXPECT_EQ(tweens[1]->tweenName->ToUtf8(), "second");
    EXPECT_EQ(tweens[1]->duration, 3.0f);
    EXPECT_NE(tweens[0]->args.Get(), tweens[1]->args.Get());
}

// Looks rows up without launching anything and compares the names stored in them, so a row that
// pairs the wrong generator and applier is caught by name.
TEST_F(TweenTableTest, EveryKindAndModeFindsItsGeneratorAndApplier)
{
    struct Case
    {
        const char* kind;
        const char* mode;
        // Decides between the two rows of "move" and "to": a path is followed when it is true, a
        // single target when it is false. The rect, move by offset and oneShot cases set it too
        // and still find their usual row.
        bool path;
        const char* generator; // null: no row
        const char* applier;
    };
    // Rows may share a function: the three scale modes compute their targets differently but end
    // in one applier, and so do rotating by offset and by multiply.
    const Case cases[] = {
        {"value", "float", false, "GenerateFloatTargets", "ApplyFloatTargets"},
        {"value", "vector2", false, "GenerateVector2Targets", "ApplyVector2Targets"},
        {"value", "vector3", false, "GenerateVector3Targets", "ApplyVector3Targets"},
        {"value", "colour", false, "GenerateColourValueTargets", "ApplyColourValueTargets"},
        {"value", "rect", true, "GenerateRectTargets", "ApplyRectTargets"},
        {"colour", "to", false, "GenerateColourTargets", "ApplyColourTargets"},
        {"audio", "to", false, "GenerateAudioTargets", "ApplyAudioTargets"},
        {"move", "to", true, "GeneratePathTargets", "ApplyPathTargets"},
        {"move", "to", false, "GenerateMoveToTargets", "ApplyMoveToTargets"},
        {"move", "offset", true, "GenerateMoveRelativeTargets", "ApplyMoveRelativeTargets"},
        {"move", "multiply", false, "GenerateMoveRelativeTargets", "ApplyMoveRelativeTargets"},
        {"scale", "to", false, "GenerateScaleTargets", "ApplyScaleTargets"},
        {"scale", "multiply", false, "GenerateScaleMultiplyTargets", "ApplyScaleTargets"},
        {"scale", "offset", false, "GenerateScaleOffsetTargets", "ApplyScaleTargets"},
        {"rotate", "to", false, "GenerateRotateToTargets", "ApplyRotateToTargets"},
        {"rotate", "offset", false, "GenerateRotateOffsetTargets", "ApplyRotateRelativeTargets"},
        {"rotate", "multiply", false, "GenerateRotateMultiplyTargets", "ApplyRotateRelativeTargets"},
        {"shake", "position", false, "GenerateShakePositionTargets", "ApplyShakePositionTargets"},
        {"shake", "scale", false, "GenerateShakeScaleTargets", "ApplyShakeScaleTargets"},
        {"shake", "rotation", false, "GenerateShakeRotationTargets", "ApplyShakeRotationTargets"},
        {"punch", "position", false, "GeneratePunchPositionTargets", "ApplyPunchPositionTargets"},
        {"punch", "rotation", false, "GeneratePunchRotationTargets", "ApplyPunchRotationTargets"},
        {"punch", "scale", false, "GeneratePunchScaleTargets", "ApplyPunchScaleTargets"},
        {"look", "to", false, "GenerateLookTargets", "ApplyLookTargets"},
        {"oneShot", nullptr, false, "GenerateOneShotTargets", "ApplyOneShotTargets"},
        {"oneShot", "anything", true, "GenerateOneShotTargets", "ApplyOneShotTargets"},
        // No row: a mode of another kind, a missing mode, words in another
        // case, a missing or unknown kind.
        {"colour", "offset", false, nullptr, nullptr},
        {"move", nullptr, false, nullptr, nullptr},
        {"Move", "to", false, nullptr, nullptr},
        {"move", "To", false, nullptr, nullptr},
        {nullptr, "to", false, nullptr, nullptr},
        {"spin", "to", false, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        // A missing word is passed as a null pointer, not as an empty string.
        Game::TweenDispatchRow* row =
            Game::FindTweenDispatchRow(c.kind ? System::String::New(c.kind).Get() : nullptr,
                                       c.mode ? System::String::New(c.mode).Get() : nullptr, c.path);
        // A std::string must not be built from a null pointer, so missing words are spelled out
        // for the failure message.
        const std::string label = std::string(c.kind ? c.kind : "null") + "/" + (c.mode ? c.mode : "null");
        if (!c.generator)
        {
            EXPECT_EQ(row, nullptr) << label;
            continue;
        }
        // An assertion and not an expectation, because the lines below read through the pointer.
        ASSERT_NE(row, nullptr) << label;
        EXPECT_EQ(std::string(row->generatorName), std::string("Tweener::") + c.generator) << label;
        EXPECT_EQ(std::string(row->applierName), std::string("Tweener::") + c.applier) << label;
    }
}

// Three objects take the three ways through the dispatcher: a normal start, a generator that
// disposes of its own tween, and a kind and mode without a row.
TEST_F(TweenTableTest, DispatcherInstallsTheApplierUnlessTheGeneratorDisposed)
{
    UseProbeKind("scale", "to");
    UseDisposingKind("look", "to");
    Ref<GameObject> a = NewObject("A");
    Ref<GameObject> b = NewObject("B");
    Ref<GameObject> c = NewObject("C");
    LaunchKind(a, "scale", "to");
    LaunchKind(b, "look", "to");
    LaunchKind(c, "colour", "offset"); // no row: runs its time, setting nothing
    Frame(0.1);
    // Both generators come before A's first step at progress 0. B has no apply entry because it
    // was disposed of, and C leaves no entry at all.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"A generate", "B generate disposes", "A apply 0"}));
    EXPECT_TRUE(TweensOn(a)[0]->applyStep);
    EXPECT_TRUE(TweensOn(a)[0]->running);
    EXPECT_TRUE(TweensOn(c)[0]->running);
    // C counts as running although it has no step to apply; the loop below relies on that to see
    // it end.
    EXPECT_FALSE(TweensOn(c)[0]->applyStep);
    EXPECT_TRUE(TweensOn(b).empty());
    EXPECT_EQ(RegistryCount(), 2);
    // Twelve more frames make 1.3 seconds in all, past the default duration of 1.
    for (int frame = 0; frame < 12; ++frame)
        Frame(0.1);
    EXPECT_TRUE(TweensOn(c).empty()) << "a tween without applier still ends";
    EXPECT_EQ(RegistryCount(), 0);
}

// The launch uses "multiply" with a duration of 0, so the tween passes through the ordinary start
// and finish within a few frames and takes its table with it.
TEST_F(TweenTableTest, WarmUpLaunchesAnEmptyMoveThatLeavesTheObjectInPlace)
{
    Ref<GameObject> a = NewObject("A");
    a->get_transform()->set_position(KeltoEngine::Vector3(1, 2, 3));
    Tweener::WarmUp(a);
    Aotrun::GcVector<Ref<Tweener>> tweens = TweensOn(a);
    ASSERT_EQ(tweens.size(), 1u);
    EXPECT_EQ(tweens[0]->kind->ToUtf8(), "move");
    EXPECT_EQ(tweens[0]->mode->ToUtf8(), "multiply");
    EXPECT_EQ(tweens[0]->duration, 0.0f);
    // Afterwards the coordinates are compared exactly, so even a rounding change to the position
    // would fail.
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.1);
    const KeltoEngine::Vector3 position = a->get_transform()->get_position();
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_TRUE(TweensOn(a).empty());
    EXPECT_EQ(RegistryCount(), 0);
}

// Each case sets one key, and the field is read straight after the launch. The last part launches
// without settings and checks the defaults.
TEST_F(TweenTableTest, WakeReadsTheTableWithDefaultsAndEnumerationNames)
{
    UseProbeKind("move", "to");
    struct Case
    {
        const char* key;
        Ref<System::Object> value;
        const char* field;
        int32_t expected;
        int warnings;
    };
    // Names match in any letter case and with spaces around them, and boxed enumeration values are
    // taken directly. Anything else falls back to the default with one warning: 0 for the loop
    // mode, 16 for the easing, 1 for the space and 0 for the colour property.
    const Case cases[] = {
        {"loopmode", "backandforth"_s, "loopMode", 2, 0},
        {"loopmode", "RESTART"_s, "loopMode", 1, 0},
        {"loopmode", BoxValue(LoopMode::Restart), "loopMode", 1, 0},
        {"loopmode", "Sideways"_s, "loopMode", 0, 1},
        {"loopmode", BoxValue(2.0f), "loopMode", 0, 1},
        {"loopmode", "2"_s, "loopMode", 2, 0}, // the parser takes numbers as the class library's does
        {"easing", "linear"_s, "easing", 21, 0},
        {"easing", " ElasticInOut "_s, "easing", 31, 0},
        {"easing", BoxValue(3.0f), "easing", 16, 1},
        {"easing", BoxValue(EaseKind::BackIn), "easing", 26, 0},
        {"coordinatespace", "world"_s, "coordinateSpace", 0, 0},
        {"coordinatespace", "nowhere"_s, "coordinateSpace", 1, 1},
        {"colourproperty", "_emission"_s, "colourProperty", 1, 0},
        {"colourproperty", BoxValue(true), "colourProperty", 0, 1},
    };
    for (const Case& c : cases)
    {
        Ref<GameObject> a = NewObject("A");
        // Made anew for each case, so the warning count belongs to that case alone.
        ConsoleCapture console;
        // Launch is called directly here, so kind and mode are added by hand below.
        Ref<Hashtable> table = Tweener::Hash(System::String::New(c.key), c.value, "delay"_s, 5.0f);
        table->set_Item("kind"_s.Get(), "move"_s.Get());
        table->set_Item("mode"_s.Get(), "to"_s.Get());
        Tweener::Launch(a, table);
        Ref<Tweener> tween = TweensOn(a)[0];
        // The field name selects which member is read; a name that matches none of the three reads
        // colourProperty.
        const int32_t got = std::strcmp(c.field, "loopMode") == 0      ? int32_t(tween->loopMode)
                            : std::strcmp(c.field, "easing") == 0      ? int32_t(tween->easing)
                            : std::strcmp(c.field, "coordinateSpace") == 0 ? int32_t(tween->coordinateSpace)
                                                                       : int32_t(tween->colourProperty);
        EXPECT_EQ(got, c.expected) << c.key << " " << c.value->ToString()->ToUtf8();
        EXPECT_EQ(console.Count("Tweener: \"" + std::string(c.key) + "\" names no"), c.warnings) << c.key;
        KeltoEngine::Object::DestroyImmediate(a);
    }

    Ref<GameObject> plain = NewObject("Plain");
    LaunchKind(plain, "move", "to");
    Ref<Tweener> tween = TweensOn(plain)[0];
    EXPECT_EQ(tween->duration, 1.0f);
    EXPECT_EQ(tween->delay, 0.0f);
    EXPECT_EQ(tween->easing, EaseKind::ExponentialOut);
    EXPECT_EQ(tween->loopMode, LoopMode::None);
    EXPECT_EQ(tween->coordinateSpace, KeltoEngine::Space::Self);
    EXPECT_EQ(tween->colourProperty, NamedColour::_Color);
    EXPECT_FALSE(tween->localSpace);
    EXPECT_FALSE(tween->unscaledTime);
    EXPECT_FALSE(tween->hasRigidbody);
    ASSERT_TRUE(tween->easeFunction);
    // The default curve at half time is 1 - 2^-5 = 0.96875, which a float holds exactly, so no
    // tolerance is needed.
    EXPECT_EQ(tween->easeFunction->Invoke(0, 1, 0.5f), 0.96875f);
}

// Two components on A lack a table, one because its table names B and one because it was added by
// hand. Each logs once, which gives the count of 2.
TEST_F(TweenTableTest, AComponentWithoutATableOfItsOwnLogsOnceAndRemovesItself)
{
    Ref<GameObject> a = NewObject("A");
    Ref<GameObject> b = NewObject("B");
    ConsoleCapture console;
    // An explicit target wins: the table names B, the component goes on A.
    LaunchKind(a, "move", "to", "target"_s, b);
    // Added by class name without a launch, so nothing is registered for it.
    a->AddComponent("Tweener"_s);
    EXPECT_EQ(console.Count("no argument table names this object"), 2);
    Frame(0.1);
    // The frames give the components time to go, and would show a message repeated per frame as a
    // count above 2.
    Frame(0.1);
    EXPECT_TRUE(TweensOn(a).empty());
    EXPECT_EQ(console.Count("no argument table names this object"), 2);
    EXPECT_EQ(RegistryCount(), 1) << "the table naming B stays";
}

// The alphabet has 60 characters: 26 small letters, 26 capitals and the digits 0 to 7.
TEST_F(TweenTableTest, MakeIdDrawsFifteenCharactersFromTheAlphabet)
{
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567";
    std::set<std::string> ids;
    std::set<char> seen;
    // 300 ids of 15 make 4500 draws. With an even draw each character is expected 75 times, so a
    // missing one points to a range that stops short and not to chance.
    for (int i = 0; i < 300; ++i)
    {
        const std::string id = Tweener::MakeId()->ToUtf8();
        ASSERT_EQ(id.size(), 15u);
        for (char c : id)
        {
            ASSERT_NE(alphabet.find(c), std::string::npos) << id;
            seen.insert(c);
        }
        ids.insert(id);
    }
    // The set drops duplicates, so a repeated id makes it smaller than the number of draws.
    EXPECT_EQ(ids.size(), 300u);
    EXPECT_EQ(seen.size(), 60u) << "every character of the alphabet is drawn";
}
