/*
 * Moves and fades one object along a line that is fixed once. Awake tints the material, Start
 * turns target, offset and rise into two end points, and each Update places the object between
 * them by elapsed over duration. The target is read only in Start, so its later movement is not
 * followed.
 */
#include "Game/Effects/FloatingPopup.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Vector3;

void FloatingPopup::ctor()
{
    color = Color(1, 1, 1, 1);
    duration = 2.0f;
    rise = Vector3(0, 0.25f, 0);
    fadeOut = true;
}

void FloatingPopup::Awake()
{
    material = GetComponent<KeltoEngine::Renderer>()->get_material();
    material->set_color(color);
}

void FloatingPopup::Start()
{
    ownTransform = get_transform();
    Ref<KeltoEngine::Transform> base = target ? target : ownTransform;
    ownTransform->set_position(base->get_position() + offset);
    startPosition = ownTransform->get_position();
    endPosition = startPosition + rise;
}

void FloatingPopup::Update()
{
    elapsed = elapsed + KeltoEngine::Time::get_deltaTime();
    // Leaving here also keeps a duration of 0 from reaching the division below.
    if (elapsed >= duration)
    {
        Destroy(ownTransform->get_gameObject());
        return;
    }
    const float t = elapsed / duration;
    ownTransform->set_position(Vector3::Lerp(startPosition, endPosition, t));
    if (fadeOut)
    {
        Color faded = material->get_color();
        // With duration 2, alpha is 1.5 after 1 s and 0.75 after 1.5 s.
        faded.a = KeltoEngine::Mathf::Lerp(3, 0, t);
        material->set_color(faded);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::FloatingPopup, "Assembly-CSharp", "Game", "FloatingPopup") {}
