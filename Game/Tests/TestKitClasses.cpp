/*
 * Small scene scripts that each exercise an engine or game feature and write what they see to the
 * log, with the function that registers them next to the game's own classes. The engine drives
 * them: Awake or Start prepares, Update or OnGUI acts and logs, and fields carry state from one
 * call to the next. GUILayoutProbe and GUILayoutCheck work as a pair across a level load, joined
 * by a static field. RegisterGameImageWithTestKit has to run before scenes can use the scripts,
 * and the lines at the end give each class its image and names.
 */
#include "Game/Tests/TestKitClasses.h"
#include "Game/Plugins/PluginsClasses.h"
#include "Game/Tests/AdProbes.h"
#include "Game/Tests/ToolkitProbes.h"
#include "Game/Battle/Hits/Tests/ImpactRowProbe.h"
#include "Game/Battle/Hits/Tests/PropYardProbe.h"
#include "Game/SceneControls/Tests/CameraProbe.h"
#include "Game/SceneControls/Tests/WalkProbe.h"
#include "Game/SceneUtilities/Decals/Tests/DecalProbe.h"
#include "Game/Tests/TweenProbes.h"
#include "Game/Tests/AudioProbes.h"
#include "Game/Tests/FadeLoadProbe.h"
#include "Game/Tests/UpgradePanelProbe.h"
#include "Game/Menus/Title/Tests/TitleRunProbe.h"
#include "Game/Tests/ShopRunProbe.h"
#include "Game/Menus/Tests/RecordBoardProbe.h"
#include "Game/Tests/GuiLineProbe.h"
#include "Game/Tests/TiltedPanelProbe.h"
#include "Game/Tests/SplashProbe.h"
#include "Game/Tests/TutorialProbe.h"
#include "Game/Tests/SessionProbe.h"
#include "Game/Tests/RecordsProbe.h"
#include "Game/Tests/AnimationProbes.h"
#include "Game/Tests/PlayerHudProbe.h"
#include "Game/Battle/Player/Tests/RangeBattleRecorder.h"
#include "Game/Battle/Tests/BattleRunProbe.h"
#include "Game/Battle/Tests/ModeBattleProbe.h"
#include "Game/Menus/Tests/OfferRunProbe.h"
#include "Game/Enemies/Tests/EnemyRouteProbe.h"
#include "Game/Effects/Targets/Tests/TargetWaveProbe.h"

#include "Game/GameImage.h"
#include "Game/Battle/Dialogs/ItemSuggestScreen.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/Tests/LaidOutProbePass.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Text/GUIElement.h"
#include "ScriptingApi/KeltoEngineImage.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"

#include <cstdio>
#include <mutex>

namespace Game::Tests
{
using KeltoEngine::Application;
using KeltoEngine::Debug;
using KeltoEngine::Input;

// Logs the real time since start-up to one decimal, so 12.34 seconds reads "12.3", which lets the
// gap between a pause and its resume be read from two lines.
void PauseProbe::OnApplicationPause(bool paused)
{
    char at[32];
    std::snprintf(at, sizeof at, "%.1f", KeltoEngine::Time::get_realtimeSinceStartup());
    Debug::Log("PauseProbe: paused "_s + System::String::New(paused ? "True" : "False") + " at "_s +
               System::String::New(at));
}

void TouchProbe::Update()
{
    const int32_t count = Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const KeltoEngine::Touch touch = Input::GetTouch(i);
        // Indexed by the phase's number, so the names must stay in the order of the enum's values
        // 0 to 4; the range check below turns other values into "?".
        static const char* const kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
        const int32_t phase = static_cast<int32_t>(touch.get_phase());
        Ref<System::String> line = "TouchProbe: "_s + System::String::New(phase >= 0 && phase < 5 ? kPhases[phase] : "?") +
                                   " finger "_s + touch.get_fingerId() + " at "_s + touch.get_position().x + ", "_s +
                                   touch.get_position().y;
        Debug::Log(line);
    }
}

// The tour must outlive the levels it loads, or it would end with the first one.
void SceneTour::Awake() { Object::DontDestroyOnLoad(get_gameObject()); }

