// The result list: the screen's texts and images from the battle's
// statistics, and the battle's settlement in the game state.
#include "Game/Battle/Dialogs/ResultScreen.h"

#include "Game/Battle/Player/PlayerController.h"
#include "Game/Data/GameData.h"
#include "Game/DataIO/StringTable.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Math/Mathf.h"

namespace Game
{
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Mathf;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using System::String;

namespace
{
constexpr int32_t kValueRows = 4;
constexpr int32_t kStars = 3;
// The measure that rates a cleared wave-mode battle.
constexpr int32_t kClearedWaveMeasure = 1000;
// Fixed gaps, in unscaled pixels, right of the coins and of the coin icon.
constexpr float kCoinIconGap = 10.0f, kCoinSumGap = 5.0f;
constexpr int32_t kStageCaptionText = 0, kBestScoreCaptionText = 5;
constexpr int32_t kPromptSection = 8;
constexpr int32_t kVideoOffersPerBattle = 2;

// The x just right of a caption, gap pixels on.
float RightOf(const Ref<GUIText>& caption, float gap)
{
    // Example: offset 40, width 120 and gap 16 give 176. The width is measured from the current
    // text, so a caption must be set before anything is placed after it.
    return caption->get_pixelOffset().x + caption->GetScreenRect().get_width() + gap;
}

float RightOf(const Ref<GUITexture>& caption, float gap)
{
    return caption->get_pixelInset().get_x() + caption->GetScreenRect().get_width() + gap;
}

void PlaceAt(const Ref<GUIText>& value, float x) { value->set_pixelOffset(Vector2(x, value->get_pixelOffset().y)); }

void PlaceAt(const Ref<GUITexture>& value, float x)
{
    Rect inset = value->get_pixelInset();
    inset.set_x(x);
    // The inset is a local copy, so the texture moves only once it is written back.
    value->set_pixelInset(inset);
}

Ref<String> ListNumber(int32_t value) { return String::Empty() + value; }
} // namespace

// Runs once per battle: besides filling the texts it credits coins and records the result, so a
// second call would do both again. It also writes into the caller's stats array.
void ResultScreen::BuildList(Ref<Array<int32_t>> stats, bool failed)
{
    GameState::StaticFields& state = GameState::Statics();
    const int32_t mode = state.currentMode;
    const bool textCaptions = state.languageIndex == 0;
    const int32_t chapter = state.chapterByMode[mode];
    const bool cleared = !failed;

    GameState::RefillUsesLeft();
    GameState::AddVideoOffers(kVideoOffersPerBattle);
    // Halved before anything reads it, so the coins shown and the coins paid agree; with
    // whole-number division 75 becomes 37.
    if (mode == 1)
        stats[6] = Div(stats[6], 2);
    PlayerController::CommitRunBest();

    if (textCaptions)
        captionTexts[0]->set_text(String::New(mode == 0 ? kStageRowCaption : kWaveRowCaption));
    else
    {
        captionImages[0]->set_enabled(mode == 0);
        captionImages[7]->set_enabled(mode != 0);
    }
    for (int32_t i = 0; i < kValueRows; ++i)
    {
        valueTexts[i]->set_text(ListNumber(stats[i]));
        const float x = textCaptions ? RightOf(captionTexts[i], captionGap) : RightOf(captionImages[i], captionGap);
        PlaceAt(valueTexts[i], x);
    }
    // Multiplying first keeps the fraction: 37 of 50 gives 3700 / 50 = 74, where dividing first
    // would give 0. A count below 1 in stats[4] gives 0 instead of a division by zero.
    const int32_t percent = stats[4] < 1 ? 0 : Div(stats[1] * 100, stats[4]);
    valueTexts[1]->set_text(ListNumber(percent) + String::New(kPercentSuffix));

    if (textCaptions && mode == 0)
        stageTitle->set_text(StringTable::Get(kStageCaptionText) + String::New(kTitleSeparator) +
                             GameState::GetCurrentStageLabel());
    else if (textCaptions)
        stageTitle->set_text(GameData::Statics().chapterTitles[mode][chapter] + String::New(kChapterTitleSuffix));
    else if (mode == 0)
    {
        stageTitle->set_text(String::New(kTitleSeparator) + GameState::GetCurrentStageLabel());
        PlaceAt(stageTitle, RightOf(captionImages[6], captionGap));
    }
    else
    {
        stageTitle->set_enabled(false);
        Ref<KeltoEngine::Texture2D> picture = As<KeltoEngine::Texture2D>(
            KeltoEngine::Resources::Load(GameData::Statics().chapterTitleImages[mode][chapter]));
        if (picture)
            captionImages[6]->set_texture(picture);
    }
    resultBanner->set_texture(resultBannerTextures[failed ? 0 : 1]);
    playedStage = GameState::GetCurrentStage();

    int32_t firstBonus;
    // With a positive factor, a larger stats[0] costs points, and the bonus stops at 0 instead of
    // turning negative.
    if (mode == 0)
        firstBonus = Mathf::Max(0, bonusBase - stats[0] * bonusFactors[0]);
    else
    {
        const int32_t waves = stats[0];
        // Closed form of 100 + 120 + 140 and so on, one term per wave: 3 waves give (40 + 200) * 3
        // / 2 = 360. The product is even, so the division drops nothing.
        firstBonus = Div(((waves - 1) * 20 + 200) * waves, 2);
    }
    const int32_t secondBonus = percent * bonusFactors[1];
    const int32_t thirdBonus = stats[5];
    const int32_t total = firstBonus + secondBonus + thirdBonus;
    scoreTexts[0]->set_text(ListNumber(firstBonus));
    scoreTexts[1]->set_text(ListNumber(secondBonus));
    scoreTexts[2]->set_text(ListNumber(thirdBonus));
    scoreTexts[3]->set_text(ListNumber(total));

    // Mode 0 rates the total and gives a failed battle no stars. The other modes rate the wave
    // count in stats[0] after a failure, so a failed battle there can still earn stars.
    int32_t stars;
    if (mode == 0)
        stars = failed ? 0 : GameState::RateStageResult(total);
    else
        stars = GameState::RateStageResult(failed ? stats[0] : kClearedWaveMeasure);
    for (int32_t i = 0; i < kStars; ++i)
        starImages[i]->set_enabled(i < stars);

    // Only a total that earned a star counts towards the best score.
    const int32_t best = GameState::RecordBestScore(stars > 0 ? total : 0);
    if (textCaptions)
        scoreTexts[4]->set_text(StringTable::Get(kBestScoreCaptionText) + best);
    else
    {
        scoreTexts[4]->set_text(ListNumber(best));
        PlaceAt(scoreTexts[4], RightOf(captionImages[5], captionGap));
    }

    // Clamped before it is shown, summed and paid, so a negative count cannot take coins away.
    stats[6] = Mathf::Max(0, stats[6]);
    const bool failedStageMode = failed && mode == 0;
    // This text must be set before the icon is placed, because the icon follows its right edge and
    // the sum then follows the icon.
    scoreTexts[5]->set_text(failedStageMode ? ListNumber(stats[6]) : ListNumber(stats[6]) + String::New(kCoinSuffix));
    const bool coinRowPlaced = cleared || mode == 1;
    starImages[3]->set_enabled(coinRowPlaced);
    if (coinRowPlaced)
        PlaceAt(starImages[3], RightOf(scoreTexts[5], kCoinIconGap));
    // Two stars at 50 coins each on top of 120 read as 100 and a sum of 220, the same sum
    // AddCurrency gets below.
    const int32_t starCoins = stars * GameState::GetRewardPerRatingPoint();
    if (failedStageMode)
        scoreTexts[6]->set_text(String::Empty());
    else
        scoreTexts[6]->set_text(ListNumber(starCoins) + String::New(kCoinSumSeparator) + (stats[6] + starCoins));
    if (coinRowPlaced)
        PlaceAt(scoreTexts[6], RightOf(starImages[3], kCoinSumGap));
    OnListBuilt();

    // A failed mode 1 battle that earned a star counts as a clear here.
    if (cleared || (mode == 1 && stars > 0))
    {
        // Update shows slots 0 to 2 as notices; slot 3 is a flag, not a chapter.
        openedChapters = GameState::ApplyStageClear();
        nextChapterOpened = openedChapters[3] == 1;
    }
    const Vector2 next = GameState::FindNextStage();
    // The zero vector stands for no next stage.
    if (next != Vector2::get_zero())
    {
        nextStageLabel->set_text(GameState::GetNextStageLabel());
        buttonTextures[4]->set_enabled(true);
        hasNextStage = true;
    }
    else
    {
        buttonTextures[4]->set_enabled(false);
        nextStageLabel->set_text(String::Empty());
    }
    sideButtonEnabled = GameState::StoreLoadout();
    buttonTextures[2]->set_color(sideButtonEnabled ? GuiPalette::Statics().tint0 : GuiPalette::Statics().tint5);

    GameState::AddCurrency(stats[6] + starCoins);
    // Slots 0 and 5 change meaning here, to whole seconds since the level loaded and a cleared
    // flag. This must stay after the bonuses and the star rating, which read the old values.
    stats[0] = ToInt32(KeltoEngine::Time::get_timeSinceLevelLoad());
    stats[5] = cleared ? 1 : 0;
    GameState::RecordBattleResult(stats);
    GameState::EvaluateAchievements();
    if (cleared && mode == 0)
    {
        state.linkOfferCountdown = state.linkOfferCountdown - 1;
        GameState::SyncSection(kPromptSection, true);
    }
    GameState::FlushSaveStore();
}
} // namespace Game
