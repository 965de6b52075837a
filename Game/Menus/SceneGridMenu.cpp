/*
 * Draws a grid of scene buttons and loads the scene of the one clicked. Update handles opening a
 * hidden list and the quit keys, while OnGUI works out the grid anew in each pass from the screen
 * size and the entry or image count. The two meet in menuShown and selectedIndex: the first
 * decides whether buttons are drawn, the second stays at -1 until a choice and then stops touches
 * from reopening the list.
 */
#include "Game/Menus/SceneGridMenu.h"

#include "Game/Menus/LayoutHints.h"
#include "Game/Menus/SceneEntry.h"
#include "Game/Menus/SceneListInput.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GUILayout;
using KeltoEngine::Input;

void SceneGridMenu::ctor()
{
    menuShown = true;
    selectedIndex = -1;
    imageAbove = true;
}

void SceneGridMenu::Start()
{
    Input::ResetInputAxes();
    // Hiding the texture does not stop it from opening the list, because the touch test in Update
    // also works on a disabled element.
    GetComponent<KeltoEngine::GUITexture>()->set_enabled(false);
}

void SceneGridMenu::Update()
{
    if (!menuShown && selectedIndex == -1)
    {
        Ref<KeltoEngine::GUITexture> own = GetComponent<KeltoEngine::GUITexture>();
        if (SceneList::TouchesBeganOn(own, true) > 0)
        {
            menuShown = true;
            loadingShown = false;
            own->set_enabled(false);
        }
    }
    if (SceneList::QuitKeyHeld())
    {
        LogMessage("Scene list quits on key; input: "_s + Input::get_inputString());
        KeltoEngine::Application::Quit();
    }
}

void SceneGridMenu::OnGUI()
{
    using KeltoEngine::Screen;
    // Called before the menuShown test, so the loading image is drawn even while the list is
    // hidden.
    SceneList::BeginPass(font, loadingShown, loadingImage);
    KeltoEngine::GUI::get_skin()->get_button()->set_imagePosition(imageAbove ? KeltoEngine::ImagePosition::ImageAbove
                                                                             : KeltoEngine::ImagePosition::ImageLeft);
    if (!menuShown)
        return;
    int32_t h = kCellHeight, w = kCellWidth;
    if (imageOnly)
    {
        h = (*images)[0]->get_height();
        w = (*images)[0]->get_width();
    }
    // With labelled cells, 645 / 160 gives 4 per row. A zero width gives 0 here and a single row
    // below, which avoids dividing by zero.
    const int32_t perRow = w == 0 ? 0 : Div(kGridWidth, w);
    const int32_t count = imageOnly ? images->get_Length() : entries->get_Length();
    // A count that fills its rows exactly still gets one more (empty) row.
    const int32_t rows = perRow == 0 ? 1 : Div(count, perRow) + 1;
    // Nine labelled entries make 3 rows of 70; on a screen 480 high the first starts at (480 -
    // 210) / 2 = 135.
    const int32_t top = Div(Screen::get_height() - h * rows, 2);
    int32_t choice = -1;
    for (int32_t k = 0; k < rows; ++k)
    {
        // Each row is an area of its own. Four cells of 160 with three gaps of 4 make it 652 wide.
        GUILayout::BeginArea(KeltoEngine::Rect(static_cast<float>(Div(Screen::get_width() - kGridWidth, 2)),
                                               static_cast<float>(top + h * k),
                                               static_cast<float>(perRow * w + (perRow - 1) * kColumnGap),
                                               static_cast<float>(h)));
        GUILayout::BeginHorizontal(nullptr);
        // Row k begins at entry k * perRow: with 4 per row, row 2 covers entries 8 to 11 and stops
        // early when the list ends.
        for (int32_t j = k * perRow; j < k * perRow + perRow && j < entries->get_Length(); ++j)
        {
            Ref<KeltoEngine::GUILayoutHints> hints = LayoutHints(
                {GUILayout::Width(static_cast<float>(w)), GUILayout::Height(static_cast<float>(h - kButtonInset))});
            const bool clicked = imageOnly
                                     ? GUILayout::Button((*images)[j], hints)
                                     : GUILayout::Button(New<KeltoEngine::GUIContent>((*entries)[j]->label, (*images)[j]), hints);
            if (clicked)
                choice = j;
        }
        GUILayout::EndHorizontal();
        GUILayout::EndArea();
    }
    // The choice is acted on after the loop, when every area and horizontal group begun in this
    // pass has been ended.
    if (choice != -1)
    {
        selectedIndex = choice;
        KeltoEngine::Application::LoadLevel((*entries)[choice]->sceneName);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SceneGridMenu, "Assembly-CSharp", "Game", "SceneGridMenu") {}
