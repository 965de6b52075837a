// The loading screen texts of GameData and its two tables with a row per
// language.
//
// Languages by row: 0 English, 1 French, 2 German, 3 Spanish, 4 English
// again for the record edition, which keeps row 0's texts but says its own
// offer. French and German put the same word on the offer's title.
#include "Game/Data/GameData.h"
#include "Game/Data/GameData_Local.h"

namespace Game
{
namespace
{
using namespace DataBuild;

constexpr int32_t kLanguageRows = 5;

// One picked at random by language 0's loading screen, wrapped to lines of
// 36 characters.
constexpr std::initializer_list<const char*> kLoadingTips = {
    "Tap anywhere on the screen to fire where you touch.",
    "Switch between drag and pad aiming in the options.",
    "Every hit in a row adds to your streak. A miss ends it.",
    "Marked targets are worth extra points. Look for them first.",
    "Do not shoot the bystanders: each one costs you points.",
    "Explosives clear a crowd at once, but you carry only a few.",
    "Reload before a wave starts, not while it is on top of you.",
    "Drops fade away after a while: pick them up quickly.",
    "A slow-motion drop gives you time to line up a hard shot.",
    "Armour soaks up part of every hit until it wears out.",
    "Coins buy new weapons and armour between battles.",
    "Play a stage again to raise its rating to three stars.",
    "Stars from every mode count toward opening new chapters.",
    "Clear a Story chapter to open its Endurance run.",
    "Endurance runs every stage of a chapter without a break.",
    "Heavy units take many hits. Aim for the glowing weak spots.",
    "Upgraded weapons reload faster and hit harder.",
    "The options set the aim speed and its smoothing.",
};
// Nothing shows these: the heading each tip was written under.
constexpr std::initializer_list<const char*> kLoadingTipHeadings = {
    "Firing", "Control modes", "Streaks", "Marked targets", "Bystanders", "Explosives",
    "Reloading", "Drops", "Slow motion", "Armour", "Coins", "Ratings",
    "Opening chapters", "Endurance", "Endurance runs", "Heavy units", "Upgrades", "Aim speed",
};

// [language][0]: where players write in; French players use the English
// desk.
constexpr const char* kSupportEnglish = "Questions? Write to support@kelto.org";
constexpr const char* kNotes[kLanguageRows] = {
    kSupportEnglish,
    kSupportEnglish,
    "Fragen? Schreib uns an support-de@kelto.org",
    "¿Preguntas? Escríbenos a support-es@kelto.org",
    kSupportEnglish,
};

// [language][text id]: 0 the loading caption, 1 and 2 the video offer's
// title and message.
constexpr const char* kTexts[kLanguageRows][3] = {
    {"Loading...", "Free coins", "Watch a short video to earn 100 coins."},
    {"Chargement...", "Bonus", "Regardez une courte vidéo pour gagner 100 pièces."},
    {"Wird geladen...", "Bonus", "Sieh dir ein kurzes Video an und erhalte 100 Münzen."},
    {"Cargando...", "Monedas gratis", "Mira un vídeo corto y gana 100 monedas."},
    {"Loading...", "Free coins", "Watch a short video to earn 100 record points."},
};
} // namespace

void GameData::BuildLanguageTexts(StaticFields& s)
{
    s.loadingScreenTexts = TableTexts(kLoadingTips);
    s.loadingSecondTexts = TableTexts(kLoadingTipHeadings);
    Ref<Array<Array<System::String>>> notes = Array<Array<System::String>>::New(kLanguageRows);
    Ref<Array<Array<System::String>>> texts = Array<Array<System::String>>::New(kLanguageRows);
    for (int32_t language = 0; language < kLanguageRows; ++language)
    {
        notes[language] = TableTexts({kNotes[language]});
        texts[language] = TableTexts({kTexts[language][0], kTexts[language][1], kTexts[language][2]});
    }
    s.localizedNotes = notes;
    s.localizedTexts = texts;
}
} // namespace Game