// Visits the levels in index order, logging each on arrival. With three levels: level 0 is logged
// and 1 asked for, level 1 is logged and 2 asked for, then level 2 is logged and, as 2 + 1 reaches
// the count, the player quits.
void SceneTour::Update()
{
    const int32_t loaded = Application::get_loadedLevel();
    if (loaded < asked)
        return; // the level asked for comes at the end of the frame
    Debug::Log("SceneTour: "_s + loaded + " "_s + Application::get_loadedLevelName());
    if (loaded + 1 >= Application::get_levelCount())
    {
        Application::Quit();
        return;
    }
    asked = loaded + 1;
    Application::LoadLevel(asked);
}

// Acts on its first Update only. The flag is set before anything else, so a failed pick is not
// tried again and a second Update before the level changes does not ask for the load twice.
void SceneLoader::Update()
{
    if (loaded)
        return;
    loaded = true;
    // PickSuggestions is called only with the option on, and it must come before the load so that
    // the scene finds the picks made. When it finds none, the script stays in the present scene.
    if (pickSuggestions && !Game::ItemSuggestScreen::PickSuggestions())
    {
        Debug::Log("SceneLoader: nothing to suggest"_s);
        return;
    }
    Application::LoadLevel(scene);
}

// The tint is set to the palette's first one so that the tints logged by Update start from a known
// colour.
void ButtonProbe::Start()
{
    button = New<Game::TouchButton>(GetComponent<KeltoEngine::GUITexture>());
    button->texture->set_color(Game::GuiPalette::Statics().tint0);
}

void ButtonProbe::Update()
{
    const auto& palette = Game::GuiPalette::Statics();
    const bool held = Game::GuiUtil::IsButtonHeld(button, palette.tint0, palette.tint3);
    // Asked only while the button is held, so a line never says tapped without held. Both calls
    // come before the log, which therefore shows the tint they leave behind.
    const bool tapped = held && Game::GuiUtil::IsButtonTapped(button, palette.tint3, palette.tint1);
    static const char* const kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    // With no touch the phase is -1, which fails the range check below and logs as "none". Only
    // the first touch is reported.
    const int32_t phase = Input::get_touchCount() > 0 ? static_cast<int32_t>(Input::GetTouch(0).get_phase()) : -1;
    Ref<System::String> touch = System::String::New(phase >= 0 && phase < 5 ? kPhases[phase] : "none");
    Debug::Log("ButtonProbe: "_s + touch + " tint "_s + button->texture->get_color().r + " held "_s + held +
               " tapped "_s + tapped);
}

void GUIShowcase::OnGUI()
{
    using KeltoEngine::GUI;
    using KeltoEngine::Rect;
    GUI::Box(Rect(20, 20, 440, 280), "Immediate-mode GUI"_s);
    GUI::Label(Rect(40, 50, 400, 24), "Labels, a box, buttons and textures"_s);
    if (GUI::Button(Rect(40, 90, 160, 50), "Press me"_s))
    {
        // Counted before the label at the end is drawn, so that label shows the new number in the
        // same pass.
        ++clicks;
        Debug::Log("GUIShowcase: clicked "_s + clicks);
    }
    GUI::Button(Rect(240, 90, 160, 50), "Another"_s);
    // The same picture goes into three areas of equal size, 120 by 80, so the effect of the scale
    // modes can be compared side by side.
    GUI::DrawTexture(Rect(40, 160, 120, 80), picture);
    GUI::DrawTexture(Rect(180, 160, 120, 80), picture, KeltoEngine::ScaleMode::FitInside, true);
    GUI::DrawTexture(Rect(320, 160, 120, 80), picture, KeltoEngine::ScaleMode::CropToFill, false);
    GUI::Label(Rect(40, 250, 400, 24), "Clicks: "_s + clicks);
}

void TextFieldProbe::OnGUI()
{
    using KeltoEngine::GUI;
    // The first call has no string yet, and the field is given an empty one in place of null.
    if (!text)
        text = System::String::Empty();
    Ref<System::String> shown = GUI::TextField(KeltoEngine::Rect(40, 90, 300, 40), text, 12);
    // The GUI's changed flag and a difference in the returned string are logged separately, so the
    // log shows if one comes without the other.
    if (GUI::get_changed())
        Debug::Log("TextFieldProbe: changed "_s + shown);
    if (shown != text)
        Debug::Log("TextFieldProbe: shows "_s + shown);
    // The field is handed its string anew on each call, so the result must be kept or the next
    // call would bring the old text back. It is stored after the comparison, which needs the
    // previous value.
    text = shown;
}

