/*
 * Ages a pickup every frame, blinks its material near the end of its lifetime and then destroys
 * it. Start has to fetch the material before blinking begins. Independently of that, the pickup
 * hands out its value once.
 */
#include "Game/Effects/ExpiringPickup.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;

void ExpiringPickup::ctor()
{
    lifetime = 10.0f;
    blinkWindow = 2.0f;
    color = Color(0.5f, 0.5f, 0.5f, 1);
    dimColor = Color(0.5f, 0.5f, 0.5f, 1);
    alertColor = Color(1, 0, 0, 1);
    dimThreshold = 0.6f;
    alertThreshold = 0.9f;
    blinkSpeed = 3.0f;
    towardsDim = true;
}

void ExpiringPickup::Start() { material = GetComponent<KeltoEngine::Renderer>()->get_material(); }

void ExpiringPickup::Update()
{
    const float dt = KeltoEngine::Time::get_deltaTime();
    elapsed = elapsed + dt;
    if (elapsed >= lifetime)
    {
        Ref<KeltoEngine::Transform> parent = get_transform()->get_parent();
        // A parent is destroyed in place of the pickup, taking its other children along.
        Destroy(parent ? parent->get_gameObject() : get_gameObject());
        return;
    }
    if (!(lifetime - elapsed < blinkWindow))
        return;
    if (towardsDim)
    {
        // Lerp closes in on its target gradually, so each threshold must lie short of it. By
        // default red starts at 0.5, already below 0.6, so the first blinking frame turns towards
        // alert.
        color = Color::Lerp(color, dimColor, dt * blinkSpeed);
        if (color.r < dimThreshold)
            towardsDim = false;
    }
    else
    {
        color = Color::Lerp(color, alertColor, dt * blinkSpeed);
        if (color.r > alertThreshold)
            towardsDim = true;
    }
    material->set_color(color);
}

int32_t ExpiringPickup::TakeValue()
{
    // Repeated calls answer -1.
    if (taken)
        return -1;
    taken = true;
    return value;
}

void ExpiringPickup::SetKind(int32_t newKind) { kind = newKind; }

int32_t ExpiringPickup::GetKind() { return kind; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ExpiringPickup, "Assembly-CSharp", "Game", "ExpiringPickup") {}
