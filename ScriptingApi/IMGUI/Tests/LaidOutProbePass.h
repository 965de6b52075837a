#pragma once
// One laid-out GUI pass through the layout utility, shared by the GUI pass
// tests and the test player's probe: a row of a 40 x 20 box, a flexible space
// (stretch weight 10000) and a column fixed 60 wide of a 30 x 10 box and
// text wrapped in `wrapping`, then a 180 x 10 box under the row. rects gets
// the five rectangles the requests returned, in that order.

#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"

inline void RunLaidOutProbePass(const Aotrun::Ref<KeltoEngine::GUIContent>& text,
                                const Aotrun::Ref<KeltoEngine::GUIStyle>& wrapping, KeltoEngine::Rect (&rects)[5])
{
    using Aotrun::Ref;
    using KeltoEngine::GUILayoutGroupKind;
    using KeltoEngine::GUILayoutHint;
    using KeltoEngine::GUILayoutHintKind;
    using KeltoEngine::GUILayoutHints;
    using KeltoEngine::GUILayoutUtility;
    using GUIStyle = KeltoEngine::GUIStyle;
    Ref<GUIStyle> box = Aotrun::New<GUIStyle>();
    box->set_stretchWidth(false);
    auto one = [](Ref<GUILayoutHint> hint) {
        Ref<GUILayoutHints> hints = GUILayoutHints::New(1);
        (*hints)[0] = hint.Get();
        return hints;
    };
    GUILayoutUtility::BeginLayoutGroup(GUIStyle::get_none(), nullptr, GUILayoutGroupKind::Plain)->isVertical = false;
    rects[0] = GUILayoutUtility::GetRect(40, 20, box, nullptr);
    rects[1] = GUILayoutUtility::GetRect(0, 0, GUILayoutUtility::get_spaceStyle(),
                                         one(GUILayoutHint::Int(GUILayoutHintKind::StretchWidth, 10000)));
    GUILayoutUtility::BeginLayoutGroup(GUIStyle::get_none(), one(GUILayoutHint::Float(GUILayoutHintKind::FixedWidth, 60)),
                                       GUILayoutGroupKind::Plain)
        ->isVertical = true;
    rects[2] = GUILayoutUtility::GetRect(30, 10, box, nullptr);
    rects[3] = GUILayoutUtility::GetRect(text, wrapping, nullptr);
    GUILayoutUtility::EndLayoutGroup();
    GUILayoutUtility::EndLayoutGroup();
    rects[4] = GUILayoutUtility::GetRect(180, 10, box, nullptr);
}