// Builds a grid of two columns with three rows from the objects Nav0 to Nav5. The controller must
// be created before its static instance is read, and the entries must be added before the columns
// and rows are counted and the first cell selected.
void NavigatorProbe::Start()
{
    Game::KeyInputController::CreateInstance();
    controller = Game::KeyInputController::Statics().instance;
    controller->inputMode = 1;
    navigator = New<Game::GridNavigator>();
    navigator->Clear();
    buttons = Array<KeltoEngine::GameObject>::New(6);
    for (int32_t i = 0; i < 6; ++i)
    {
        buttons[i] = KeltoEngine::GameObject::Find("Nav"_s + i);
        // The quotient is the column and the remainder the row: button 5 lands in column 1, row 2.
        // Button 4, at column 1, row 1, is the one entry added with a false state, so moves past
        // such an entry can be seen.
        navigator->AddEntryWithState(buttons[i], Div(i, 3), Rem(i, 3), i != 4);
    }
    navigator->RecountColumns();
    navigator->RecountRows(0);
    navigator->Select(0, 0);
    Debug::Log("NavigatorProbe: registered "_s + buttons->get_Length() + " buttons in "_s + navigator->columnCount +
               " columns of "_s + navigator->GetRowCount() + " rows"_s);
}

void NavigatorProbe::Update()
{
    using Game::KeyInputController;
    // The bits that went down since the last frame.
    const int32_t mask = controller->buttonMask;
    // Keeps the bits set now but not in the last frame: mask 5 after 4 gives 1. A held key thus
    // moves the selection once, not on each frame.
    const int32_t pressed = mask & ~lastMask;
    lastMask = mask;
    if (pressed & KeyInputController::Down)
        navigator->MoveRow(true);
    if (pressed & KeyInputController::Up)
        navigator->MoveRow(false);
    if (pressed & KeyInputController::Right)
        navigator->MoveColumn(true);
    if (pressed & KeyInputController::Left)
        navigator->MoveColumn(false);
    // Turns the cell back into the index used in Start: column 1, row 2 is 1 * 3 + 2 = 5. The
    // moves above have been made by now, so a direction and a confirm in one frame confirm the new
    // cell.
    if (pressed & KeyInputController::ActionA)
        Debug::Log("NavigatorProbe: confirmed "_s +
                   buttons[navigator->GetColumn() * 3 + navigator->GetRow()]->get_name());
    // Updated before the tints are read, so the line shows this frame's blink.
    navigator->UpdateBlink(controller->IsKeyNavigationActive());
    Ref<System::String> line = "NavigatorProbe: "_s + navigator->GetColumn() + ","_s + navigator->GetRow() + " tints"_s;
    // Red in hundredths, with 0.5 added for rounding: 0.376 becomes 38.1 and logs as 38.
    for (int32_t i = 0; i < buttons->get_Length(); ++i)
        line += " "_s + ToInt32(buttons[i]->GetComponent<KeltoEngine::GUITexture>()->get_color().r * 100 + 0.5f);
    Debug::Log(line);
}

// Waits for the third Update, which leaves earlier frames for OnGUI to log its passes, then leaves
// for level 1. The instance id goes into a static field because this component does not survive
// the load, while GUILayoutCheck still needs the id afterwards.
void GUILayoutProbe::Update()
{
    if (++frames != 3)
        return;
    Statics().lastOwner = GetInstanceID();
    Application::LoadLevel(1);
}

void GUILayoutProbe::OnGUI()
{
    using KeltoEngine::Rect;
    Ref<KeltoEngine::GUIStyle> wrapping = New<KeltoEngine::GUIStyle>();
    wrapping->set_wordWrap(true);
    Ref<KeltoEngine::GUIContent> text = New<KeltoEngine::GUIContent>("Wrapped text in a column"_s);
    Rect rects[5];
    // Runs for each event, before the early return below: layout calls have to be the same in the
    // Layout and Repaint events, since Repaint takes its rectangles from what Layout gathered.
    RunLaidOutProbePass(text, wrapping, rects);

    const int32_t type = KeltoEngine::Event::get_current()->get_type();
    const bool layout = type == static_cast<int32_t>(KeltoEngine::EventType::Layout);
    const bool repaint = type == static_cast<int32_t>(KeltoEngine::EventType::Repaint);
    // One line for each of the two event types, the first time it comes; other events such as
    // mouse moves log nothing.
    if ((layout && loggedLayout) || (repaint && loggedRepaint) || (!layout && !repaint))
        return;
    (layout ? loggedLayout : loggedRepaint) = true;
    Ref<System::String> line = "GUILayoutProbe: "_s + (layout ? "Layout"_s : "Repaint"_s);
    for (const Rect& r : rects)
        line = line + " "_s + r.get_x() + " "_s + r.get_y() + " "_s + r.get_width() + " "_s + r.get_height() + ","_s;
    if (repaint)
        line = line + " wrapped height at 60: "_s + wrapping->CalcHeight(text, 60);
    Debug::Log(line);
}

