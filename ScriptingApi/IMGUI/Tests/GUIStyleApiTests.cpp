// The managed GUI content, style states, rect offsets and styles over their
// internal calls: records, views and their lifetime, the index checks, and
// measuring and drawing through the native style on the recording device.
#include "ScriptingApi/IMGUI/Tests/IMGUIApiTestFixture.h"

#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIStyleState.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/Font.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIDrawRecorder.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Platform/Aotrun/Aotrun.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Aotrun;
using ScriptContent = KeltoEngine::GUIContent;
using ScriptRectOffset = KeltoEngine::RectOffset;
using ScriptStyle = KeltoEngine::GUIStyle;
using ScriptStyleState = KeltoEngine::GUIStyleState;
using ScriptTexture2D = KeltoEngine::Texture2D;
using KeltoEngine::ImagePosition;
using KeltoEngine::Rect;

namespace
{
// Managed styles, style states, rect offsets and contents are driven through their own members,
// and the outcome is compared with the native record behind each pointer. The helpers serve both
// directions: one reads a style's record, another resolves a raw internal call so that it can be
// given arguments the classes would not pass. Lifetime is checked by counting owned records and
// weak handles across collections, and drawing by running the same draw natively and managed and
// comparing the recordings. The default font, its line spacing, the current skin and the draw
// recorder are shared state, so tests set what they rely on and unhook the recorder when done.
Rect MakeRect(float x, float y, float w, float h) { return Rect(x, y, w, h); }

// Flattens a rectangle to x, y, width, height, so that one vector comparison covers all four. The
// getters run on a copy because the argument is const.
std::vector<float> Values(const Rect& r)
{
    Rect copy = r;
    return {copy.get_x(), copy.get_y(), copy.get_width(), copy.get_height()};
}

// The reference points into the live record: later setters show through it, and it lasts only as
// long as that record. Copy the result to keep a snapshot.
const ::GUIStyle& NativeStyle(Ref<ScriptStyle> style) { return *static_cast<const ::GUIStyle*>(style->NativePointer()); }

// A registered internal call, called on its own (as a class might misuse it).
template<class F>
F Call(const char* name)
{
    // The cast is unchecked, so F has to match the registered function exactly; for instance
    // methods the object is the first argument.
    return reinterpret_cast<F>(const_cast<void*>(aotrun_resolve_internal_call(name)));
}
} // namespace

// The full list, each resolvable by the name its class asks for.
TEST_F(IMGUIApiTest, EveryStyleCallIsRegisteredUnderItsFullName)
{
    int32_t count = 0;
    const char* const* names = GetIMGUIInternalCallNames(count);
    // The set drops duplicates, so it matches count only if each name occurs once.
    std::set<std::string> registered(names, names + count);
    EXPECT_EQ(registered.size(), static_cast<size_t>(count)) << "no name twice";
    // The sum is 93. Registering or removing a call changes it, so the matching term must change
    // along with it.
    EXPECT_EQ(count, 5 + 14 + 32 + 42) << "the style classes, then GUI, GUILayoutUtility, GUIUtility and GUIClip";
    for (const std::string& name : registered)
    {
        EXPECT_NE(aotrun_resolve_internal_call(name.c_str()), nullptr) << name;
        // A name has to carry its parameter list, which is what tells overloads apart.
        EXPECT_NE(name.find('('), std::string::npos) << name;
    }
    // Every managed member that reaches a call works, so each class resolved
    // its calls under these names.
    Ref<ScriptStyle> style = New<ScriptStyle>();
    Ref<ScriptStyle> copy = New<ScriptStyle>(style);
    style->set_name("n"_s);
    style->set_imagePosition(ImagePosition::ImageAbove);
    style->set_alignment(KeltoEngine::TextAnchor::MiddleCenter);
    style->set_wordWrap(true);
    style->set_contentOffset(KeltoEngine::Vector2(1, 2));
    style->set_fixedHeight(3);
    style->set_stretchWidth(false);
    style->set_stretchHeight(true);
    style->set_fontSize(9);
    style->set_fontStyle(KeltoEngine::FontStyle::Bold);
    style->set_margin(New<ScriptRectOffset>(1, 1, 1, 1));
    style->get_normal()->set_textColor(KeltoEngine::Color(1, 0, 0, 1));
    style->get_normal()->set_background(nullptr);
    style->RefreshObjectReferences();
    EXPECT_GE(style->get_lineHeight(), 0.0f);
    float low = 0, high = 0;
    // The results are dropped on purpose: an unresolved call would already fail here, and the
    // values are compared with the native ones in a later test.
    style->CalcMinMaxWidth(ScriptContent::Statics().none, low, high);
    style->CalcHeight(ScriptContent::Statics().none, 10);
    style->CalcSize(ScriptContent::Statics().none);
    style->GetCursorPixelPosition(MakeRect(0, 0, 10, 10), ScriptContent::Statics().none, 0);
    EXPECT_EQ(style->get_fixedWidth(), 0.0f);
    // Border and padding were never set, so the margin of ones assigned above must not show up in
    // them.
    EXPECT_EQ(style->get_border()->get_horizontal() + style->get_padding()->get_vertical(), 0);
}

