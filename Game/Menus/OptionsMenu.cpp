/*
 * Draws a developer menu with immediate-mode GUI calls: the fields hold all the state, and each
 * GUI pass draws the windows from them and stores back what the calls return. Start has to run
 * before the first pass, because it computes the sizes that the drawing methods use. A button
 * press changes openSection, from which DrawSection picks what to draw under each button. Start
 * and the level list report through ShowMessage, whose text the second window shows until it is
 * closed.
 */
#include "Game/Menus/OptionsMenu.h"

#include "Game/Core/GameSettings.h"
#include "Game/Menus/DeveloperMenuTexts.h"
#include "Game/Menus/LayoutHints.h"
#include "Game/Session/SessionHost.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/PlayerPrefs.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Rendering/RenderingRecords.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <initializer_list>

namespace Game
{
using KeltoEngine::GUI;
using KeltoEngine::GUILayout;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using System::String;

namespace
{
// The order has to match the indices set in cctor, which DrawMainWindow compares with its loop
// index. The login label also serves as the caption of the form's submit button.
constexpr const char* kButtonLabels[] = {"Levels", "Login", "Skins", "Information", "Web page", "Quit"};
// Shown as captions and passed unchanged to LoadLevelAsync, so each has to be the exact name of a
// scene.
constexpr const char* kLevelNames[] = {"Title", "Chapter1", "Chapter2", "ChapterB1"};
constexpr const char* kInfoText =
    "Developer options of the shooter.\n\nLevels loads a scene by name. Login sends the user name and password to "
    "the session host. Delete removes every saved preference of the game. Skins changes the look of this menu for "
    "this run only.";
constexpr const char* kLinkDefault = "https://www.example.org/";
// The longest user name and password the form accepts, in characters.
constexpr int32_t kFieldLength = 10;
// Both gaps are fixed pixel counts; unlike the sizes from ComputeLayout they don't grow with the
// screen.
constexpr float kLevelSpace = 20;
constexpr float kColumnSpace = 10;

// Copies the C strings into a managed array in the order given, as the label and level fields need
// one.
Ref<Array<String>> Texts(std::initializer_list<const char*> items)
{
    Ref<Array<String>> texts = Array<String>::New(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (const char* item : items)
        (*texts)[i++] = String::New(item).Get();
    return texts;
}

Ref<KeltoEngine::GUIStyle> SectionStyle() { return KeltoEngine::GUIStyle::FromName(String::New(kBarStyleName)); }

// A row with its contents centred between two flexible spaces.
template<class Draw>
void CentredRow(Draw draw)
{
    GUILayout::BeginHorizontal(nullptr);
    GUILayout::FlexibleSpace();
    // draw has to close each group it opens, because EndHorizontal ends the innermost open group.
    draw();
    GUILayout::FlexibleSpace();
    GUILayout::EndHorizontal();
}
} // namespace

// The four section values also index the masks array in DrawMainWindow, so they have to stay
// within 0 to 3 and in the order of that array.
void OptionsMenu::cctor()
{
    StaticFields& s = Statics();
    s.SectionLevels = 0;
    s.SectionLogin = 1;
    s.SectionSkins = 2;
    s.SectionInfo = 3;
    s.ActionLink = 4;
    s.ActionQuit = 5;
}

void OptionsMenu::ctor()
{
    referenceWidth = 800;
    buttonLabels = Texts({kButtonLabels[0], kButtonLabels[1], kButtonLabels[2], kButtonLabels[3], kButtonLabels[4],
                          kButtonLabels[5]});
    levelNames = Texts({kLevelNames[0], kLevelNames[1], kLevelNames[2], kLevelNames[3]});
    infoText = String::New(kInfoText);
    userName = String::Empty();
    password = String::Empty();
    loginToggle = true;
    levelsMask = 1;
    loginMask = 16;
    skinsMask = 256;
    infoMask = 4096;
    noSection = 0;
    openSection = loginMask;
}

void OptionsMenu::Awake() { ScreenScale::Setup(ScreenFit::FitHeight); }

void OptionsMenu::Start()
{
    // The layout comes first because the report prints mainWindowRect.
    ComputeLayout();
    ShowMessage(ResolutionReport());
}

// Every size, heights included, follows from the screen width. A 1600 x 900 screen gives scale 2
// and unit 16, so buttons are 256 x 64 and the main window is 1280 x 800 at (160, 64). Only Start
// calls this, so a later change of screen size leaves the layout as it was.
void OptionsMenu::ComputeLayout()
{
    using KeltoEngine::Screen;
    const float width = static_cast<float>(Screen::get_width());
    const float height = static_cast<float>(Screen::get_height());
    // referenceWidth must not be 0, since all sizes are derived from this quotient.
    scale = width / referenceWidth;
    unit = unitWidth = unitHeight = 8 * scale;
    buttonWidth = 16 * unitWidth;
    rowHeight = 4 * unitHeight;
    tallRowHeight = 6 * unitHeight;
    listHeight = 12 * unitHeight;
    messageViewHeight = 16 * unitHeight;
    windowWidth = 80 * unitWidth;
    windowHeight = 50 * unitHeight;
    mainWindowRect = Rect((width - windowWidth) / 2, 4 * unit, windowWidth, windowHeight);
    messageWidth = 60 * unit;
    messageHeight = 28 * unit;
    // Centred both ways: on a 1600 x 900 screen it is 960 x 448 at (320, 226).
    messageWindowRect = Rect((width - messageWidth) / 2, (height - messageHeight) / 2, messageWidth, messageHeight);
}

Ref<String> OptionsMenu::ResolutionReport()
{
    using KeltoEngine::Screen;
    Ref<String> report = "Supported resolutions:\n"_s;
    Ref<Array<KeltoEngine::Resolution>> resolutions = Screen::get_resolutions();
    // Adds one line for each resolution; with an empty array only the heading and the last two
    // lines remain.
    for (int32_t i = 0; i < resolutions->get_Length(); ++i)
    {
        const KeltoEngine::Resolution resolution = (*resolutions)[i];
        report = report + resolution.get_width() + " x "_s + resolution.get_height() + "\n"_s;
    }
    report = report + "Screen: "_s + Screen::get_width() + " x "_s + Screen::get_height();
    return report + "\nWindow: "_s + mainWindowRect.ToString();
}

void OptionsMenu::OnGUI()
{
    // Set before either window is drawn, so both use the chosen skin. Slot 0 is never read here
    // and may therefore be empty.
    if (skinIndex != 0)
        GUI::set_skin((*skins)[skinIndex]);
    mainWindowRect = GUILayout::Window(0, mainWindowRect, KeltoEngine::WindowFunction::From<&OptionsMenu::DrawMainWindow>(this),
                                       "Developer options"_s, nullptr);
    // The id 1 is the one DrawMessageWindow brings to the front and focuses, so it has to differ
    // from the main window's 0.
    if (showMessageWindow)
        messageWindowRect =
            GUILayout::Window(1, messageWindowRect, KeltoEngine::WindowFunction::From<&OptionsMenu::DrawMessageWindow>(this),
                              "Messages"_s, nullptr);
}

void OptionsMenu::DrawMainWindow(int32_t)
{
    // The view is one unit smaller than the window in each direction, 1264 x 784 on a 1600 x 900
    // screen.
    mainScroll = GUILayout::BeginScrollView(mainScroll, true, true,
                                            LayoutHints({GUILayout::Width(windowWidth - unit), GUILayout::Height(windowHeight - unit)}));
    GUILayout::BeginVertical(nullptr);
    GUILayout::FlexibleSpace();
    const StaticFields& s = Statics();
    for (int32_t i = 0; i < buttonLabels->get_Length(); ++i)
    {
        GUILayout::BeginHorizontal(nullptr);
        GUILayout::FlexibleSpace();
        GUILayout::BeginVertical(nullptr);
        GUILayout::FlexibleSpace();
        // Kept outside the lambda so that the press is handled after the button's row has been
        // closed.
        bool pressed = false;
        CentredRow([&] {
            pressed = GUILayout::Button((*buttonLabels)[i],
                                        LayoutHints({GUILayout::Width(buttonWidth), GUILayout::Height(rowHeight)}));
        });
        // The press acts before this pass draws the section row below it.
        if (pressed)
        {
            const int32_t masks[] = {levelsMask, loginMask, skinsMask, infoMask};
            if (i == s.SectionLevels || i == s.SectionLogin || i == s.SectionSkins || i == s.SectionInfo)
            {
                // Read only for a section index: masks has four entries, and the action indices 4
                // and 5 would run past its end.
                const int32_t mask = masks[i];
                // With the login form open (16), its own button gives 16 & 16 == 16 and closes it,
                // while the skins button gives 16 & 256 == 0 and sets 256, which closes the form
                // and opens the skins.
                openSection = (openSection & mask) == mask ? noSection : mask;
            }
            else if (i == s.ActionLink)
                KeltoEngine::Application::OpenURL(
                    GameSettings::GetText("links"_s, "developerPage"_s, String::New(kLinkDefault)));
            else if (i == s.ActionQuit)
                KeltoEngine::Application::Quit();
        }
        // Runs for each button, but the row stays empty unless this button's section is the open
        // one.
        CentredRow([&] { DrawSection(i); });
        GUILayout::FlexibleSpace();
        GUILayout::EndVertical();
        GUILayout::FlexibleSpace();
        GUILayout::EndHorizontal();
    }
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::EndScrollView();
    // Has to be read straight after EndScrollView, while the last reserved rectangle is still that
    // of the scroll view.
    const Rect view = KeltoEngine::GUILayoutUtility::LastReservedRect();
    mainScroll = mainScroll + GuiUtil::GetTouchDragDelta(view, windowHeight - unit, view.get_height());
}

// Both the button index and openSection have to match, so at most one section is drawn in a pass
// and the link and quit buttons draw none.
void OptionsMenu::DrawSection(int32_t index)
{
    const StaticFields& s = Statics();
    if (index == s.SectionLevels && openSection == levelsMask)
        DrawLevelList();
    else if (index == s.SectionLogin && openSection == loginMask)
        DrawLogin();
    else if (index == s.SectionSkins && openSection == skinsMask)
        DrawSkins();
    else if (index == s.SectionInfo && openSection == infoMask)
        DrawInfo();
}

void OptionsMenu::DrawLevelList()
{
    GUILayout::BeginVertical(SectionStyle(), nullptr);
    CentredRow([] { GUILayout::Label("Load a level"_s, nullptr); });
    // Six units narrower than the window: 74 units, or 1184 pixels at unit 16. The level buttons
    // stand side by side in it and scroll sideways.
    levelScroll = GUILayout::BeginScrollView(
        levelScroll, LayoutHints({GUILayout::Width(windowWidth - 6 * unit), GUILayout::Height(listHeight)}));
    GUILayout::BeginHorizontal(nullptr);
    const int32_t count = levelNames->get_Length();
    for (int32_t j = 0; j < count; ++j)
    {
        if (GUILayout::Button((*levelNames)[j], LayoutHints({GUILayout::Height(tallRowHeight)})))
        {
            selectedLevel = j;
            // The message is set before the load begins; as the load is asynchronous, the window
            // can show it in the meantime.
            ShowMessage("Loading "_s + (*levelNames)[selectedLevel]);
            KeltoEngine::Application::LoadLevelAsync((*levelNames)[selectedLevel]);
        }
        // Gaps go only between buttons: four levels have three gaps, 60 pixels in all.
        if (j < count - 1)
            GUILayout::Space(kLevelSpace);
    }
    GUILayout::EndHorizontal();
    GUILayout::EndScrollView();
    const Rect view = KeltoEngine::GUILayoutUtility::LastReservedRect();
    // A horizontal list follows the finger: the drag is taken off.
    levelScroll = levelScroll - GuiUtil::GetTouchDragDelta(view, windowWidth - 6 * unit, view.get_width());
    GUILayout::EndVertical();
}

void OptionsMenu::DrawLogin()
{
    GUILayout::BeginVertical(SectionStyle(), LayoutHints({GUILayout::Width(20 * unit)}));
    GUILayout::Label("Log in"_s, nullptr);
    GUILayout::Space(kColumnSpace);
    GUILayout::Label("User name"_s, nullptr);
    // The call returns the text as edited in this pass; without storing it, typing would have no
    // effect. The password and the toggle below work the same way.
    userName = GUILayout::TextField(userName, kFieldLength, LayoutHints({GUILayout::Height(rowHeight)}));
    GUILayout::Label("Password"_s, nullptr);
    password = GUILayout::PasswordField(password, kMaskChar, kFieldLength, LayoutHints({GUILayout::Height(rowHeight)}));
    loginToggle = GUILayout::Toggle(loginToggle, "Remember me"_s, LayoutHints({GUILayout::Height(rowHeight)}));
    // Acts on the press itself, with no further question. What is typed in the form stays, as it
    // is held in fields and not in the preferences.
    if (GUILayout::Button("Delete saved data"_s, LayoutHints({GUILayout::Height(rowHeight)})))
        KeltoEngine::PlayerPrefs::DeleteAll();
    if (GUILayout::Button((*buttonLabels)[Statics().SectionLogin], LayoutHints({GUILayout::Height(rowHeight)})))
        SubmitLogin();
    GUILayout::EndVertical();
}

// Looks for the tagged object, then for its component by name, and ends without sending if either
// is absent.
void OptionsMenu::SubmitLogin()
{
    using KeltoEngine::GameObject;
    Ref<String> tag = String::New(SessionHost::kHostTag);
    Ref<GameObject> host = GameObject::FindWithTag(tag);
    LogMessage(host);
    // Without a tagged object there is nothing to look into, and nothing to send.
    if (!host)
        return;
    Ref<KeltoEngine::Component> named = GameObject::FindWithTag(tag)->GetComponent(String::New(kHostComponent));
    LogMessage(named);
    // The cast gives null for a component of another class, so the check below covers that case as
    // well as a missing component.
    Ref<SessionHost> session = As<SessionHost>(GameObject::FindWithTag(tag)->GetComponent(String::New(kHostComponent)));
    if (!session)
        return;
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log("Login as "_s + userName);
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log(session->ToString());
    // A static call: the session found above only shows that a host exists and supplies the log
    // line, and the request isn't made through it.
    SessionHost::Request(userName, password);
}

void OptionsMenu::DrawSkins()
{
    GUILayout::BeginVertical(SectionStyle(), LayoutHints({GUILayout::Width(20 * unit)}));
    GUILayout::Label("Skin"_s, nullptr);
    GUILayout::Space(kColumnSpace);
    // The toggles act as a group with one choice. Switching the chosen one off returns false and
    // is ignored, so a choice always remains. With 2 chosen, a click on 1 stores 1 first, so
    // toggle 2 is then drawn as off and doesn't take the choice back.
    for (int32_t k = 0; k < skins->get_Length(); ++k)
    {
        Ref<KeltoEngine::GUISkin> skin = (*skins)[k];
        // An empty slot has no name to ask for, so it gets a fixed caption.
        Ref<String> caption = skin ? skin->get_name() : String::New(kEmptySkinCaption);
        if (GUILayout::Toggle(skinIndex == k, caption, LayoutHints({GUILayout::Height(rowHeight)})))
            skinIndex = k;
    }
    GUILayout::EndVertical();
}

void OptionsMenu::DrawInfo()
{
    GUILayout::BeginVertical(SectionStyle(), nullptr);
    // Twice the height of the level list: 24 units, or 384 pixels at unit 16.
    infoScroll = GUILayout::BeginScrollView(
        infoScroll, LayoutHints({GUILayout::Width(windowWidth - 6 * unit), GUILayout::Height(2 * listHeight)}));
    GUILayout::Label(infoText, nullptr);
    GUILayout::EndScrollView();
    GUILayout::EndVertical();
}

// Messages aren't queued: a new text replaces the one shown, and a closed window opens again.
void OptionsMenu::ShowMessage(Ref<String> text)
{
    messageText = text;
    showMessageWindow = true;
}

void OptionsMenu::DrawMessageWindow(int32_t)
{
    messageScroll = GUILayout::BeginScrollView(messageScroll, LayoutHints({GUILayout::Height(messageViewHeight)}));
    GUILayout::Label(messageText, nullptr);
    GUILayout::EndScrollView();
    // Only clears the flag; this pass still finishes the window, and OnGUI leaves it out from the
    // next one.
    if (GUILayout::Button(String::New(kCloseCaption), LayoutHints({GUILayout::Height(tallRowHeight)})))
        showMessageWindow = false;
    // Called after the controls, so the scroll view and the close button get a click first and
    // only what they leave moves the window.
    GUI::DragWindow();
    // Repeated in each pass while the window is shown, so the main window can't stay in front of
    // it.
    GUI::BringWindowToFront(1);
    GUI::FocusWindow(1);
    // Only input events are taken: a used layout event would leave this
    // window's contents (and the windows after it) unplaced, and a used
    // repaint would hide the windows painted after it.
    Ref<KeltoEngine::Event> current = KeltoEngine::Event::get_current();
    const auto type = static_cast<KeltoEngine::EventType>(current->get_type());
    if (type != KeltoEngine::EventType::Layout && type != KeltoEngine::EventType::Repaint)
        current->Use();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::OptionsMenu, "Assembly-CSharp", "Game", "OptionsMenu") {}
