/*
 * Runs the splash pictures, the logo and the notice as a small state machine driven by one timer.
 * Update adds the frame time, and StepStage compares the sum with the current stage's length and
 * moves state forward. Once OpenNotice has set noticeVisible, two paths share the notice:
 * HandleNoticeInput changes scrollPosition from touches in Update, and OnGUI draws the text at
 * that position. Awake must have made the two touch buttons before any input is handled.
 */
#include "Game/Menus/QuitMenuScreen.h"

#include "Game/Menus/LayoutHints.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/Menus/NoticeText.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GUILayout;

void QuitMenuScreen::ctor()
{
    splashBackground = KeltoEngine::Color(1, 1, 1, 1);
    frameInterval = 0.1f;
    holdTime = 2;
    logoBackground = KeltoEngine::Color(0, 0, 0, 1);
    // With the values set here and three pictures, the second shows at about 0.1 s, the third at
    // 0.2 s, the logo at 2.2 s, and the notice is due at about 4.2 s.
    showNotice = true;
    stateFrames = 0;
    stateLogo = 1;
    stateNotice = 2;
    state = stateFrames;
    labelFontSize = 32;
    buttonFontSize = 28;
    textFieldFontSize = 36;
    noticeText = BuildNoticeText(false);
}

void QuitMenuScreen::Awake()
{
    acceptButton = New<TouchButton>(acceptTexture);
    quitButton = New<TouchButton>(quitTexture);
    logoElement->set_enabled(false);
    // These parts wait for OpenNotice, which enables them again except textAreaTexture; that one
    // serves just as a rectangle.
    if (showNotice)
    {
        noticeFrame->set_enabled(false);
        noticeElement->set_enabled(false);
        textAreaTexture->set_enabled(false);
        acceptTexture->set_enabled(false);
        quitTexture->set_enabled(false);
    }
}

void QuitMenuScreen::Start()
{
    KeltoEngine::Camera::get_main()->set_backgroundColor(splashBackground);
    // Shows picture 0 and leaves frameIndex at 1, so the timed steps in Update begin with the
    // second picture.
    ShowNextFrame();
    if (!showNotice)
        return;
    // The fit is set up before the scale is read. A label size of 32 at a scale of 1.5 becomes 48.
    ScreenScale::Setup(ScreenFit::FitHeight);
    const float s = ScreenScale::GetScaleY();
    noticeSkin->get_label()->set_fontSize(ToInt32(static_cast<float>(labelFontSize) * s));
    noticeSkin->get_textField()->set_fontSize(ToInt32(static_cast<float>(textFieldFontSize) * s));
    noticeSkin->get_button()->set_fontSize(ToInt32(static_cast<float>(buttonFontSize) * s));
}

void QuitMenuScreen::Update()
{
    timer = timer + KeltoEngine::Time::get_deltaTime();
    // The stage step comes first, so a notice that opens in this frame takes input in the same
    // frame.
    StepStage();
    if (noticeVisible)
        HandleNoticeInput();
}

void QuitMenuScreen::StepStage()
{
    if (state == stateFrames)
    {
        // frameIndex is the next picture to show; once it equals the length, the last picture is
        // already on screen and just its hold time remains.
        if (frameIndex < frames->Length())
        {
            if (timer >= frameInterval)
            {
                ShowNextFrame();
                // The timer restarts from zero instead of keeping the excess, so a long frame
                // advances one picture at most and the sequence runs late, not in jumps.
                timer = 0;
            }
        }
        else if (timer >= holdTime)
        {
            GetComponent<KeltoEngine::GUITexture>()->set_enabled(false);
            logoElement->set_enabled(true);
            timer = 0;
            state = stateLogo;
            KeltoEngine::Camera::get_main()->set_backgroundColor(logoBackground);
        }
    }
    else if (state == stateLogo)
    {
        if (timer >= holdTime)
        {
            timer = 0;
            state = stateNotice;
        }
    }
    else if (state == stateNotice)
    {
        // The load branch leaves state as it is, while OpenNotice moves it on.
        if (showNotice && !GameState::Statics().firstNoticeSeen)
            OpenNotice();
        else
            LoadNextScene();
    }
}

