// ItemScrollMenu's carousel: laying the cards out with their pictures,
// scaling each part by its distance from its authored centre, applying and
// easing scrolls, snapping, the scroll bounds, tints, the chapter texts and
// the stage buttons' marks.
#include "Game/Menus/ItemScrollMenu.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Mathf;
using KeltoEngine::Rect;
using KeltoEngine::Texture2D;
using KeltoEngine::Transform;
using System::String;

namespace
{
using Ints = Array<int32_t>;

constexpr int32_t kOpen = 1;
// Each eased step covers this many fixed steps' worth of the remaining
// distance (half of it at 50 steps a second).
constexpr float kEaseRate = 25.0f;
// Below this remainder an eased scroll lands at once.
constexpr float kEaseSnap = 0.1f;

// Null when the part has no GUITexture, such as a text label; the loops over children test for
// that and skip the part.
Ref<GUITexture> TextureOf(const Ref<Transform>& part) { return part->get_gameObject()->GetComponent<GUITexture>(); }

Ref<Texture2D> LoadTexture(Ref<String> path)
{
    return As<Texture2D>(KeltoEngine::Resources::Load(path, TypeObjectOf<Texture2D>()));
}

Ref<Texture2D> LoadCardPicture(const Ref<String>& name)
{
    return LoadTexture(String::New(ItemScrollMenu::kCardPictureFolder) + name);
}

bool IsNamed(const Ref<Transform>& part, const char* name) { return part->get_name() == String::New(name); }

bool IsChapterOpen(int32_t mode, int32_t chapter)
{
    return GameState::Statics().chapterUnlocksByMode[mode][chapter] == kOpen;
}

// Adds to the current inset instead of setting a position, so repeated calls add up. Height and
// width are left as they are.
void MoveInsetX(const Ref<GUITexture>& texture, float dx)
{
    const Rect r = texture->get_pixelInset();
    texture->set_pixelInset(Rect(r.get_x() + dx, r.get_y(), r.get_width(), r.get_height()));
}
} // namespace

void ItemScrollMenu::TintCard(int32_t card, Color color) { TintChildren(chapterCards[card]->get_transform(), color); }

// Reaches direct children only, and skips those without a texture.
void ItemScrollMenu::TintChildren(Ref<Transform> parent, Color color)
{
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
    {
        Ref<GUITexture> texture = TextureOf(parent->GetChild(i));
        if (texture)
            texture->set_color(color);
    }
}

// Shortens the pending scroll so that the offset ends within minScroll and maxScroll. Only the
// bound in the direction of travel is tested. With offset -300, pending -80 and minScroll -349,
// pending becomes -49.
void ItemScrollMenu::ClampPendingScroll()
{
    const float offset = scrollOffset[GameState::Statics().currentMode];
    if (pendingScroll > 0)
    {
        if (offset + pendingScroll > maxScroll)
            pendingScroll = maxScroll - offset;
    }
    else if (offset + pendingScroll < minScroll)
    {
        pendingScroll = minScroll - offset;
    }
}

// Sizes a part by how far its centre has moved from its authored x, so it must be called again
// after each move. The part needs both a GuiElementLayout and a GUITexture, as neither is tested
// here.
void ItemScrollMenu::UpdateCardScale(Ref<Transform> part)
{
    Ref<GuiElementLayout> layout = part->get_gameObject()->GetComponent<GuiElementLayout>();
    const Rect r = TextureOf(part)->get_pixelInset();
    const float authored = ScreenScale::GetOffsetX() + layout->designX * ScreenScale::GetScale();
    const float d = Mathf::Abs(r.get_x() + r.get_width() / 2 - authored);
    float scale;
    if (d < fullScaleRadius)
        scale = centerScale;
    else if (d >= fullScaleRadius + scaleFalloff)
        scale = sideScale;
    else
        scale = Mathf::Lerp(centerScale, sideScale, (d - fullScaleRadius) / scaleFalloff);
    layout->SetExtraScale(scale);
}

void ItemScrollMenu::RefreshCards(bool relayout) { RefreshCardsCore(relayout, true); }

