/*
 * Draws a notice dialog with the immediate-mode GUI calls: a title, a scrolling text and two
 * buttons, one row each. The constructor fills in the texts, and OnGUI lays the whole dialog out
 * again in each GUI pass. OpenRow and CloseRow bracket each row and have to be paired, since every
 * group begun must be ended in the same pass.
 */
#include "Game/Menus/OnGuiDialog.h"

#include "Game/Menus/LayoutHints.h"
#include "Game/Menus/NoticeText.h"

#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GUILayout;
using KeltoEngine::Screen;

namespace
{
constexpr float kRowMinHeight = 32;
constexpr float kTextInset = 24;

// Three quarters of the screen width, in whole pixels.
float ThreeQuarterWidth() { return static_cast<float>(Div(Screen::get_width() * 3, 4)); }

// The first space lies outside the row and pushes it down, the second lies inside and pushes its
// contents to the right. CloseRow adds only the inner one, so no flexible space follows the last
// row.
void OpenRow()
{
    GUILayout::FlexibleSpace();
    GUILayout::BeginHorizontal(nullptr);
    GUILayout::FlexibleSpace();
}

void CloseRow()
{
    GUILayout::FlexibleSpace();
    GUILayout::EndHorizontal();
}
} // namespace

void OnGuiDialog::ctor()
{
    titleText = "Notice"_s;
    firstButtonText = "Accept"_s;
    secondButtonText = "Quit"_s;
    noticeText = BuildNoticeText(true);
}

void OnGuiDialog::OnGUI()
{
    using KeltoEngine::GUIStyle;
    // Leaves a margin of 10 pixels on each side: an 800 x 600 screen gives an area of 780 x 580.
    GUILayout::BeginArea(KeltoEngine::Rect(10, 10, static_cast<float>(Screen::get_width() - 20),
                                           static_cast<float>(Screen::get_height() - 20)));
    OpenRow();
    GUILayout::Label(titleText, GUIStyle::FromName("box"_s),
                     LayoutHints({GUILayout::Width(ThreeQuarterWidth()), GUILayout::MinHeight(kRowMinHeight)}));
    CloseRow();

    OpenRow();
    // The returned position is stored, or scrolling would be lost at the next pass. On an 800 x
    // 600 screen the view is 600 wide and (580 * 3) / 4 = 435 high.
    scrollPosition = GUILayout::BeginScrollView(
        scrollPosition, GUIStyle::FromName("box"_s),
        LayoutHints({GUILayout::Width(ThreeQuarterWidth()),
               GUILayout::Height(static_cast<float>(Div((Screen::get_height() - 20) * 3, 4)))}));
    GUILayout::FlexibleSpace();
    // The style is built here because the skin is available only during a GUI pass. It is a copy,
    // so wrapping and alignment don't change the skin's own text fields.
    if (!textStyle)
    {
        textStyle = New<GUIStyle>(KeltoEngine::GUI::get_skin()->get_textField());
        textStyle->set_wordWrap(true);
        textStyle->set_alignment(KeltoEngine::TextAnchor::UpperLeft);
    }
    // Narrower than the view around it by the inset: 600 - 24 = 576 on a screen 800 pixels wide.
    GUILayout::Label(noticeText, textStyle, LayoutHints({GUILayout::Width(ThreeQuarterWidth() - kTextInset)}));
    GUILayout::FlexibleSpace();
    GUILayout::EndScrollView();
    CloseRow();

    OpenRow();
    GUILayout::Button(firstButtonText, LayoutHints({GUILayout::MinHeight(kRowMinHeight)}));
    // Together with the spaces from OpenRow and CloseRow this puts equal gaps before, between and
    // after the buttons.
    GUILayout::FlexibleSpace();
    GUILayout::Button(secondButtonText, LayoutHints({GUILayout::MinHeight(kRowMinHeight)}));
    CloseRow();
    GUILayout::EndArea();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::OnGuiDialog, "Assembly-CSharp", "Game", "OnGuiDialog") {}
