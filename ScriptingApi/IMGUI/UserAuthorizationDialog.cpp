/*
 * Draws a modal-style window that asks the user to allow the camera, the microphone or both, and
 * passes the answer to Application. Start loads the icon, refuses the request if the screen is too
 * small, and centres the window. OnGUI then builds the dialog's own skin at each call, makes it
 * current around GUI::Window and puts the old one back. DrawDialogWindow fills the window: it asks
 * Application for the requested mode, MessageFor turns that into a question, and each of the three
 * buttons sends its reply.
 */
#include "ScriptingApi/IMGUI/UserAuthorizationDialog.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/ScriptableObject.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIStyleState.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/TextRecords.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// Built-in resource names of the dialog's pictures.
constexpr char kIconName[] = "WarningSign.psd";
constexpr char kBoxName[] = "UserAuthorizationDialog/box.png";
constexpr char kButtonName[] = "UserAuthorizationDialog/button.png";
constexpr char kButtonHoverName[] = "UserAuthorizationDialog/button hover.png";
constexpr char kButtonActiveName[] = "UserAuthorizationDialog/button active.png";
constexpr char kWindowName[] = "UserAuthorizationDialog/window.png";

// The skin is created by class name, so this text must stay the name of the GUISkin class.
constexpr char kSkinClassName[] = "GUISkin";
constexpr char kTitle[] = "Authorization Request";
constexpr char kScreenTooSmall[] =
    "The screen is too small for the authorization dialog (it needs 385 x 155 pixels); the request is refused.";
// By requested mode: 3 both kinds, 1 the camera, 2 the microphone.
// Short enough for one line of the 385 pixels wide window.
constexpr char kBothMessage[] = "Allow camera and microphone access?";
constexpr char kCameraMessage[] = "Allow camera access?";
constexpr char kMicrophoneMessage[] = "Allow microphone access?";
constexpr char kRefuseCaption[] = "Deny";
constexpr char kAlwaysCaption[] = "Always Allow";
constexpr char kAllowCaption[] = "Allow";

const Color kPanelText(0.9f, 0.9f, 0.9f, 1.0f);
// Serves both as a text colour and as the neutral background tint that DrawDialogWindow sets
// before the buttons.
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

Ref<System::String> Text(const char* text) { return System::String::New(text); }

// The order is left, right, top, bottom, so 8, 8, 18, 8 means 18 at the top.
void SetOffset(Ref<RectOffset> offset, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    offset->set_left(left);
    offset->set_right(right);
    offset->set_top(top);
    offset->set_bottom(bottom);
}
} // namespace

void UserAuthorizationDialog::SetBackground(Ref<GUIStyleState> state, const char* resourceName)
{
    // A resource of another type raises InvalidCastException; a missing one
    // leaves no background.
    state->set_background(
        Cast<Texture2D>(Resources::GetBuiltinResource(TypeObjectOf<Texture2D>(), Text(resourceName))));
}

// The corner is half the screen less half the window: 1024 x 768 gives 512 - 192 = 320 and 384 -
// 77 = 307.
void UserAuthorizationDialog::Start()
{
    m_Icon = As<Texture2D>(Resources::GetBuiltinResource(TypeObjectOf<Texture2D>(), Text(kIconName)));
    const int32_t width = Screen::get_width();
    const int32_t height = Screen::get_height();
    // One dimension below the minimum is enough to refuse; a screen of exactly the window's size
    // passes.
    if (width < kWidth || height < kHeight)
    {
        Debug::LogError(Text(kScreenTooSmall));
        Application::ReplyToUserAuthorizationRequest(false, false);
    }
    // Integer halves: 1024 x 768 and 1025 x 769 give the same corner.
    m_WindowRect = Rect(static_cast<float>(width / 2 - 192), static_cast<float>(height / 2 - 77),
                        static_cast<float>(kWidth), static_cast<float>(kHeight));
}