// Shows as many cards as the mode has chapters and sets their pictures, badges and hints from the
// unlock state. The pictures depend on currentMode, so that must be set before the call.
void ItemScrollMenu::RefreshCardsCore(bool relayout, bool captureFirstInset)
{
    const int32_t mode = GameState::Statics().currentMode;
    const int32_t shownCount = ChapterCount();
    for (int32_t i = 0; i < chapterCards->Length(); ++i)
    {
        const bool shown = i < shownCount;
        chapterCards[i]->SetActiveRecursively(shown);
        Ref<Transform> card = chapterCards[i]->get_transform();
        for (int32_t child = 0; child < card->get_childCount(); ++child)
        {
            Ref<Transform> part = card->GetChild(child);
            Ref<GUITexture> texture = TextureOf(part);
            if (!texture)
                continue;
            // Hidden cards are spaced out too, since a mode with more chapters may show them later
            // without a relayout. The shift adds to the current inset, so a second relayout would
            // double the spacing.
            if (relayout)
                MoveInsetX(texture, Pitch() * static_cast<float>(i));
            if (!shown)
                continue;
            UpdateCardScale(part);
            const bool open = IsChapterOpen(mode, i);
            if (IsNamed(part, kCardPictureName))
            {
                // UpdateDrag uses this rectangle as the tap area of whichever card is selected,
                // because a finished scroll brings that card to card 0's place. Passing false
                // keeps the earlier rectangle.
                if (captureFirstInset && i == 0)
                    firstCardInset = texture->get_pixelInset();
                texture->set_texture(
                    LoadCardPicture(open ? Statics().unlockedCardImages[mode][i] : lockedCardImages[mode][i]));
            }
            else if (IsNamed(part, kCardLockBadgeName))
            {
                // The badge shows on locked cards only, and its picture is loaded only then. Mode
                // 1 has its own badge.
                texture->set_enabled(!open);
                if (!open)
                    texture->set_texture(LoadCardPicture(mode == 1 ? lockBadgeImageMode1 : lockBadgeImage));
            }
            else if (IsNamed(part, kCardUnlockHintName))
            {
                // Mode 1 shows no unlock hint, so unlockHintImages is not read for it.
                const bool hint = !open && mode != 1;
                texture->set_enabled(hint);
                if (hint)
                    texture->set_texture(LoadCardPicture(unlockHintImages[mode][i]));
            }
        }
    }
}

// Moves the shown cards by one step and rescales them. A direct scroll is used up in one call; an
// eased one takes a share of the remainder each time until it is small enough to land.
void ItemScrollMenu::ApplyScroll(bool eased)
{
    const int32_t mode = GameState::Statics().currentMode;
    const bool forward = pendingScroll > 0;
    float step = pendingScroll;
    if (eased)
    {
        const float t = kEaseRate * KeltoEngine::Time::get_fixedDeltaTime();
        // With a fixed step of 0.02, t is 0.5, so a scroll of 100 moves 50, then 25, then 12.5.
        // After ten such steps about 0.098 is left, which is under kEaseSnap and is covered whole.
        if (forward && pendingScroll >= kEaseSnap)
            step = Mathf::Lerp(0, pendingScroll, t);
        else if (!forward && pendingScroll <= -kEaseSnap)
            step = -Mathf::Lerp(0, Mathf::Abs(pendingScroll), t);
    }
    frameStep = step;
    const int32_t shownCount = ChapterCount();
    // Cards past the chapter count don't move, so they keep their places while the shown ones
    // slide.
    for (int32_t i = 0; i < shownCount; ++i)
    {
        Ref<Transform> card = chapterCards[i]->get_transform();
        for (int32_t child = 0; child < card->get_childCount(); ++child)
        {
            Ref<Transform> part = card->GetChild(child);
            Ref<GUITexture> texture = TextureOf(part);
            if (!texture)
                continue;
            MoveInsetX(texture, frameStep);
            UpdateCardScale(part);
        }
    }
    // The offset grows by exactly what the insets moved, so it stays a true record of where the
    // cards are.
    scrollOffset[mode] += frameStep;
    if (!eased)
    {
        StopScroll();
        return;
    }
    pendingScroll -= frameStep;
    // The remainder has reached zero or changed sign, so the target is met. A pending scroll of 0
    // counts as backward and ends here at once.
    if (forward ? pendingScroll <= 0 : pendingScroll >= 0)
        StopScroll();
}

// Clearing both flags also lets the tabs and the carousel take touches again, as UpdateDrag holds
// them back while either is set.
void ItemScrollMenu::StopScroll()
{
    scrollPending = false;
    scrollEased = false;
    pendingScroll = 0;
}

