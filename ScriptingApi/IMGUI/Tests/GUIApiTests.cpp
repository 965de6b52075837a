// The GUI state, GUIUtility and GUIClip calls against a native GUI state
// (no GUI manager; see GUIControlTestFixture.h): the internal calls' own cases, the GUI matrix around a
// pivot, and the simple controls (button, repeat button, textures) driven
// event by event through the managed master event.
#include "ScriptingApi/IMGUI/Tests/GUIControlTestFixture.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIClip.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/Math/Vector4.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/IMGUIState.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include "Runtime/Core/CommandLine/CopyBuffer.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/Aotrun/Aotrun.h"

#include <set>

using namespace Aotrun;
using KeltoEngine::GUI;
using KeltoEngine::GUIClip;
using ScriptContent = KeltoEngine::GUIContent;
using KeltoEngine::GUIUtility;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

namespace
{
// Looks a native internal call up by its full managed signature. The cast is unchecked, so F must
// match the registered function's parameters and return type exactly.
template<class F>
F FindGuiCall(const char* name)
{
    return reinterpret_cast<F>(const_cast<void*>(aotrun_resolve_internal_call(name)));
}

class GUIApiTest : public GUIControlTest
{
protected:
    // The point p through the GUI matrix.
    static Vector2 Through(Vector2 p)
    {
        // With w = 1 the matrix's translation applies to the point. The result is not divided by
        // w, which is fine for the rotations, scalings and shifts used here because they leave w
        // at 1.
        const KeltoEngine::Vector4 v = GUI::get_matrix() * KeltoEngine::Vector4(p.x, p.y, 0.0f, 1.0f);
        return Vector2(v.x, v.y);
    }
};

// A macro, so that a failure names the line of the caller. The point is evaluated once, and the
// tolerance absorbs the rounding of the rotations' sines and cosines.
#define EXPECT_POINT(point, ex, ey)                                                                                    \
    do                                                                                                                 \
    {                                                                                                                  \
        const Vector2 p_ = (point);                                                                                    \
        EXPECT_NEAR(p_.x, ex, 1e-4f);                                                                                  \
        EXPECT_NEAR(p_.y, ey, 1e-4f);                                                                                  \
    } while (false)
} // namespace

