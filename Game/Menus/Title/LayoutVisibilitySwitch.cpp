/*
 * Compares the layout found at start with the one the object is made for and switches the object's
 * tree off when they differ.
 */
#include "Game/Menus/Title/LayoutVisibilitySwitch.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void LayoutVisibilitySwitch::Start()
{
    // Detection comes first, since the suffix resolved next stands for the detected layout.
    ScreenScale::DetectLayout();
    // The resolver's suffix for an empty name is the layout's own.
    Ref<System::String> suffix = FadePanel::ResolveSceneName(System::String::Empty());
    KeltoEngine::Debug::Log("LayoutVisibilitySwitch: layout suffix "_s + suffix);
    const bool tablet = suffix == System::String::New(kTabletSceneSuffix);
    // Equal flags keep the object: tablet with showOnTablet, or phone without it.
    if (tablet == showOnTablet)
        return;
    get_gameObject()->SetActiveRecursively(false);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LayoutVisibilitySwitch, "Assembly-CSharp", "Game", "LayoutVisibilitySwitch") {}