// Offsets run negative towards later cards, so the index is the absolute value of the rounded
// quotient. With pitch 100 and offset -260, k is -3, card 3 is selected and -40 remains to be
// scrolled.
void ItemScrollMenu::SnapToNearest()
{
    const int32_t mode = GameState::Statics().currentMode;
    // Ties go away from zero.
    const int32_t k = Mathf::RoundToInt(scrollOffset[mode] / Pitch());
    selectedChapter[mode] = Mathf::Abs(k);
    pendingScroll = static_cast<float>(k) * Pitch() - scrollOffset[mode];
    scrollPending = true;
    scrollEased = true;
    UpdateChapterInfo();
}

// Only sets up the scroll; ApplyScroll carries it out at the end of UpdateDrag. With pitch 100,
// offset -100 and card 3, pending is -200. selectedChapter must already hold the card, because the
// chapter texts are taken from it.
void ItemScrollMenu::ScrollToCard(int32_t card)
{
    const int32_t mode = GameState::Statics().currentMode;
    pendingScroll = -static_cast<float>(card) * Pitch() - scrollOffset[mode];
    scrollPending = true;
    scrollEased = true;
    UpdateChapterInfo();
}

// Language 0 writes real text, while the other languages show pictures of it. Descriptions come in
// two forms, index 0 for an open chapter and 1 for a locked one.
void ItemScrollMenu::UpdateChapterInfo()
{
    const GameState::StaticFields& s = GameState::Statics();
    const GameData::StaticFields& data = GameData::Statics();
    const int32_t mode = s.currentMode;
    const int32_t chapter = selectedChapter[mode];
    const int32_t state = IsChapterOpen(mode, chapter) ? 0 : 1;
    if (s.languageIndex == 0)
    {
        titleText->set_text(data.chapterTitles[mode][chapter]);
        titleShadowText->set_text(data.chapterTitles[mode][chapter]);
        // Wrapped once and given to both texts, so the shadow breaks its lines where the text
        // does.
        Ref<String> info = GuiUtil::WrapText(data.chapterDescriptions[mode][chapter][state], infoLineLength, true);
        infoText->set_text(info);
        infoShadowText->set_text(info);
        return;
    }
    titleImage->set_texture(LoadTexture(data.chapterTitleImages[mode][chapter]));
    infoImage->set_texture(LoadTexture(data.chapterDescriptionImages[mode][chapter][state]));
}

// Hides the surplus slots but never switches one on, so the stage view must be activated
// recursively before this runs.
void ItemScrollMenu::RefreshStageButtons()
{
    const GameState::StaticFields& s = GameState::Statics();
    const int32_t stages = s.stageRecords[s.currentMode][selectedChapter[s.currentMode]]->Length();
    for (int32_t i = 0; i < stageSlotCount; ++i)
    {
        if (i < stages)
            RefreshStageButton(i);
        else
            stageButtonObjects[i]->SetActiveRecursively(false);
    }
}

// The record holds the open flag at index 0 and the star count at index 1. Each star has its own
// threshold: with 2 stars the first two show and the third doesn't.
void ItemScrollMenu::RefreshStageButton(int32_t stage)
{
    const GameState::StaticFields& s = GameState::Statics();
    Ref<Ints> record = s.stageRecords[s.currentMode][selectedChapter[s.currentMode]][stage];
    const bool open = record[0] != 0;
    const int32_t stars = record[1];
    Ref<Transform> button = stageButtonObjects[stage]->get_transform();
    for (int32_t child = 0; child < button->get_childCount(); ++child)
    {
        Ref<Transform> part = button->GetChild(child);
        Ref<GUITexture> texture = TextureOf(part);
        if (texture)
        {
            if (IsNamed(part, kStageLockName))
                texture->set_enabled(!open);
            else if (IsNamed(part, kStageStar1Name))
                texture->set_enabled(stars > 0);
            else if (IsNamed(part, kStageStar2Name))
                texture->set_enabled(stars > 1);
            else if (IsNamed(part, kStageStar3Name))
                texture->set_enabled(stars > 2);
            continue;
        }
        Ref<GUIText> label = part->get_gameObject()->GetComponent<GUIText>();
        // The stage number is hidden while the stage is locked.
        if (label)
            label->set_enabled(open);
    }
}
} // namespace Game