// Looks in the second Update whether the layout utility still holds state for the probe of the
// level before, and whether it holds any for this script.
void GUILayoutCheck::Update()
{
    if (++frames != 2)
        return;
    auto owners = KeltoEngine::GUILayoutUtility::Statics().ownerStates;
    Debug::Log("GUILayoutCheck: probe state kept "_s + owners->ContainsKey(GUILayoutProbe::Statics().lastOwner) +
               ", own state "_s + owners->ContainsKey(GetInstanceID()));
}

// Makes no layout calls, so the own state logged by Update tells whether just having an OnGUI is
// enough to get an entry.
void GUILayoutCheck::OnGUI() {}

void GUIWindowShowcase::Awake() { windowRect = KeltoEngine::Rect(40, 60, 420, 300); }

// The window's place lives in windowRect: it is passed in, and the returned rectangle, moved by
// any drag, is stored for the next call. Without that the window would jump back.
void GUIWindowShowcase::OnGUI()
{
    using KeltoEngine::Rect;
    const Rect placed = KeltoEngine::GUILayout::Window(
        7, windowRect, KeltoEngine::WindowFunction::From<&GUIWindowShowcase::DrawWindow>(this), "Laid-out window"_s,
        nullptr);
    // Only a move is logged. A change of size alone is stored without a line.
    if (placed.get_x() != windowRect.get_x() || placed.get_y() != windowRect.get_y())
        Debug::Log("GUIWindowShowcase: window at "_s + placed.get_x() + ", "_s + placed.get_y());
    windowRect = placed;
}

// Draws the window's contents when the GUI calls back. The controls keep no values of their own,
// so tab, cell, toggled and scroll are passed in and replaced by what comes back.
void GUIWindowShowcase::DrawWindow(int32_t)
{
    using KeltoEngine::GUILayout;
    // Makes a managed string array from literals, as the toolbar and the grid take their captions
    // in that form.
    auto texts = [](std::initializer_list<const char*> items) {
        Ref<Array<System::String>> array = Array<System::String>::New(static_cast<int32_t>(items.size()));
        int32_t i = 0;
        for (const char* item : items)
            (*array)[i++] = System::String::New(item).Get();
        return array;
    };
    GUILayout::Label("A toolbar, a grid, a toggle and twenty rows"_s, nullptr);
    tab = GUILayout::Toolbar(tab, texts({"One", "Two", "Three"}), nullptr);
    cell = GUILayout::SelectionGrid(cell, texts({"North", "East", "South", "West"}), 2, nullptr);
    toggled = GUILayout::Toggle(toggled, "A toggle"_s, nullptr);
    // The single hint holds the scroll view at a height of 160, so the rows scroll inside it and
    // do not stretch the window.
    Ref<KeltoEngine::GUILayoutHints> height = KeltoEngine::GUILayoutHints::New(1);
    (*height)[0] = GUILayout::Height(160).Get();
    scroll = GUILayout::BeginScrollView(scroll, height);
    for (int32_t row = 1; row <= 20; ++row)
        GUILayout::Label("Row "_s + row, nullptr);
    GUILayout::EndScrollView();
    // Must come last: without a rectangle the whole window is a drag handle, and the controls
    // above need the first claim on a press.
    KeltoEngine::GUI::DragWindow();
}

void AuthorizationRequester::Start()
{
    // Read before the request, so that a change the request makes at once still differs from
    // lastMode and is logged by the next Update.
    lastMode = Application::GetUserAuthorizationRequestMode();
    Internal_Request(3);
}

void AuthorizationRequester::Update()
{
    const int32_t mode = Application::GetUserAuthorizationRequestMode();
    if (mode != lastMode)
        Debug::Log("AuthorizationRequester: mode "_s + mode);
    lastMode = mode;
}

void AuthorizationRequester::Internal_Request(int32_t mode)
{
    // Bound by its full managed name. The class, method and parameter type in the string must
    // match the registered internal call, and the cast must match its real signature.
    KELTO_ICALL(void (*)(int32_t), "Game.Tests.AuthorizationRequester::Internal_Request(System.Int32)")(mode);
}

