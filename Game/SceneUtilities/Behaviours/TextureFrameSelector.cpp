/*
 * Works out the ten cell offsets once, on construction, and writes the one chosen by frameIndex to
 * the renderer's material in each Update. SetFrame only stores the index, so a change shows at the
 * next ApplyFrame. The range check there guards the table lookup.
 */
#include "Game/SceneUtilities/Behaviours/TextureFrameSelector.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
// A 5 x 2 sheet: five columns of 0.2, two rows of 0.5.
constexpr int32_t kColumns = 5;
constexpr float kCellWidth = 0.2f;
constexpr float kCellHeight = 0.5f;
} // namespace

void TextureFrameSelector::ctor()
{
    frameOffsets = Array<KeltoEngine::Vector2>::New(kFrameCount);
    for (int32_t i = 0; i < kFrameCount; ++i)
        frameOffsets[i] = KeltoEngine::Vector2(kCellWidth * float(i % kColumns), kCellHeight * float(i / kColumns));
}

void TextureFrameSelector::Update() { ApplyFrame(); }

void TextureFrameSelector::SetFrame(int32_t n) { frameIndex = n; }

void TextureFrameSelector::ApplyFrame()
{
    // Fetched before the range check, so a missing renderer raises even when the index is bad.
    Ref<KeltoEngine::Material> material = GetComponent<KeltoEngine::Renderer>()->get_material();
    if (frameIndex < 0 || frameIndex >= frameOffsets->Length())
    {
        if (!badIndexLogged)
            KeltoEngine::Debug::LogWarning(System::String::New(kBadIndexMessage) + frameIndex);
        badIndexLogged = true;
        return;
    }
    // A valid index arms the warning again for the next bad one.
    badIndexLogged = false;
    material->SetTextureOffset("_MainTex"_s, frameOffsets[frameIndex]);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TextureFrameSelector, "Assembly-CSharp", "Game", "TextureFrameSelector") {}
