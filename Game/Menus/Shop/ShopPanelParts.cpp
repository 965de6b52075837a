/*
 * Loads panel pictures as textures and shows or hides a panel through its children's GUI elements.
 * The functions keep no state, and the panel object itself stays active when its elements are
 * switched off.
 */
#include "Game/Menus/Shop/ShopPanelParts.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game::ShopPanelParts
{
Ref<KeltoEngine::Texture> LoadPicture(const Ref<System::String>& path)
{
    return As<KeltoEngine::Texture>(KeltoEngine::Resources::Load(path, TypeObjectOf<KeltoEngine::Texture2D>()));
}

void SetChildElementsEnabled(const Ref<KeltoEngine::Transform>& panel, bool enabled)
{
    for (int32_t i = 0; i < panel->get_childCount(); ++i)
    {
        Ref<KeltoEngine::Transform> child = panel->GetChild(i);
        // Text and texture are tested separately, so a child carrying both has both switched.
        if (Ref<KeltoEngine::GUIText> text = child->GetComponent<KeltoEngine::GUIText>())
            text->set_enabled(enabled);
        if (Ref<KeltoEngine::GUITexture> texture = child->GetComponent<KeltoEngine::GUITexture>())
            texture->set_enabled(enabled);
    }
}
} // namespace Game::ShopPanelParts
