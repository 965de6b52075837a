/*
 * Counts scaled time in Update and steps the GUI texture on once the count passes frameInterval;
 * the count stands still while the texture is disabled.
 */
#include "Game/Effects/TextureFlipBook.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void TextureFlipBook::ctor() { frameInterval = 0.1f; }

void TextureFlipBook::Update()
{
    Ref<KeltoEngine::GUITexture> texture = GetComponent<KeltoEngine::GUITexture>();
    if (!texture || !frames || frames->Length() == 0 || !texture->get_enabled())
        return;
    timer = timer + KeltoEngine::Time::get_deltaTime();
    if (timer <= frameInterval)
        return;
    // The overshoot is dropped, so a long frame slows the cycle but skips no texture.
    timer = 0;
    frameIndex = frameIndex + 1;
    if (frameIndex >= frames->Length())
        frameIndex = 0;
    texture->set_texture(frames[frameIndex]);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TextureFlipBook, "Assembly-CSharp", "Game", "TextureFlipBook") {}
