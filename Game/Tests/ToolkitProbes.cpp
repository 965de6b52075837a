/*
 * Exercises toolkit parts on live scene objects and logs the outcome. One probe builds two button
 * panels under its own transform, then updates both each frame and reports and clears their taps.
 * The other follows a frame counter for the steps it triggers itself, and polls for the ends of
 * the flash and the burst, which come after a lifetime. Its public references must be set before
 * the first update.
 */
#include "Game/Tests/ToolkitProbes.h"

#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/OneShotEffect.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/ParticleEmitter.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using System::String;

namespace
{
Ref<Array<String>> Texts(std::initializer_list<const char*> texts)
{
    Ref<Array<String>> array = Array<String>::New(static_cast<int32_t>(texts.size()));
    int32_t i = 0;
    for (const char* text : texts)
        array[i++] = String::New(text);
    return array;
}
} // namespace

void PanelProbe::Start()
{
    ScreenScale::Setup(ScreenFit::FitHeight);
    // The labels take set A's font of the size class plus one.
    const auto& palette = GuiPalette::Statics();
    // Entry n reads column n + 1, so size class 0 takes column 1 and size class 7 takes column 8;
    // both table rows need at least nine columns.
    Ref<Array<FontSpec>> fonts = Array<FontSpec>::New(8);
    for (int32_t sizeClass = 0; sizeClass < 8; ++sizeClass)
        fonts[sizeClass] = New<FontSpec>(palette.fontTable0[GuiPalette::FontRow][sizeClass + 1],
                                         palette.fontTable0[GuiPalette::MaterialRow][sizeClass + 1]);
    Ref<KeltoEngine::Transform> screen = get_transform();
    caption = New<CaptionButtonPanel>();
    caption->Init(fonts, screen);
    caption->SetCaption("Paused"_s);
    caption->SetButton(0, 0, screen);
    caption->SetButton(2, 1, screen);
    context = New<ContextButtonPanel10>();
    context->Init(fonts, New<PanelContext>(Texts({"", "", "", "", "3"}), 5),
                  Texts({"", "Rifle", "Mk2", "Damage 40", "Rate 8", "Range 30", "", "4", "5", "6"}), screen);
    context->SetButton(0, 0, screen);
    context->SetButton(1, 1, screen);
    context->SetButton(2, 4, screen);
}

void PanelProbe::Update()
{
    caption->UpdateButtons();
    context->UpdateButtons();
    // Slot 0 is a valid tap, so only a negative index means none. Clearing it after the log keeps
    // the same tap from being reported again.
    if (caption->GetTappedIndex() >= 0)
    {
        Debug::Log("PanelProbe: caption panel tapped slot "_s + caption->GetTappedIndex());
        caption->ClearTappedIndex();
    }
    if (context->GetTappedIndex() >= 0)
    {
        Debug::Log("PanelProbe: context panel tapped slot "_s + context->GetTappedIndex());
        context->ClearTappedIndex();
    }
}

int32_t HelperProbe::ParticlesOf(const Ref<GameObject>& holder)
{
    return holder->GetComponent<KeltoEngine::ParticleEmitter>()->get_particleCount();
}

void HelperProbe::SpawnBurst()
{
    // Counted before the spawn, so the logged difference leaves out particles already there. Both
    // counts come from the remembered object, which must be set before this runs, whichever object
    // the pool hands out.
    const int32_t before = ParticlesOf(burst);
    Ref<GameObject> spawned = pool->Spawn("Burst"_s, true);
    ++spawns;
    spawnTime = KeltoEngine::Time::get_time();
    Debug::Log("HelperProbe: burst "_s + spawns + " is the pooled one "_s + (spawned == burst) + ", emitted "_s +
               (ParticlesOf(burst) - before));
}

void HelperProbe::Update()
{
    ++frame;
    if (frame == 1)
    {
        Debug::Log("HelperProbe: flash emitted "_s + ParticlesOf(flash));
        GuiUtil::SnapToGrid(block, 2, 2, 1, 0);
        Debug::Log("HelperProbe: block snapped to "_s + block->get_position().x + ", "_s + block->get_position().z);
        // Remembered before the first spawn, to compare with what the pool returns; the first pool
        // needs at least one item.
        burst = pool->pools[0]->get_Item(0);
        SpawnBurst();
    }
    if (frame == 3)
    {
        doomed->SendMessage("RemoveSelf"_s, KeltoEngine::SendMessageOptions::RequireReceiver);
        destroyer->SendMessage("DestroyOwnObject"_s, KeltoEngine::SendMessageOptions::RequireReceiver);
        // Logged in the same update as the requests, to show whether the objects outlast it; frame
        // 4 looks again.
        Debug::Log("HelperProbe: removal asked, still here: doomed "_s + (bool)doomed + ", child "_s +
                   (bool)doomedChild + ", destroyer "_s + (bool)destroyer);
    }
    if (frame == 4)
        Debug::Log("HelperProbe: gone: doomed "_s + !doomed + ", child "_s + !doomedChild + ", destroyer "_s +
                   !destroyer);
    // A destroyed object's reference tests false without being cleared here; the flag limits the
    // log to one line.
    if (!flashGone && !flash)
    {
        flashGone = true;
        Debug::Log("HelperProbe: flash destroyed after its lifetime "_s + (KeltoEngine::Time::get_time() >= 0.05f));
    }
    // Back in the pool: inactive under the pool's root.
    if (spawns > 0 && spawns <= 2 && !burst->get_activeSelf() &&
        burst->get_transform()->get_parent() == pool->root->get_transform())
    {
        // With a lifetime of 0.25, a return seen after 0.27 logs True, while 0.24 or 0.36 logs
        // False.
        const float lived = KeltoEngine::Time::get_time() - spawnTime;
        Debug::Log("HelperProbe: burst "_s + spawns + " back in the pool after its lifetime "_s +
                   (lived >= 0.25f && lived < 0.25f + 0.1f));
        // The first return spawns again, raising the count to 2; the second raises it to 3, which
        // fails the test above and ends the cycle.
        if (spawns == 1)
            SpawnBurst();
        else
            ++spawns;
    }
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::PanelProbe, "Assembly-CSharp", "Game.Tests", "PanelProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::HelperProbe, "Assembly-CSharp", "Game.Tests", "HelperProbe") {}
