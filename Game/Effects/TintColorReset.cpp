/*
 * Checks once, in Start, the name of the shader on the renderer's material, then either sets the
 * material's colour or logs the mismatch; both ways end in the component's removal.
 */
#include "Game/Effects/TintColorReset.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/EffectTexts.h"

#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Shader.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using System::String;

namespace
{
// The property Material.color writes.
constexpr const char* kMainColor = "_Color";
} // namespace

void TintColorReset::Start()
{
    Ref<KeltoEngine::Material> material = GetComponent<KeltoEngine::Renderer>()->get_material();
    Ref<String> shader = material->get_shader()->get_name();
    if (shader == String::New(EffectTexts::kTintShader))
        material->SetColor(String::New(kMainColor), KeltoEngine::Color(0.5f, 0.5f, 0.5f, 0.5f));
    else
        LogErrorInDevelopment(String::New(EffectTexts::kTintOtherShader) + shader);
    // Takes away this component alone, after its single use; the object and its renderer stay.
    Destroy(this);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TintColorReset, "Assembly-CSharp", "Game", "TintColorReset") {}