void RegisterGameImageWithTestKit()
{
    RegisterKeltoEngineImage();
    static std::once_flag s_Once;
    // Adds the two game images once per process, however often the function is called; the
    // engine's registration above stays outside this guard.
    std::call_once(s_Once, [] {
        aotrun_add_image("Assembly-CSharp-firstpass", &Game::RegisterPluginsClasses);
        aotrun_add_image("Assembly-CSharp", [] {
            Game::RegisterGameClasses();
            // A new test script needs a GetClass line here as well as its registration line, in
            // the same image as the game's classes, because scenes look scripts up by image,
            // namespace and name.
            TouchProbe::GetClass();
            PauseProbe::GetClass();
            SceneTour::GetClass();
            SceneLoader::GetClass();
            ButtonProbe::GetClass();
            GUIShowcase::GetClass();
            TextFieldProbe::GetClass();
            PanelProbe::GetClass();
            HelperProbe::GetClass();
            NavigatorProbe::GetClass();
            GUILayoutProbe::GetClass();
            GUILayoutCheck::GetClass();
            WalkProbe::GetClass();
            CameraProbe::GetClass();
            PropYardProbe::GetClass();
            ImpactRowProbe::GetClass();
            RowMark::GetClass();
            TweenProbe::GetClass();
            TweenPathProbe::GetClass();
            TweenTurnProbe::GetClass();
            CameraFadeProbe::GetClass();
            FollowProbe::GetClass();
            DecalProbe::GetClass();
            GUIWindowShowcase::GetClass();
            AuthorizationRequester::GetClass();
            AudioSceneProbe::GetClass();
            PlayerHudProbe::GetClass();
            RangeBattleRecorder::GetClass();
            AudioLevelCheck::GetClass();
            FadeLoadProbe::GetClass();
            UpgradePanelProbe::GetClass();
            PanelStageScreen::GetClass();
            PanelBattleStandIn::GetClass();
            SplashProbe::GetClass();
            GuiLinePainter::GetClass();
            TiltedPanelShop::GetClass();
            TutorialProbe::GetClass();
            OfferProbe::GetClass();
            RecordBoardProbe::GetClass();
            RecordBoardSendProbe::GetClass();
            FighterProbe::GetClass();
            SessionProbe::GetClass();
            RecordsProbe::GetClass();
            RecordsInboxStandIn::GetClass();
            EnemyRouteProbe::GetClass();
            TargetWaveProbe::GetClass();
            BattleRunProbe::GetClass();
            BattleRunEnemy::GetClass();
            BattleRunHealth::GetClass();
            BattleRunScreen::GetClass();
            TitleRunProbe::GetClass();
            ShopRunProbe::GetClass();
            ModeBattleProbe::GetClass();
            OfferRunProbe::GetClass();
        });
    });
}
} // namespace Game::Tests

// The image name must be the one whose callback above calls GetClass for the class; the namespace
// and class name that follow are what the script is looked up by.
KELTO_REGISTER_CLASS(Game::Tests::TouchProbe, "Assembly-CSharp", "Game.Tests", "TouchProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::PauseProbe, "Assembly-CSharp", "Game.Tests", "PauseProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::SceneTour, "Assembly-CSharp", "Game.Tests", "SceneTour") {}
KELTO_REGISTER_CLASS(Game::Tests::ButtonProbe, "Assembly-CSharp", "Game.Tests", "ButtonProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::SceneLoader, "Assembly-CSharp", "Game.Tests", "SceneLoader") {}
KELTO_REGISTER_CLASS(Game::Tests::GUIShowcase, "Assembly-CSharp", "Game.Tests", "GUIShowcase") {}
KELTO_REGISTER_CLASS(Game::Tests::GUIWindowShowcase, "Assembly-CSharp", "Game.Tests", "GUIWindowShowcase") {}
KELTO_REGISTER_CLASS(Game::Tests::AuthorizationRequester, "Assembly-CSharp", "Game.Tests", "AuthorizationRequester") {}
KELTO_REGISTER_CLASS(Game::Tests::TextFieldProbe, "Assembly-CSharp", "Game.Tests", "TextFieldProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::NavigatorProbe, "Assembly-CSharp", "Game.Tests", "NavigatorProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::GUILayoutProbe, "Assembly-CSharp", "Game.Tests", "GUILayoutProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::GUILayoutCheck, "Assembly-CSharp", "Game.Tests", "GUILayoutCheck") {}
