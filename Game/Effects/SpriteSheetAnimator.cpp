/*
 * Plays a grid of texture tiles by moving the material's offset and scale. Start and both play
 * methods store the mode and rate, then run Update at once; after that Update does the work on its
 * own each frame. Update turns a clock into a tile number, and touches the material only when that
 * number differs from lastFrame. The one-pass mode sums its own clock in elapsed and lastRealtime,
 * while the loop reads game time directly.
 */
#include "Game/Effects/SpriteSheetAnimator.h"

#include "Game/Effects/EffectTexts.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Time;
using KeltoEngine::Vector2;

void SpriteSheetAnimator::ctor()
{
    columns = 4;
    rows = 2;
    useRealtime = true;
    rate = 2.0f;
    lastFrame = -1;
}

void SpriteSheetAnimator::SetElapsed(float seconds)
{
    // The clock is rebased along with elapsed, so the next Update adds only the time since this
    // call. Start begins a fresh pass, so a value set before it is lost.
    elapsed = seconds;
    lastRealtime = Time::get_realtimeSinceStartup();
}

void SpriteSheetAnimator::Start()
{
    if (useRealtime)
        PlayRealtime(rate);
    else
        PlayScaled(rate);
}

void SpriteSheetAnimator::PlayRealtime(float duration)
{
    rate = duration;
    // No computed tile equals -1, so the texture is set even if the same tile was showing before.
    lastFrame = -1;
    elapsed = 0;
    useRealtime = true;
    lastRealtime = Time::get_realtimeSinceStartup();
    Update();
}

void SpriteSheetAnimator::PlayScaled(float framesPerSecond)
{
    rate = framesPerSecond;
    lastFrame = -1;
    useRealtime = false;
    Update();
}

void SpriteSheetAnimator::Update()
{
    const int32_t tiles = columns * rows;
    int32_t frame = 0;
    if (useRealtime)
    {
        const float now = Time::get_realtimeSinceStartup();
        // A time scale of 0 holds the pass, and because lastRealtime still advances, the paused
        // time is not added later.
        elapsed = elapsed + (now - lastRealtime) * Time::get_timeScale();
        lastRealtime = now;
        if (rate < elapsed)
        {
            get_gameObject()->set_active(false);
            return;
        }
        // With 8 tiles and a rate of 2, an elapsed 0.6 gives 2.4, so tile 2.
        frame = ToInt32(elapsed * static_cast<float>(tiles) / rate);
    }
    else
    {
        frame = ToInt32(Time::get_time() * rate);
    }
    if (frame == lastFrame)
        return;
    lastFrame = tiles == 0 ? frame : Rem(frame, tiles);
    const Vector2 size(1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows));
    const float u = static_cast<float>(Rem(lastFrame, columns));
    const float v = static_cast<float>(Div(lastFrame, columns));
    // Texture v runs upwards from the bottom, so rows are counted down from the top. In a 4 by 2
    // grid tile 5 is column 1, row 1: offset (0.25, 1 - 0.5 - 0.5 = 0).
    const Vector2 offset(u * size.x, 1.0f - size.y - v * size.y);
    Ref<KeltoEngine::Material> material = GetComponent<KeltoEngine::Renderer>()->get_material();
    Ref<System::String> property = System::String::New(EffectTexts::kMainTexture);
    material->SetTextureOffset(property, offset);
    material->SetTextureScale(property, size);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SpriteSheetAnimator, "Assembly-CSharp", "Game", "SpriteSheetAnimator") {}