void UserAuthorizationDialog::OnGUI()
{
    // Kept so that GUI code running after the dialog finds the skin it had before.
    Ref<GUISkin> oldSkin = GUI::get_skin();
    Ref<GUISkin> skin = As<GUISkin>(ScriptableObject::CreateInstance(Text(kSkinClassName)));

    // The styles are changed on the new skin instance, not on the skin that was current when the
    // call began.
    Ref<GUIStyle> box = skin->get_box();
    SetBackground(box->get_normal(), kBoxName);
    box->get_normal()->set_textColor(kPanelText);
    SetOffset(box->get_padding(), 6, 6, 4, 4);
    SetOffset(box->get_border(), 6, 6, 6, 6);
    SetOffset(box->get_margin(), 4, 4, 4, 4);

    Ref<GUIStyle> button = skin->get_button();
    SetBackground(button->get_normal(), kButtonName);
    button->get_normal()->set_textColor(kPanelText);
    // Hover differs from normal in picture and in its brighter text; the pressed state goes back
    // to the panel text colour.
    SetBackground(button->get_hover(), kButtonHoverName);
    button->get_hover()->set_textColor(kWhite);
    SetBackground(button->get_active(), kButtonActiveName);
    button->get_active()->set_textColor(kPanelText);
    SetOffset(button->get_border(), 6, 6, 6, 6);
    SetOffset(button->get_padding(), 8, 8, 4, 4);
    SetOffset(button->get_margin(), 4, 4, 4, 4);

    Ref<GUIStyle> label = skin->get_label();
    label->get_normal()->set_textColor(kPanelText);
    SetOffset(label->get_padding(), 6, 6, 4, 4);
    SetOffset(label->get_margin(), 4, 4, 4, 4);
    label->set_alignment(TextAnchor::UpperLeft);

    Ref<GUIStyle> window = skin->get_window();
    SetBackground(window->get_normal(), kWindowName);
    window->get_normal()->set_textColor(kWhite);
    // The top border and padding are larger than the sides to leave a strip for the title.
    SetOffset(window->get_border(), 8, 8, 18, 8);
    SetOffset(window->get_padding(), 8, 8, 20, 5);
    window->set_alignment(TextAnchor::UpperCenter);
    // Lifts the title out of the padded area into that strip: the top padding of 20 less 18 puts
    // it 2 pixels below the window's upper edge. Change the two values together.
    window->set_contentOffset(Vector2(0.0f, -18.0f));

    GUI::set_skin(skin);
    // The returned rectangle is stored and passed in again at the next call, so a change of
    // position made by the window lasts.
    m_WindowRect = GUI::Window(0, m_WindowRect, WindowFunction::From<&UserAuthorizationDialog::DrawDialogWindow>(this),
                               Text(kTitle));
    GUI::set_skin(oldSkin);
}

// Returns null for a mode other than 1, 2 or 3, and the caller takes that as nothing to ask.
Ref<System::String> UserAuthorizationDialog::MessageFor(int32_t mode)
{
    switch (mode)
    {
    // 3 is the sum of the two single modes, 1 for the camera and 2 for the microphone.
    case 3: return Text(kBothMessage);
    case 1: return Text(kCameraMessage);
    case 2: return Text(kMicrophoneMessage);
    default: return nullptr;
    }
}

// Lays out a box row holding the icon and message columns, with the button row beneath it. The
// window id parameter is not used. Each Begin call must meet its End call on both ways out of the
// method.
void UserAuthorizationDialog::DrawDialogWindow(int32_t)
{
    // Read again at each draw, so the message follows the request as it stands now.
    const int32_t mode = Application::GetUserAuthorizationRequestMode();
    GUILayout::FlexibleSpace();
    // A slightly dimmed, partly transparent tint for the box row behind the icon and message.
    GUI::set_backgroundColor(Color(0.9f, 0.9f, 0.9f, 0.7f));
    // The current skin is the dialog's here: its box style.
    GUILayout::BeginHorizontal(GUIStyle::FromName("box"_s), nullptr);
    // The flexible spaces before, between and after the two columns share the spare width, and
    // those inside a column centre its content vertically.
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical(nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::Label(Ref<Texture>(m_Icon), nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical(nullptr);
    GUILayout::FlexibleSpace();
    Ref<System::String> message = MessageFor(mode);
    if (!message)
    {
        // Nothing to ask: the icon alone. The open groups are closed, so the
        // window's tree stays balanced for its layout.
        GUILayout::EndVertical();
        // Closes the box row; the icon column was closed before the message column began.
        GUILayout::EndHorizontal();
        return;
    }
    GUILayout::Label(message, nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
    // Back to neutral, so that the button pictures are drawn without the tint of the box.
    GUI::set_backgroundColor(kWhite);
    GUILayout::BeginHorizontal(nullptr);
    if (GUILayout::Button(Text(kRefuseCaption), nullptr))
        Application::ReplyToUserAuthorizationRequest(false, false);
    // Takes up the spare width, pushing Deny to the left edge and the two allowing buttons to the
    // right.
    GUILayout::FlexibleSpace();
    // Differs from plain Allow in the second argument alone: true here, false there. The first
    // argument is the answer itself.
    if (GUILayout::Button(Text(kAlwaysCaption), nullptr))
        Application::ReplyToUserAuthorizationRequest(true, true);
    GUILayout::Space(5.0f);
    if (GUILayout::Button(Text(kAllowCaption), nullptr))
        Application::ReplyToUserAuthorizationRequest(true, false);
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::UserAuthorizationDialog, "KeltoEngine", "KeltoEngine", "UserAuthorizationDialog") {}