void QuitMenuScreen::OpenNotice()
{
    logoElement->set_enabled(false);
    noticeFrame->set_enabled(true);
    noticeElement->set_enabled(true);
    acceptTexture->set_enabled(true);
    quitTexture->set_enabled(true);
    noticeVisible = true;
    // State 3 matches no branch of StepStage, which keeps the notice from being opened again on
    // the next frame.
    state = state + 1;
    const KeltoEngine::Rect inset = textAreaTexture->get_pixelInset();
    // Only the size of the inset is kept: OnGUI sizes its scroll view from it and takes the
    // position from the texture itself.
    textRect = KeltoEngine::Rect(0, 0, inset.get_width(), inset.get_height());
}

void QuitMenuScreen::HandleNoticeInput()
{
    using KeltoEngine::Input;
    if (Input::get_touchCount() > 0)
    {
        const KeltoEngine::Touch touch = Input::GetTouch(0);
        if (textAreaTexture->get_pixelInset().Contains(touch.get_position()) &&
            touch.get_phase() == KeltoEngine::TouchPhase::Moved)
            scrollPosition.y = scrollPosition.y + touch.get_deltaPosition().y * kScrollSpeed;
    }
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (GuiUtil::IsButtonHeld(acceptButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(acceptButton, palette.tint3, palette.tint1))
    {
        // The order matters: the flag is set before its section is synced, and the store is
        // flushed before the scene that holds this script is replaced.
        GameState::Statics().firstNoticeSeen = true;
        GameState::SyncSection(12, true);
        GameState::FlushSaveStore();
        LoadNextScene();
    }
    if (GuiUtil::IsButtonHeld(quitButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(quitButton, palette.tint3, palette.tint1))
        KeltoEngine::Application::Quit();
}

void QuitMenuScreen::ShowNextFrame()
{
    // frameIndex must be below the picture count. StepStage checks this before calling; Start
    // relies on there being at least one picture.
    GetComponent<KeltoEngine::GUITexture>()->set_texture(frames[frameIndex]);
    frameIndex = frameIndex + 1;
}

void QuitMenuScreen::LoadNextScene() { KeltoEngine::Application::LoadLevel(System::String::New(kAfterSplashSceneName)); }

void QuitMenuScreen::OnGUI()
{
    using KeltoEngine::GUIStyle;
    if (!noticeVisible)
        return;
    // The skin goes in before the styles are looked up by name, since the notice style belongs to
    // it.
    KeltoEngine::GUI::set_skin(noticeSkin);
    GUILayout::BeginArea(textAreaTexture->get_pixelInset());
    GUILayout::BeginHorizontal(nullptr);
    GUILayout::FlexibleSpace();
    // The view returns the offset it used, and storing it keeps scrolling inside the view and the
    // finger's scrolling on the same value.
    scrollPosition = GUILayout::BeginScrollView(
        scrollPosition, GUIStyle::FromName("box"_s),
        LayoutHints({GUILayout::Width(textRect.get_width()), GUILayout::Height(textRect.get_height())}));
    GUILayout::FlexibleSpace();
    // The label is 24 pixels narrower than the view: a text area 400 wide gives lines of 376.
    GUILayout::Label(noticeText, GUIStyle::FromName(System::String::New(kNoticeTextStyle)),
                     LayoutHints({GUILayout::Width(textRect.get_width() - 24)}));
    GUILayout::FlexibleSpace();
    GUILayout::EndScrollView();
    GUILayout::FlexibleSpace();
    GUILayout::EndHorizontal();
    GUILayout::EndArea();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::QuitMenuScreen, "Assembly-CSharp", "Game", "QuitMenuScreen") {}
