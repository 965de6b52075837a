// GUI sliders and scrollbars: a scrollbar is a slider with a thumb size
// between two step buttons, sharing one control ID with its slider. The step
// buttons and the track paging share one repeat time on the engine's
// real-time clock, and one "stepping scrollbar" mark that a release clears.
#include "ScriptingApi/IMGUI/GUI.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUISliderHandler.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Math/Mathf.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// A held step button repeats after 250 ms, then every 30 ms.
constexpr float kFirstStepDelay = 0.25f;
constexpr float kStepInterval = 0.03f;

// Finds the part styles by adding suffixes to the bar style's name: a horizontal style named "bar"
// needs "barthumb", "barleftbutton" and "barrightbutton" in the current skin. Renaming a bar style
// therefore means renaming its part styles too.
float SkinScrollbar(Rect position, float value, float size, float firstValue, float secondValue,
                    Ref<GUIStyle> style, bool horizontal)
{
    Ref<GUISkin> skin = GUI::get_skin();
    Ref<System::String> name = style->get_name();
    return GUI::DoScrollbar(position, value, size, firstValue, secondValue, style, skin->GetStyle(name + "thumb"_s),
                            skin->GetStyle(name + (horizontal ? "leftbutton"_s : "upbutton"_s)),
                            skin->GetStyle(name + (horizontal ? "rightbutton"_s : "downbutton"_s)), horizontal);
}
} // namespace

// The handler is built for this one call and dropped after Process, so whatever must last between
// events cannot be kept in it.
float GUI::DoSlider(Rect position, float value, float size, float start, float end, Ref<GUIStyle> trackStyle,
                    Ref<GUIStyle> thumbStyle, bool horizontal, int32_t controlId)
{
    GUIUtility::CheckOnGUI();
    return GUISliderHandler(position, value, size, start, end, trackStyle, thumbStyle, horizontal, controlId)
        .Process();
}

// The size is in the same units as the value, not in screen units; BeginScrollView passes the
// visible width against a range of 0 to the content width.
float GUI::HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                               Ref<GUIStyle> style)
{
    return SkinScrollbar(position, value, size, leftValue, rightValue, style, true);
}

float GUI::VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                             Ref<GUIStyle> style)
{
    return SkinScrollbar(position, value, size, topValue, bottomValue, style, false);
}

// Cuts the rectangle into button, track and button, runs the slider on the track, lets the two
// buttons move the result by scrollArrowStep, and clamps at the end. Slider and buttons work under
// one ID, which is also the mark that ScrollStepButton compares.
float GUI::DoScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                       Ref<GUIStyle> style, Ref<GUIStyle> thumbStyle, Ref<GUIStyle> firstButtonStyle,
                       Ref<GUIStyle> secondButtonStyle, bool horizontal)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(Statics().sliderHint, FocusType::Passive, position);
    Rect track, firstButton, secondButton;
    if (horizontal)
    {
        // The buttons take their length from their styles and the track gets the rest: a bar 200
        // wide at x 0 with buttons of 15 has its track from 15 to 185 and the second button from
        // there to 200.
        const float first = firstButtonStyle->get_fixedWidth();
        const float second = secondButtonStyle->get_fixedWidth();
        track = Rect(position.get_x() + first, position.get_y(), position.get_width() - first - second,
                     position.get_height());
        firstButton = Rect(position.get_x(), position.get_y(), first, position.get_height());
        secondButton = Rect(position.get_xMax() - second, position.get_y(), second, position.get_height());
    }
    else
    {
        const float first = firstButtonStyle->get_fixedHeight();
        const float second = secondButtonStyle->get_fixedHeight();
        track = Rect(position.get_x(), position.get_y() + first, position.get_width(),
                     position.get_height() - first - second);
        firstButton = Rect(position.get_x(), position.get_y(), position.get_width(), first);
        secondButton = Rect(position.get_x(), position.get_yMax() - second, position.get_width(), second);
    }
    value = DoSlider(track, value, size, leftValue, rightValue, style, thumbStyle, horizontal, id);
    // Read after the slider and before the buttons. A release the slider has used no longer shows
    // as MouseUp, so the test further down sees only a release used up by one of the step buttons.
    const bool sawMouseUp = Event::get_current()->get_type() == static_cast<int32_t>(EventType::MouseUp);
    // For a reversed range, such as 100 down to 0, the first button has to add and the second to
    // subtract, so that each still moves towards its own end.
    const float direction = leftValue < rightValue ? 1.0f : -1.0f;
    const float step = Statics().scrollArrowStep;
    if (ScrollStepButton(id, firstButton, firstButtonStyle))
        value -= step * direction;
    if (ScrollStepButton(id, secondButton, secondButtonStyle))
        value += step * direction;
    // Clearing the mark makes the next press on this bar count as a first press again, which steps
    // at once.
    if (sawMouseUp && Event::get_current()->get_type() == static_cast<int32_t>(EventType::Used))
        Statics().activeScrollerId = 0;
    // The value marks the near edge of the thumb, so the far limit is reduced by the size: a range
    // of 0 to 500 with size 184 ends at 316. The reversed case swaps the ends, because Clamp needs
    // the smaller limit first.
    if (leftValue < rightValue)
        return Mathf::Clamp(value, leftValue, rightValue - size);
    return Mathf::Clamp(value, rightValue, leftValue - size);
}

// Tells whether the bar should move by one step in this event; DoScrollbar applies the step. While
// the button reports true, the shared repeat time spaces out the steps.
bool GUI::ScrollStepButton(int32_t scrollerID, Rect rect, Ref<GUIStyle> style)
{
    if (!DoRepeatButton(rect, GUIContent::Statics().none, style, FocusType::Passive))
        return false;
    StaticFields& statics = Statics();
    // Both buttons of a bar pass the same ID, so going from one to the other without a release
    // goes on with the running repeat instead of starting a new first step.
    const bool first = statics.activeScrollerId != scrollerID;
    statics.activeScrollerId = scrollerID;
    const float now = Time::get_realtimeSinceStartup();
    bool step = false;
    if (first)
    {
        step = true;
        // A press at 10.00 s steps at once and again at the first event from 10.25 s on.
        statics.nextScrollRepeatTime = now + kFirstStepDelay;
    }
    else if (now >= statics.nextScrollRepeatTime)
    {
        step = true;
        // Counted from now and not from the time that was due, so a long frame costs steps instead
        // of releasing a burst of them.
        statics.nextScrollRepeatTime = now + kStepInterval;
    }
    // Reached whether or not this event made a step, as long as the button reported true.
    if (Event::get_current()->get_type() == static_cast<int32_t>(EventType::Repaint))
        InternalRepaintEditorWindow();
    return step;
}
} // namespace KeltoEngine
