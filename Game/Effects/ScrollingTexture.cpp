/*
 * Adds elapsed time times a stored rate to a texture offset each frame. The rate is worked out at
 * start, in SetSpeed, or in the next update once recomputePending is set.
 */
#include "Game/Effects/ScrollingTexture.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void ScrollingTexture::ctor()
{
    speed = -1.6f;
    factor = 1.66667f;
}

void ScrollingTexture::Start() { Recompute(); }

void ScrollingTexture::SetSpeed(float value)
{
    speed = value;
    Recompute();
}

void ScrollingTexture::Recompute() { scrollRate = speed * factor; }

void ScrollingTexture::Update()
{
    if (recomputePending)
    {
        recomputePending = false;
        Recompute();
    }
    // At the default rate a frame of 0.02 s moves the offset by about -0.053.
    offset = offset + KeltoEngine::Time::get_deltaTime() * scrollRate;
    GetComponent<KeltoEngine::Renderer>()->get_material()->set_mainTextureOffset(KeltoEngine::Vector2(offset, 0));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ScrollingTexture, "Assembly-CSharp", "Game", "ScrollingTexture") {}
