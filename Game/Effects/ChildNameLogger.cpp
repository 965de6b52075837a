/*
 * Gathers two component arrays from the object's hierarchy through ComponentLookup and writes one
 * log line per entry, all within the single start call.
 */
#include "Game/Effects/ChildNameLogger.h"

#include "Game/Core/ComponentLookup.h"
#include "Game/Effects/EffectTexts.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using System::String;

void ChildNameLogger::Start()
{
    Ref<Array<KeltoEngine::GUITexture>> textures = ComponentLookup::GetComponentsInChildren<KeltoEngine::GUITexture>(this);
    for (int32_t i = 0; i < textures->Length(); ++i)
        Debug::Log(String::New(EffectTexts::kGuiTextureLine) + textures[i]->get_gameObject()->get_name());
    // Every game object has a transform, so an object already listed for its GUI texture appears a
    // second time in this pass, under the other prefix.
    Ref<Array<KeltoEngine::Transform>> transforms = ComponentLookup::GetComponentsInChildren<KeltoEngine::Transform>(this);
    for (int32_t i = 0; i < transforms->Length(); ++i)
        Debug::Log(String::New(EffectTexts::kTransformLine) + transforms[i]->get_gameObject()->get_name());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ChildNameLogger, "Assembly-CSharp", "Game", "ChildNameLogger") {}
