/*
 * Steps one alpha value up or down and writes it to all the collected materials. Start gathers
 * those materials, so it must run before a fade is requested. FadeIn and FadeOut restart the
 * stepping through Begin, and FadeStep then repeats until elapsed reaches duration.
 */
#include "Game/Effects/MaterialAlphaFade.h"

#include "Game/Core/ComponentLookup.h"
#include "Game/Effects/EffectTexts.h"

#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Material;
using KeltoEngine::Renderer;

void MaterialAlphaFade::ctor()
{
    alpha = 1.0f;
    direction = 1;
    stepTime = 0.05f;
    duration = 4.0f;
    colorProperty = System::String::New(EffectTexts::kFadeColorProperty);
}

void MaterialAlphaFade::Start()
{
    Ref<Array<Renderer>> renderers = ComponentLookup::GetComponentsInChildren<Renderer>(this);
    materials = Array<Material>::New(renderers->Length());
    for (int32_t i = 0; i < renderers->Length(); ++i)
        materials[i] = renderers[i]->get_material();
}

void MaterialAlphaFade::FadeIn() { Begin(1); }

void MaterialAlphaFade::FadeOut() { Begin(-1); }

void MaterialAlphaFade::Begin(int32_t towards)
{
    // A repetition left from an earlier fade would step alongside the new one and double its
    // speed.
    CancelInvoke();
    direction = towards;
    // Only the time restarts. A fade out begun at alpha 0.4 reaches 0 after about 1.6 s with the
    // defaults and stays clamped there until the 4 s are over.
    elapsed = 0;
    // The first step now: a repetition due at once starts a second back
    // and would catch up on that second first. A first step that ends the
    // fade cancels the repetition.
    InvokeRepeating(System::String::New(EffectTexts::kFadeStepMethod), stepTime, stepTime);
    FadeStep();
}

void MaterialAlphaFade::FadeStep()
{
    elapsed = elapsed + stepTime;
    // By default each step changes alpha by 0.05 / 4 = 0.0125, about 80 steps for the full range.
    if (direction > 0)
        alpha = alpha + stepTime / duration;
    else
        alpha = alpha - stepTime / duration;
    alpha = KeltoEngine::Mathf::Clamp01(alpha);
    for (int32_t i = 0; i < materials->Length(); ++i)
    {
        Ref<Material> material = materials[i];
        // Reading the colour back first keeps each material's own red, green and blue.
        KeltoEngine::Color color = material->GetColor(colorProperty);
        color.a = alpha;
        material->SetColor(colorProperty, color);
    }
    if (elapsed >= duration)
        CancelInvoke();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::MaterialAlphaFade, "Assembly-CSharp", "Game", "MaterialAlphaFade") {}