// The internal calls' own cases, one table.
TEST_F(GUIApiTest, InternalCallCases)
{
    // Booleans stored as 0 or 1.
    GUI::set_changed(true);
    // Reads the stored byte itself, since a check on the bool alone could not tell 1 from another
    // non-zero value.
    EXPECT_EQ(*reinterpret_cast<const uint8_t*>(&State().changed), 1);
    EXPECT_TRUE(GUI::get_changed());
    GUI::set_enabled(false);
    EXPECT_FALSE(GUI::get_enabled());
    GUI::set_enabled(true);
    EXPECT_TRUE(GUI::get_usePageScrollbars());

    // Colours move as four floats, unclamped.
    GUI::set_color(KeltoEngine::Color(2.0f, -1.0f, 0.5f, 0.25f));
    EXPECT_EQ(State().color, ColorRGBAf(2.0f, -1.0f, 0.5f, 0.25f));
    EXPECT_EQ(GUI::get_color().r, 2.0f);
    GUI::set_backgroundColor(KeltoEngine::Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(State().backgroundColor, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    GUI::set_contentColor(KeltoEngine::Color(0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_EQ(GUI::get_contentColor().b, 0.7f);

    // The three stubs change nothing.
    State().keyboardControl = 9;
    // Distinct non-zero IDs, so that a stub that cleared either one would show below.
    State().shared->hotControl = 4;
    const bool changed = State().changed;
    GUI::set_tooltip("tip"_s);
    GUI::InternalRepaintEditorWindow();
    GUIUtility::Internal_ExitGUI();
    EXPECT_EQ(State().keyboardControl, 9);
    EXPECT_EQ(GUIUtility::get_hotControl(), 4);
    EXPECT_EQ(State().changed, changed);
    EXPECT_EQ(State().mouseTooltip, nullptr);

    // One answer for every skin mode.
    using SkinCall = System::Object* (*)(int32_t);
    // The two answers are compared only with each other, so the check does not depend on which
    // skin comes back.
    auto skinOf = FindGuiCall<SkinCall>("KeltoEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)");
    EXPECT_EQ(skinOf(0), skinOf(1));

    // The copy buffer is the engine's own string.
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer()->ToUtf8(), "");
    GUIUtility::set_systemCopyBuffer("abc"_s);
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer()->ToUtf8(), "abc");
    EXPECT_EQ(GetCopyBuffer(), "abc");
    // Empties the buffer again, because the first check above expects to find it empty.
    SetCopyBuffer("");

    // No such window.
    using RectCall = Rectf (*)(int32_t);
    const Rectf none = FindGuiCall<RectCall>("KeltoEngine.GUILayoutUtility::Internal_GetWindowRect(System.Int32)")(12345);
    EXPECT_EQ(none, Rectf(0, 0, 0, 0));

    // A null content warns and the button still works.
    State().shared->hotControl = 0;
    // Capturing starts here, so the count below covers just the two passes with null content: one
    // warning for the press and one for the release.
    ConsoleCapture console;
    const Rect r(0, 0, 50, 20);
    // The press at (5, 5) lies inside the 50 by 20 rectangle and returns false; the release at the
    // same point then completes the click and returns true.
    EXPECT_FALSE(Pass(kGUIMouseDown, 5, 5, [&] { return GUI::DoButton(r, nullptr, nullptr); }));
    EXPECT_TRUE(Pass(kGUIMouseUp, 5, 5, [&] { return GUI::DoButton(r, nullptr, nullptr); }));
    EXPECT_EQ(console.Count("GUIContent is null. Use GUIContent.none."), 2);
}

TEST_F(GUIApiTest, ControlHintsAreDistinctAndNotTheButtonHint)
{
    const GUI::StaticFields& s = GUI::Statics();
    // A set drops duplicates, so a size of 7 proves that all seven hints differ.
    const std::set<int32_t> hints = {s.boxHint,   s.repeatButtonHint, s.toggleHint,    s.buttonGridHint,
                                     s.sliderHint, s.groupHint,        s.scrollViewHint};
    EXPECT_EQ(hints.size(), 7u);
    // The button's hint is a native constant and not one of the script-side statics, so it needs
    // its own check.
    EXPECT_EQ(hints.count(kGUIButtonHint), 0u);
    EXPECT_EQ(s.scrollArrowStep, 10.0f);
    // The fixture's TearDown puts -1 back, so an earlier control test does not upset this check.
    EXPECT_EQ(s.touchKeyboardFieldId, -1);
}

// Each case sends known points through the resulting matrix: the pivot shows what stays fixed, a
// second point shows direction and amount. It all runs inside one repaint pass because the clip
// that turns GUI points into screen points is open only there, as the last check shows.
TEST_F(GUIApiTest, MatrixAroundAPivot)
{
    Pass(kGUIRepaint, 0, 0, [&] {
        GUIUtility::RotateAroundPivot(90.0f, Vector2(10, 20));
        EXPECT_POINT(Through(Vector2(10, 20)), 10.0f, 20.0f);
        // The point lies 10 to the right of the pivot, and a quarter turn carries that offset (10,
        // 0) to (0, 10). With y pointing down, this is clockwise on the screen.
        EXPECT_POINT(Through(Vector2(20, 20)), 10.0f, 30.0f);

        // The pivot calls build on the current matrix, so without this reset the rotation would
        // still be part of the scaling case.
        GUI::set_matrix(KeltoEngine::Matrix4x4::get_identity());
        GUIUtility::ScaleAroundPivot(Vector2(2, 2), Vector2(10, 10));
        EXPECT_POINT(Through(Vector2(10, 10)), 10.0f, 10.0f);
        // The offset of 10 from the pivot doubles, giving 10 + 2 * 10 = 30.
        EXPECT_POINT(Through(Vector2(20, 10)), 30.0f, 10.0f);

        // Under a translation the rotation turns about the screen point of
        // the pivot without the old matrix, the scaling about it through it.
        const KeltoEngine::Matrix4x4 shift = KeltoEngine::Matrix4x4::TRS(
            KeltoEngine::Vector3(100, 0, 0), KeltoEngine::Quaternion::get_identity(), KeltoEngine::Vector3(1, 1, 1));
        GUI::set_matrix(shift);
        GUIUtility::RotateAroundPivot(180.0f, Vector2(0, 0));
        // The shift acts first and takes x from -100 to 0, which is the pivot, so the half turn
        // leaves it there. In the next check 0 is shifted to 100 and then turned to -100.
        EXPECT_POINT(Through(Vector2(-100, 0)), 0.0f, 0.0f);
        EXPECT_POINT(Through(Vector2(0, 0)), -100.0f, 0.0f);
        // The rotation changed the matrix, so the shift is set afresh before the scaling.
        GUI::set_matrix(shift);
        GUIUtility::ScaleAroundPivot(Vector2(2, 2), Vector2(0, 0));
        EXPECT_POINT(Through(Vector2(0, 0)), 100.0f, 0.0f);
        // Here the pivot itself is shifted to 100. The point goes from 10 to 110, and its distance
        // of 10 from the pivot doubles, giving 120.
        EXPECT_POINT(Through(Vector2(10, 0)), 120.0f, 0.0f);

        // A zero scale is refused and the matrix stays.
        ConsoleCapture console;
        // The zero x factor flattens the matrix so that it has no inverse. The point checked
        // afterwards still lands on 120, so the earlier shift and scaling are intact.
        GUIUtility::ScaleAroundPivot(Vector2(0, 1), Vector2(5, 5));
        EXPECT_EQ(console.Count("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                                "Did you scale by 0 on Z-axis?"),
                  1);
        EXPECT_POINT(Through(Vector2(10, 0)), 120.0f, 0.0f);

        // Inside a group the point is shifted by the group's corner.
        GUI::set_matrix(KeltoEngine::Matrix4x4::get_identity());
        // The group's corner is added to the point: 5 + 50 = 55 and 6 + 40 = 46. The Pop below
        // must balance this Push before the pass ends its clip.
        GUIClip::Push(Rect(50, 40, 100, 100), Vector2(0, 0), Vector2(0, 0), false);
        EXPECT_POINT(GUIClip::Unclip(Vector2(5, 6)), 55.0f, 46.0f);
        GUIClip::Pop();
        EXPECT_POINT(GUIClip::Unclip(Vector2(5, 6)), 5.0f, 6.0f);
        // Pass stores the body's result in a variable, so a body with nothing to report must still
        // return a value.
        return 0;
    });
    // No clip outside a pass.
    EXPECT_POINT(GUIClip::Unclip(Vector2(5, 6)), 0.0f, 0.0f);
}

// True each repaint while held inside, false outside, once more on the
// release inside; a mouse-up that is not its own is left alone.
TEST_F(GUIApiTest, RepeatButtonTable)
{
    Ref<KeltoEngine::GUIStyle> style = New<KeltoEngine::GUIStyle>();
    const Rect r(10, 10, 50, 20);
    auto button = [&] { return GUI::DoRepeatButton(r, ScriptContent::Statics().none, style, KeltoEngine::FocusType::Passive); };
    struct Step
    {
        int32_t type;
        float x, y;
        bool result;
        bool hot;  // the button holds the hot control afterwards
        bool used; // the event ended used
    };
    // The press makes the button hot but returns false; the repaints while held report true.
    // Leaving the rectangle turns the result false without giving up the hot control, so coming
    // back at the same press reports true again.
    const Step pressReleaseInside[] = {
        {kGUIRepaint, 20, 15, false, false, false}, {kGUIMouseDown, 20, 15, false, true, true},
        {kGUIRepaint, 20, 15, true, true, false},   {kGUIRepaint, 21, 16, true, true, false},
        {kGUIRepaint, 80, 15, false, true, false},  {kGUIRepaint, 20, 15, true, true, false},
        {kGUIMouseUp, 20, 15, true, false, true},   {kGUIRepaint, 20, 15, false, false, false}};
    // A release outside still ends the press: it clears the hot control and uses the event, and
    // only the result is false.
    const Step pressReleaseOutside[] = {{kGUIMouseDown, 20, 15, false, true, true},
                                        {kGUIMouseUp, 80, 15, false, false, true}};
    const Step foreignMouseUp[] = {{kGUIMouseUp, 20, 15, false, false, false}};
    // The tables run one after another on the same state, so each must end with no hot control.
    // The third depends on this: its mouse-up must find no press to finish.
    for (const auto& table : {std::vector<Step>(std::begin(pressReleaseInside), std::end(pressReleaseInside)),
                              std::vector<Step>(std::begin(pressReleaseOutside), std::end(pressReleaseOutside)),
                              std::vector<Step>(std::begin(foreignMouseUp), std::end(foreignMouseUp))})
    {
        for (size_t i = 0; i < table.size(); ++i)
        {
            const Step& step = table[i];
            EXPECT_EQ(Pass(step.type, step.x, step.y, button), step.result) << "step " << i;
            // The button is the only control in the pass, so a non-zero hot control can only be
            // its own.
            EXPECT_EQ(GUIUtility::get_hotControl() != 0, step.hot) << "step " << i;
            EXPECT_EQ(CurrentEvent().type == kGUIUsed, step.used) << "step " << i;
        }
    }
    // A mouse-up while another control is hot: untouched.
    State().shared->hotControl = 999;
    // The release falls inside the rectangle, so a button that tested only for some hot control,
    // and not for its own ID, would wrongly take it.
    EXPECT_FALSE(Pass(kGUIMouseUp, 20, 15, button));
    EXPECT_EQ(CurrentEvent().type, kGUIMouseUp);
    EXPECT_EQ(GUIUtility::get_hotControl(), 999);
}

// A button is true only on the release that completes a press begun inside
// it, with the pointer still inside, or on space while it has focus.
TEST_F(GUIApiTest, ButtonIsTrueOnlyWhenAClickCompletes)
{
    GUI::Statics().currentSkin = KeltoEngine::ScriptableObject::CreateInstance<KeltoEngine::GUISkin>();
    const Rect r(0, 0, 100, 30);
    auto button = [&] { return GUI::Button(r, "Go"_s); };
    EXPECT_FALSE(Pass(kGUIRepaint, 10, 10, button));
    EXPECT_FALSE(Pass(kGUIMouseDown, 10, 10, button));
    // The press made the button hot, so this is its control ID. It is kept for the keyboard check
    // below, which relies on the button getting the same ID in every pass.
    const int32_t id = GUIUtility::get_hotControl();
    EXPECT_NE(id, 0);
    EXPECT_FALSE(Pass(kGUIRepaint, 10, 10, button)) << "held";
    // Cleared first, so that the flag found set afterwards must come from the release.
    GUI::set_changed(false);
    EXPECT_TRUE(Pass(kGUIMouseUp, 10, 10, button));
    EXPECT_TRUE(State().changed);
    EXPECT_FALSE(Pass(kGUIMouseUp, 10, 10, button)) << "not pressed any more";

    EXPECT_FALSE(Pass(kGUIMouseDown, 10, 10, button));
    EXPECT_FALSE(Pass(kGUIMouseUp, 150, 10, button)) << "released outside";
    EXPECT_FALSE(Pass(kGUIMouseDown, 150, 10, button)) << "pressed outside";
    // Zero shows two things: the release outside let go of the button, and the press outside did
    // not take it.
    EXPECT_EQ(GUIUtility::get_hotControl(), 0);

    // 32 is the space character. Keyboard control is still 0 from SetUp, so this also shows that
    // the clicks above did not give the button focus.
    EXPECT_FALSE(Pass(kGUIKeyDown, 0, 0, button, 32)) << "space without focus";
    GUIUtility::set_keyboardControl(id);
    EXPECT_TRUE(Pass(kGUIKeyDown, 0, 0, button, 32));
    EXPECT_EQ(CurrentEvent().type, kGUIUsed);
}

// The record DrawTexture hands to the texture drawing, per scale mode.
TEST_F(GUIApiTest, DrawTextureArgumentsPerScaleMode)
{
    Ref<KeltoEngine::Texture> image = New<KeltoEngine::Texture2D>(200, 100);
    Ref<KeltoEngine::Texture> square = New<KeltoEngine::Texture2D>(64, 64);
    // The channels become bytes by cutting off the fraction: 0.5 * 255 = 127.5 gives 127, and 0.25
    // * 255 = 63.75 gives 63. The content colour is all zero, so using it by mistake would show in
    // each channel.
    GUI::set_color(KeltoEngine::Color(1.0f, 0.5f, 0.25f, 2.0f));
    GUI::set_contentColor(KeltoEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    struct Case
    {
        Ref<KeltoEngine::Texture> image;
        KeltoEngine::ScaleMode mode;
        Rect screen;
        Rect source;
    };
    const Rect whole(0, 0, 1, 1);
    // The wide image has aspect 2 and the target aspect 1. Cropping keeps 1 / 2 = 0.5 of the
    // width, starting at (1 - 0.5) / 2 = 0.25. Fitting gives a height of 100 / 2 = 50, centred at
    // 20 + (100 - 50) / 2 = 45. For the square image the aspects agree, so both modes fill the
    // target like stretching.
    const Case cases[] = {
        {image, KeltoEngine::ScaleMode::StretchToFill, Rect(10, 20, 100, 100), whole},
        {image, KeltoEngine::ScaleMode::CropToFill, Rect(10, 20, 100, 100), Rect(0.25f, 0, 0.5f, 1)},
        {image, KeltoEngine::ScaleMode::FitInside, Rect(10, 45, 100, 50), whole},
        {square, KeltoEngine::ScaleMode::CropToFill, Rect(10, 20, 100, 100), whole},
        {square, KeltoEngine::ScaleMode::FitInside, Rect(10, 20, 100, 100), whole},
    };
    for (const Case& c : cases)
    {
        KeltoEngine::InternalDrawTextureArguments a{};
        // The 0.0f leaves the aspect to the image's own size, as the crop and fit numbers above
        // require. The assertion stops the test on failure, since the record's fields would then
        // mean nothing.
        ASSERT_TRUE(GUI::MakeDrawTextureArguments(Rect(10, 20, 100, 100), c.image, c.mode, true, 0.0f, a));
        EXPECT_EQ(a.screenRect, c.screen) << static_cast<int>(c.mode);
        EXPECT_EQ(a.sourceRect, c.source) << static_cast<int>(c.mode);
        EXPECT_EQ(a.texture.Get(), c.image.Get());
        EXPECT_EQ(a.leftBorder + a.rightBorder + a.topBorder + a.bottomBorder, 0);
        EXPECT_EQ(a.color.r, 255);
        EXPECT_EQ(a.color.g, 127);
        EXPECT_EQ(a.color.b, 63);
        EXPECT_EQ(a.color.a, 255) << "the GUI colour, clamped; not the content colour";
        EXPECT_EQ(a.material.Get(), GUI::get_blendMaterial().Get());
    }
    KeltoEngine::InternalDrawTextureArguments blit{};
    // The same call with alpha blending off, which must choose the blit material in place of the
    // blend material.
    ASSERT_TRUE(GUI::MakeDrawTextureArguments(Rect(0, 0, 10, 10), image, KeltoEngine::ScaleMode::StretchToFill, false,
                                              0.0f, blit));
    EXPECT_EQ(blit.material.Get(), GUI::get_blitMaterial().Get());
    KeltoEngine::InternalDrawTextureArguments unknown{};
    // 3 is not a mode the call knows, and it answers false instead of falling back to one of the
    // others.
    EXPECT_FALSE(GUI::MakeDrawTextureArguments(Rect(0, 0, 10, 10), image, static_cast<KeltoEngine::ScaleMode>(3),
                                               true, 0.0f, unknown));
}

// A missing image warns once per repaint and never in other events.
TEST_F(GUIApiTest, DrawTextureWithoutImageWarnsPerRepaint)
{
    ConsoleCapture console;
    auto draw = [&] {
        GUI::DrawTexture(Rect(0, 0, 10, 10), nullptr);
        return 0;
    };
    Pass(kGUIMouseDown, 0, 0, draw);
    Pass(kGUILayout, 0, 0, draw);
    // Counts every console write, not just the texture warning, so these two events must be
    // entirely silent.
    EXPECT_EQ(console.WriteCount(), 0u);
    Pass(kGUIRepaint, 0, 0, draw);
    Pass(kGUIRepaint, 0, 0, draw);
    // Two repaints give two warnings, so the first does not silence the next.
    EXPECT_EQ(console.Count("GUI.DrawTexture"), 2) << console.Text();
}
