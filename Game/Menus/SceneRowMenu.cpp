/*
 * Shows a centred row of scene buttons and adds the chosen scene to the running one. A touch found
 * in Update opens the list, and a click in OnGUI closes it, records the index and calls
 * LoadSelected. That method clears the old objects, starts the load and gives this object a
 * delayed end, so OnGUI can go on drawing the loading image meanwhile.
 */
#include "Game/Menus/SceneRowMenu.h"

#include "Game/Menus/LayoutHints.h"
#include "Game/Menus/SceneEntry.h"
#include "Game/Menus/SceneListInput.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/YieldInstructions.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GUILayout;

namespace
{
// Tests a value by its kind: null, a boxed false, an empty string and a destroyed engine object
// are false. Other non-null values are true, even a boxed 0.
bool IsTrue(Ref<System::Object> value)
{
    if (!value)
        return false;
    if (Is<bool>(value))
        return Unbox<bool>(value.Get());
    if (Ref<System::String> text = As<System::String>(value))
        return text->get_Length() > 0;
    // A destroyed engine object still is one: it tests false, not as any object.
    if (Is<KeltoEngine::Object>(value))
        return static_cast<bool>(As<KeltoEngine::Object>(value));
    return true;
}
} // namespace

void SceneRowMenu::ctor() { selectedIndex = -1; }

void SceneRowMenu::Update()
{
    // selectedIndex is not reset after a choice, so a touch cannot reopen the list while the
    // object waits for its removal.
    if (!menuShown && selectedIndex == -1)
    {
        Ref<KeltoEngine::GUITexture> own = GetComponent<KeltoEngine::GUITexture>();
        // Unlike the grid list, this one opens without a log line and without resetting the input
        // axes.
        if (SceneList::TouchesBeganOn(own, false) > 0)
        {
            menuShown = true;
            loadingShown = false;
            own->set_enabled(false);
        }
    }
    if (SceneList::QuitKeyHeld())
        KeltoEngine::Application::Quit();
}

void SceneRowMenu::OnGUI()
{
    using KeltoEngine::Screen;
    SceneList::BeginPass(font, loadingShown, loadingImage);
    if (!menuShown)
        return;
    GUILayout::BeginArea(KeltoEngine::Rect((static_cast<float>(Screen::get_width()) - kRowWidth) / 2,
                                           (static_cast<float>(Screen::get_height()) - kRowHeight) / 2, kRowWidth,
                                           kRowHeight));
    GUILayout::BeginHorizontal(nullptr);
    int32_t choice = -1;
    for (int32_t i = 0; i < entries->get_Length(); ++i)
    {
        // The click is just noted here, so all buttons of the row are still laid out in this pass.
        if (GUILayout::Button((*entries)[i]->label, LayoutHints({GUILayout::MinHeight(kRowHeight)})))
            choice = i;
    }
    if (choice != -1)
    {
        // The index must be stored before LoadSelected, which reads the entry through it.
        selectedIndex = choice;
        GetComponent<KeltoEngine::GUITexture>()->set_enabled(false);
        menuShown = false;
        loadingShown = false;
        LoadSelected();
    }
    GUILayout::EndHorizontal();
    GUILayout::EndArea();
}

// Tests the value again at each fixed update. Given an engine object, the wait lasts until that
// object is destroyed; null or an empty string ends it at the first test.
Enumerator SceneRowMenu::WaitWhile(Ref<System::Object> value)
{
    while (IsTrue(value))
        co_yield New<KeltoEngine::WaitForFixedUpdate>();
}

void SceneRowMenu::LoadSelected()
{
    for (int32_t i = 0; i < objectsToRemove->get_Length(); ++i)
        KeltoEngine::Object::Destroy((*objectsToRemove)[i]->get_gameObject());
    // Set after OnGUI has cleared it, so the loading image appears from the next pass on.
    loadingShown = true;
    KeltoEngine::Application::LoadLevelAdditive((*entries)[selectedIndex]->sceneName);
    // An additive load does not remove this object, so it removes itself, after kRemoveDelay.
    KeltoEngine::Object::Destroy(get_gameObject(), kRemoveDelay);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SceneRowMenu, "Assembly-CSharp", "Game", "SceneRowMenu") {}
