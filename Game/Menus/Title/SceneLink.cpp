/*
 * Polls the object's GUI element in each update and turns a tap into a request to the fade panel.
 * The element is looked up anew each time, so one added later works too.
 */
#include "Game/Menus/Title/SceneLink.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void SceneLink::Update()
{
    Ref<KeltoEngine::GUIElement> element = GetComponent<KeltoEngine::GUIElement>();
    if (element && GuiUtil::IsElementTapped(element))
        LoadLinkedScene();
}

void SceneLink::LoadLinkedScene() { GameState::Statics().instance->fadePanel->LoadSceneDelayed(sceneName, 0.5f); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::SceneLink, "Assembly-CSharp", "Game", "SceneLink") {}