// RectOffset arithmetic, fresh records, backgrounds, word wrap, copies and
// the margin setter, read back from the native records.
TEST_F(IMGUIApiTest, OffsetsStatesAndStyleRecords)
{
    Ref<ScriptRectOffset> offset = New<ScriptRectOffset>(2, 3, 4, 5);
    const Rect rect = MakeRect(10, 20, 100, 50);
    struct Case
    {
        const char* what;
        std::vector<float> actual;
        std::vector<float> expected;
    };
    // With left 2, right 3, top 4 and bottom 5, Add gives x 10-2=8, y 20-4=16, width 100+5=105 and
    // height 50+9=59; Remove moves each edge the other way. Braced initialisers run in order, so
    // the last row reads rect after both calls.
    const Case cases[] = {
        {"Add", Values(offset->Add(rect)), {8, 16, 105, 59}},
        {"Remove", Values(offset->Remove(rect)), {12, 24, 95, 41}},
        {"horizontal, vertical", {float(offset->get_horizontal()), float(offset->get_vertical())}, {5, 9}},
        {"argument unchanged", Values(rect), {10, 20, 100, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;

    Ref<ScriptRectOffset> fresh = New<ScriptRectOffset>();
    EXPECT_EQ((std::vector<int32_t>{fresh->get_left(), fresh->get_right(), fresh->get_top(), fresh->get_bottom(),
                                    fresh->get_horizontal(), fresh->get_vertical()}),
              (std::vector<int32_t>(6, 0)));
    EXPECT_EQ(fresh->ToString()->ToUtf8(), "RectOffset (l:0 r:0 t:0 b:0)");

    Ref<ScriptStyleState> state = New<ScriptStyleState>();
    // The pointer is fetched once and stays on the live record, so each check below sees the
    // setter just before it.
    const auto* record = static_cast<const ::GUIStyleState*>(state->NativePointer());
    EXPECT_EQ(record->background.instanceID, 0);
    EXPECT_EQ(record->textColor, ColorRGBAf(0, 0, 0, 1));
    Ref<ScriptTexture2D> texture = New<ScriptTexture2D>(2, 2);
    state->set_background(texture);
    // The record holds only the texture's instance id, while the managed getter has to hand back
    // the very same object. Null is stored as id 0.
    EXPECT_EQ(record->background.instanceID, NativeOf(texture.Get())->GetInstanceID());
    EXPECT_EQ(state->get_background(), texture);
    state->set_background(nullptr);
    EXPECT_EQ(record->background.instanceID, 0);
    EXPECT_EQ(state->get_background(), nullptr);

    Ref<ScriptStyle> style = New<ScriptStyle>();
    EXPECT_EQ(NativeStyle(style), ::GUIStyle()) << "the native defaults";
    EXPECT_TRUE(style->get_stretchWidth());
    EXPECT_FALSE(style->get_stretchHeight());
    style->set_wordWrap(true);
    // A managed true must be stored as exactly 1, so the raw byte is read; a test for non-zero
    // would let other values through.
    EXPECT_EQ(reinterpret_cast<const uint8_t&>(NativeStyle(style).wordWrap), 1);
    EXPECT_TRUE(style->get_wordWrap());

    // A copy takes every field, then lives apart.
    style->set_name("source"_s);
    style->get_padding()->set_left(7);
    style->get_hover()->set_textColor(KeltoEngine::Color(0, 1, 0, 1));
    style->set_fixedHeight(21);
    style->set_imagePosition(ImagePosition::TextOnly);
    Ref<ScriptStyle> copy = New<ScriptStyle>(style);
    // The records are compared before either side changes. Afterwards the copy gets left 1 and
    // another name, and the source must still show 7 and "source".
    EXPECT_EQ(NativeStyle(copy), NativeStyle(style));
    EXPECT_NE(copy->NativePointer(), style->NativePointer());
    copy->get_padding()->set_left(1);
    copy->set_name("copy"_s);
    EXPECT_EQ(style->get_padding()->get_left(), 7);
    EXPECT_EQ(style->get_name()->ToUtf8(), "source");

    // The margin takes the values, not the offset.
    Ref<ScriptRectOffset> margin = New<ScriptRectOffset>(1, 2, 3, 4);
    // The view is taken before the assignment. Seeing 1, 2, 3, 4 through it proves that set_margin
    // writes into the style's own record, and the later 40s show that the argument is not kept.
    Ref<ScriptRectOffset> view = style->get_margin();
    style->set_margin(margin);
    margin->set_left(40);
    margin->set_bottom(40);
    EXPECT_EQ((std::vector<int32_t>{view->get_left(), view->get_right(), view->get_top(), view->get_bottom()}),
              (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(style->get_margin(), view) << "one view per part";
    // A null offset gives the ordinary null reference message. An offset that exists but has lost
    // its record gives "GetRef" instead, as the next test shows.
    EXPECT_EQ(Raised([&] { style->set_margin(nullptr); }), "NullReferenceException: Object reference not set "
                                                           "to an instance of an object");
}

// "GetRef" on a missing record, and the index checks of the raw calls.
TEST_F(IMGUIApiTest, MissingRecordsAndIndicesOutsideTheStyleAreRefused)
{
    using Cleanup = void (*)(System::Object*);
    Ref<ScriptRectOffset> offset = New<ScriptRectOffset>(1, 1, 1, 1);
    // Calling Cleanup by hand leaves a referenced managed object with no record behind it, the
    // state that the list of calls below probes.
    Call<Cleanup>("KeltoEngine.RectOffset::Cleanup()")(offset.Get());
    Call<Cleanup>("KeltoEngine.RectOffset::Cleanup()")(offset.Get()); // twice: nothing
    Ref<ScriptStyleState> state = New<ScriptStyleState>();
    Call<Cleanup>("KeltoEngine.GUIStyleState::Cleanup()")(state.Get());
    Ref<ScriptStyle> emptied = New<ScriptStyle>();
    Call<Cleanup>("KeltoEngine.GUIStyle::Cleanup()")(emptied.Get());
    Ref<ScriptStyle> style = New<ScriptStyle>();
    // Getters, setters, constructors, measuring and drawing must all fail with the same message.
    // The copy constructor does so for a null source as well as an emptied one, and set_margin on
    // the intact style fails because of its argument.
    for (auto call : std::vector<std::function<void()>>{
             [&] { offset->get_left(); }, [&] { offset->set_bottom(2); }, [&] { offset->get_vertical(); },
             [&] { offset->Add(MakeRect(0, 0, 1, 1)); }, [&] { state->set_textColor(KeltoEngine::Color()); },
             [&] { state->set_background(nullptr); }, [&] { emptied->get_name(); }, [&] { emptied->set_wordWrap(true); },
             [&] { emptied->get_normal(); }, [&] { New<ScriptStyle>(emptied); }, [&] { New<ScriptStyle>(nullptr); },
             [&] { style->set_margin(offset); }, [&] { emptied->get_lineHeight(); },
             [&] { emptied->CalcSize(ScriptContent::Statics().none); },
             [&] { emptied->Draw(MakeRect(0, 0, 1, 1), false, false, false, false); }})
        EXPECT_EQ(Raised(call), "NullReferenceException: GetRef");

    using PointerAt = void* (*)(System::Object*, int32_t);
    using Assign = void (*)(System::Object*, int32_t, void*);
    auto statePtr = Call<PointerAt>("KeltoEngine.GUIStyle::GetStyleStatePtr(System.Int32)");
    auto offsetPtr = Call<PointerAt>("KeltoEngine.GUIStyle::GetRectOffsetPtr(System.Int32)");
    auto assign = Call<Assign>("KeltoEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)");
    // Copied by value, so it is a snapshot to hold the record against once the refused calls have
    // run.
    const ::GUIStyle before = NativeStyle(style);
    Ref<ScriptRectOffset> source = New<ScriptRectOffset>(9, 9, 9, 9);
    struct Case
    {
        const char* what;
        std::function<void()> call;
    };
    // Valid indices are 0 to 7 for states and 0 to 3 for offsets. The rows take the first value
    // past each end, because a check of the upper bound alone would let -1 through, and 1 << 20
    // would land far outside the record.
    const Case refused[] = {
        {"state -1", [&] { statePtr(style.Get(), -1); }},
        {"state 8", [&] { statePtr(style.Get(), 8); }},
        {"offset -1", [&] { offsetPtr(style.Get(), -1); }},
        {"offset 4", [&] { offsetPtr(style.Get(), 4); }},
        {"assign 4", [&] { assign(style.Get(), 4, source->NativePointer()); }},
        {"assign big", [&] { assign(style.Get(), 1 << 20, source->NativePointer()); }},
    };
    // rfind from position 0 returns 0 only for a prefix, so the exception type is fixed but the
    // rest of its message is free.
    for (const Case& c : refused)
        EXPECT_EQ(Raised(c.call).rfind("ArgumentOutOfRangeException", 0), 0u) << c.what;
    EXPECT_EQ(NativeStyle(style), before) << "nothing touched";
    const auto* record = static_cast<const char*>(style->NativePointer());
    // The last valid index is accepted and yields an address inside the style's own record, not a
    // copy: the start of the array plus 7 whole states, counted in bytes because record is a char
    // pointer.
    EXPECT_EQ(statePtr(style.Get(), 7), record + offsetof(::GUIStyle, states) + 7 * sizeof(::GUIStyleState));
    EXPECT_EQ(offsetPtr(style.Get(), 3), record + offsetof(::GUIStyle, offsets) + 3 * sizeof(::RectOffset));
}

// Temporaries are shared and emptied; arrays and copies make new contents.
TEST_F(IMGUIApiTest, ContentTemporariesAndCopies)
{
    // Both calls return one shared object, so first reads "b" once second is made. A temporary has
    // to be used before the next Temp of its kind.
    Ref<ScriptContent> first = ScriptContent::Temp("a"_s);
    Ref<ScriptContent> second = ScriptContent::Temp("b"_s);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->get_text(), "b"_s);
    Ref<ScriptTexture2D> texture = New<ScriptTexture2D>(2, 2);
    // The cast to the base Texture type matches the overload that takes an image.
    Ref<ScriptContent> image = ScriptContent::Temp(Ref<KeltoEngine::Texture>(texture));
    EXPECT_EQ(image->get_image(), texture);
    // The shared contents are emptied in place, which is why references taken earlier see the
    // change.
    ScriptContent::ClearStaticCache();
    EXPECT_EQ(first->get_text().Get(), nullptr) << "null, not empty";
    EXPECT_EQ(image->get_image(), nullptr);

    // The third text is null on purpose: its content must exist and keep a null text, while its
    // tooltip is still the empty string.
    Ref<Array<System::String>> texts = Array<System::String>::New({"x"_s, "y"_s, Ref<System::String>()});
    auto contents = ScriptContent::Temp(texts);
    ASSERT_EQ(contents->Length(), 3);
    // Gathers object addresses; three different ones show that the array form does not reuse the
    // shared temporary.
    std::set<uintptr_t> distinct;
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<ScriptContent> content = (*contents)[i];
        distinct.insert(reinterpret_cast<uintptr_t>(content.Get()));
        EXPECT_EQ(content->get_text(), (*texts)[i]);
        EXPECT_EQ(content->get_tooltip(), ""_s);
        EXPECT_EQ(content->get_image(), nullptr);
    }
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(ScriptContent::Temp(Array<System::String>::New(0))->Length(), 0);
    // A null array raises, whereas the empty one above gives an empty result.
    EXPECT_EQ(Raised([] { ScriptContent::Temp(Ref<Array<System::String>>()); }).rfind("NullReference", 0), 0u);

    Ref<ScriptContent> source = New<ScriptContent>("label"_s, Ref<KeltoEngine::Texture>(texture));
    source->set_tooltip("tip"_s);
    Ref<ScriptContent> copy = New<ScriptContent>(source);
    // Get() compares addresses, not characters. Sharing the string is harmless because set_text on
    // the copy replaces its reference and leaves the source's text alone.
    EXPECT_EQ(copy->get_text().Get(), source->get_text().Get()) << "the same string object";
    EXPECT_EQ(copy->get_tooltip().Get(), source->get_tooltip().Get());
    EXPECT_EQ(copy->get_image(), texture);
    copy->set_text("other"_s);
    EXPECT_EQ(source->get_text(), "label"_s);
    EXPECT_EQ(New<ScriptContent>(Ref<System::String>())->get_text().Get(), nullptr);
}

// Views hold their style: with every other reference gone and the
// collector's finalizers drained, the views still read and write the
// style's record (AddressSanitizer reports a freed one).
TEST_F(IMGUIApiTest, ViewsKeepTheirStyleRecordAlive)
{
    constexpr int kStyles = 64;
    using System::Collections::Generic::List;
    Ref<List<ScriptRectOffset>> paddings = New<List<ScriptRectOffset>>();
    Ref<List<ScriptStyleState>> states = New<List<ScriptStyleState>>();
    std::vector<uint32_t> weakStyles;
    // Creation sits in a function that must not be inlined, so its local style references do not
    // linger in the test's own frame, where they could keep a style alive.
    auto makeStyles = [&]() __attribute__((noinline))
    {
        for (int i = 0; i < kStyles; ++i)
        {
            Ref<ScriptStyle> style = New<ScriptStyle>();
            style->get_padding()->set_left(i);
            paddings->Add(style->get_padding());
            states->Add(style->get_onFocused());
            // A weak handle does not keep its style alive, yet tells later whether the style is
            // still there.
            weakStyles.push_back(aotrun_gchandle_new_weak(style.Get()));
        }
    };
    const int32_t recordsBefore = CountManagedOwnedRecords();
    makeStyles();
    // Each style owns one record, so the count rises by exactly 64 although two views per style
    // were handed out.
    EXPECT_EQ(CountManagedOwnedRecords(), recordsBefore + kStyles) << "views own nothing";
    // Several rounds are run because an object released by a finalizer can only be reclaimed by a
    // later collection.
    for (int round = 0; round < 3; ++round)
    {
        aotrun_gc_collect();
        aotrun_gc_run_finalizers();
    }
    for (int i = 0; i < kStyles; ++i)
    {
        Ref<ScriptRectOffset> padding = (*paddings)[i];
        // Each padding must still carry its own number. For i = 5, left is 5, right becomes 6 and
        // horizontal reads 11, so the write reached the same record as the read.
        EXPECT_EQ(padding->get_left(), i);
        padding->set_right(i + 1);
        EXPECT_EQ(padding->get_horizontal(), 2 * i + 1);
        (*states)[i]->set_textColor(KeltoEngine::Color(0, 0, 1, 1));
        // Only the two lists still lead to the style, through its views, so a live target shows
        // that the views hold it.
        EXPECT_NE(aotrun_gchandle_get_target(weakStyles[i]), nullptr) << "held by its views";
    }

    // Without the views the styles go, and their records with them.
    paddings = nullptr;
    states = nullptr;
    for (int round = 0; round < 3; ++round)
    {
        aotrun_gc_collect();
        aotrun_gc_run_finalizers();
    }
    int collected = 0;
    for (uint32_t handle : weakStyles)
    {
        collected += aotrun_gchandle_get_target(handle) == nullptr ? 1 : 0;
        aotrun_gchandle_free(handle);
    }
    // More than half, 33 of 64 or more, is asked for instead of all, so a few styles still
    // reachable by chance do not fail the test.
    EXPECT_GT(collected, kStyles / 2);
    // The bound follows the number really collected: with 60 styles gone, at most 4 of the new
    // records may remain.
    EXPECT_LE(CountManagedOwnedRecords(), recordsBefore + kStyles - collected) << "finalized styles freed theirs";
}

// HeightDependsOnWidth, lineHeight rounding, the null-content draw and the
// style lookup without a skin.
TEST_F(IMGUIApiTest, StyleRulesOnTheManagedSide)
{
    struct DependsCase
    {
        const char* what;
        float fixedHeight;
        bool wordWrap;
        ImagePosition position;
        bool expected;
    };
    // Going by these rows, the height depends on the width when the fixed height is 0, word wrap
    // is on and the position is not ImageOnly. A single failing condition is enough for false.
    const DependsCase depends[] = {
        {"new style", 0, false, ImagePosition::ImageLeft, false},
        {"word wrap", 0, true, ImagePosition::ImageLeft, true},
        {"text only", 0, true, ImagePosition::TextOnly, true},
        {"fixed height", 20, true, ImagePosition::ImageLeft, false},
        {"image only", 0, true, ImagePosition::ImageOnly, false},
    };
    for (const DependsCase& c : depends)
    {
        Ref<ScriptStyle> style = New<ScriptStyle>();
        style->set_fixedHeight(c.fixedHeight);
        style->set_wordWrap(c.wordWrap);
        style->set_imagePosition(c.position);
        EXPECT_EQ(style->HeightDependsOnWidth(), c.expected) << c.what;
    }

    // The native line height is the default font's line spacing.
    ScriptStyle::SetDefaultFont(LayoutFont());
    Ref<ScriptStyle> style = New<ScriptStyle>();
    // 12.5 must become 13, which rules out rounding halves to the even number, as that would give
    // 12. The native value stays unrounded; the rounding belongs to the managed getter.
    for (const auto& [native, rounded] : std::vector<std::pair<float, float>>{{12.5f, 13}, {12.4f, 12}, {10, 10}})
    {
        NativeLayoutFont()->SetLineSpacing(native);
        EXPECT_EQ(NativeStyle(style).GetLineHeight(), native);
        EXPECT_EQ(style->get_lineHeight(), rounded) << native;
    }
    // Leaves the shared font at 10 even if the rows above are reordered.
    NativeLayoutFont()->SetLineSpacing(10);

    ConsoleCapture console;
    StartRepaint();
    // With a background set, an ordinary repaint draw would have something to emit, so the empty
    // recordings below mean that the null content stopped it.
    style->get_normal()->set_background(New<ScriptTexture2D>(2, 2));
    RecordingNullGfxDevice& device = Device();
    // Discards whatever StartRepaint sent to the device, so that the check for no calls covers the
    // two draws alone.
    device.ClearCalls();
    std::vector<GUIDrawRecord> draws;
    SetGUIDrawRecorder(&draws);
    // Two draws must give two messages, so the report is not limited to the first time.
    for (int call = 0; call < 2; ++call)
        style->Draw(MakeRect(0, 0, 50, 20), Ref<ScriptContent>(), 5);
    EXPECT_EQ(console.Count("null GUIContent"), 2);
    // The recorder holds a pointer to the local vector, so it is unhooked before that vector goes
    // out of scope.
    SetGUIDrawRecorder(nullptr);
    EXPECT_TRUE(device.GetCalls().empty()) << "nothing drawn";
    EXPECT_TRUE(draws.empty());

    console.Clear();
    // Without a current skin the lookup falls back to the shared error style and logs once,
    // instead of raising.
    KeltoEngine::GUISkin::Statics().current = nullptr;
    EXPECT_EQ(ScriptStyle::FromName("button"_s), KeltoEngine::GUISkin::get_error());
    EXPECT_EQ(console.Count("no GUI skin"), 1);
}

// Managed measuring and drawing give what the native style gives for the
// same record and content: text, image and each image position.
TEST_F(IMGUIApiTest, ManagedMeasuringAndDrawingMatchTheNativeStyle)
{
    ScriptStyle::SetDefaultFont(LayoutFont());
    Ref<ScriptTexture2D> texture = New<ScriptTexture2D>(16, 8);
    const int32_t textureID = NativeOf(texture.Get())->GetInstanceID();
    struct ContentCase
    {
        const char* text;
        bool image;
    };
    // Text alone, image alone and both, each under four image positions, make twelve combinations.
    const ContentCase contents[] = {{"Hello", false}, {"", true}, {"Wide text", true}};
    StartRepaint();
    for (ImagePosition position :
         {ImagePosition::ImageLeft, ImagePosition::ImageAbove, ImagePosition::ImageOnly, ImagePosition::TextOnly})
    {
        for (const ContentCase& c : contents)
        {
            Ref<ScriptStyle> style = New<ScriptStyle>();
            style->set_imagePosition(position);
            style->get_padding()->set_left(3);
            style->get_padding()->set_top(2);
            style->get_normal()->set_background(texture);
            Ref<ScriptContent> content =
                New<ScriptContent>(System::String::New(c.text), Ref<KeltoEngine::Texture>(c.image ? texture : nullptr));
            // The native twin of the managed content: same text, empty tooltip, and the texture's
            // instance id, or 0 for no image.
            const ::GUIContent native(c.text, "", c.image ? textureID : 0);
            const ::GUIStyle& record = NativeStyle(style);
            const std::string what = std::string(c.text) + (c.image ? " + image, position " : ", position ") +
                                     std::to_string(int(position));

            const Vector2f size = record.CalcSize(State(), native);
            const KeltoEngine::Vector2 managedSize = style->CalcSize(content);
            // Exact float comparison is intended: both sides measure the same record with equal
            // content, so even a small difference means an argument was changed on the way.
            EXPECT_EQ(managedSize.x, size.x) << what;
            EXPECT_EQ(managedSize.y, size.y) << what;
            EXPECT_EQ(style->CalcHeight(content, 40), record.CalcHeight(State(), native, 40)) << what;
            float low = 0, high = 0, nativeLow = 0, nativeHigh = 0;
            style->CalcMinMaxWidth(content, low, high);
            record.CalcMinMaxWidth(native, &nativeLow, &nativeHigh);
            EXPECT_EQ(std::make_pair(low, high), std::make_pair(nativeLow, nativeHigh)) << what;

            // What reaches the device and what the style drew, both ways.
            const Rect rect = MakeRect(4.4f, 5.6f, 60, 30);
            std::vector<GUIDrawRecord> nativeDraws, managedDraws;
            Device().ClearCalls();
            SetGUIDrawRecorder(&nativeDraws);
            // The fractional corner 4.4, 5.6 makes any rounding of positions visible, and the
            // numbers must stay equal to those in rect. The first flag is set and the other three
            // are clear in both draws, so a swap of the first with another would show where it
            // affects the drawing.
            record.Draw(State(), Rectf(4.4f, 5.6f, 60, 30), native, true, false, false, false);
            // Taken as a copy, because the ClearCalls that follows empties the device's own list.
            const std::vector<std::string> nativeCalls = Device().GetCalls();
            Device().ClearCalls();
            SetGUIDrawRecorder(&managedDraws);
            style->Draw(rect, content, true, false, false, false);
            // Both vectors live for one pass of the loop, so the recorder must not keep pointing
            // at them.
            SetGUIDrawRecorder(nullptr);
            EXPECT_EQ(Device().GetCalls(), nativeCalls) << what;
            // Guards against two empty recordings counting as a match; the background set above
            // gives the style something to draw.
            ASSERT_FALSE(nativeDraws.empty()) << what;
            // Must be an ASSERT, since the loop below indexes both vectors up to the native size.
            ASSERT_EQ(managedDraws.size(), nativeDraws.size()) << what;
            for (size_t i = 0; i < nativeDraws.size(); ++i)
            {
                EXPECT_EQ(managedDraws[i].kind, nativeDraws[i].kind) << what;
                EXPECT_EQ(managedDraws[i].rect, nativeDraws[i].rect) << what;
                EXPECT_EQ(managedDraws[i].instanceID, nativeDraws[i].instanceID) << what;
            }
        }
    }
    Ref<ScriptStyle> style = New<ScriptStyle>();
    ConsoleCapture console;
    // Null content is measured as an empty one. The capture begins after the loops, so the single
    // message belongs to this one managed call.
    EXPECT_EQ(style->CalcSize(nullptr).x, NativeStyle(style).CalcSize(State(), ::GUIContent()).x);
    EXPECT_EQ(console.Count("GUIContent is null. Use GUIContent.none."), 1);
}
