// The item records of GameData with the identifiers of their 31 columns.
//
// Equal texts are the readers' contract: items that share a text share the
// resource, caption or number behind it (a magazine group shares its limits
// and packs, a weapon family its effect, sounds and offsets). Numbers are
// texts in the runtime's canonical integer form, parsed at every read.
// Resource names lie within the folders of GameData.h and are entries of
// the game's content manifest.
#include "Game/Data/GameData.h"

#include <iterator>
#include <string>

namespace Game
{
namespace
{
using Members = GameData::StaticFields;

// The one text of the cells that share the top value: a full rating bar,
// and the most pieces of the first two explosives.
constexpr const char* kTop = "10";
// The one offset text of every column or cell without an offset of its own.
constexpr const char* kNoOffset = "0";

// Holds the 20 texts that differ from item to item; NewRecord spreads them over the 31 cells of a
// runtime record and fills the rest from the category and from fixed texts. Rows are initialised
// by position and every member is a text, so two swapped cells still compile: check a new row
// against the member order below.
struct ItemRow
{
    // Pictures: key + " Detail", " List" and " Row".
    const char* key;
    const char* name;
    const char* hudImage; // both HUD columns; empty for armour
    // The first main weapon and the first side weapon have price "0".
    const char* price;
    const char* rating1;
    const char* rating2;
    // Shown on the same scale as the other ratings for weapons, but holds a percentage for armour,
    // so its values there go beyond kTop, up to "70".
    const char* rating3;
    const char* supplyImage;
    const char* maxAmount;
    // Equal to the item's price for explosives and armour, so a price change there has to be made
    // in both cells.
    const char* packPrice;
    // Equal to maxAmount for weapons and armour, which therefore start full; explosives start with
    // "1" of at most "10" or "5".
    const char* startAmount;
    const char* packAmount;
    // Armour has "0" here.
    const char* pickupAmount;
    const char* effect1;
    // Decimal text such as "0.12". There is no member for the Z offset, because NewRecord writes
    // kNoOffset for it in every record.
    const char* effect1OffsetX;
    const char* effect1OffsetY;
    const char* sound1;
    const char* sound2;
    // "0" for explosives, armour and the cheapest weapons; from the fourth main weapon and the
    // fourth side weapon on it starts at "30" and rises in steps of 10.
    const char* extraValue;
    // Never falls from one row to the next within a weapon table, and is "0" for all explosives
    // and armour.
    const char* offerTier;
};

// Effect prefabs: the first effect by weapon family, the second shared.
constexpr const char* kSmallFlash = "Muzzle Small";
constexpr const char* kRifleFlash = "Muzzle Rifle";
// Shared across tables: two launchers among the main weapons and the last side weapon use it, so a
// change here reaches both categories.
constexpr const char* kHeavyFlash = "Muzzle Heavy";
constexpr const char* kSpreadFlash = "Muzzle Spread";
// Main01 and Main19 write their effect names in the row itself, since no other row shares them.
constexpr const char* kMachineFlash = "Muzzle Machine";
// The second effect is chosen per category in kItemCategories, not per row.
constexpr const char* kWeaponSecondEffect = "Shell Eject";
constexpr const char* kGearSecondEffect = "Smoke Puff";

// Rows in the order of ItemRow's members.
constexpr ItemRow kMainWeaponItems[] = {
    {"Main00", "Scout Carbine",     "Main00", "0",     "1",  "7",  "6",  "Supply Main", "300", "100", "300", "90",  "30",  kSmallFlash,    "0.12", "-0.02",   "Main00 A",  "Main00 B",  "0",   "0"},
    {"Main01", "Trail Rifle",       "Main01", "1500",  "2",  "8",  "6",  "Supply Main", "500", "300", "500", "200", "50",  "Muzzle Burst", "0.18", "-0.05",   "Main01 A",  "Main01 B",  "0",   "2"},
    {"Main02", "Ranger Rifle",      "Main02", "3000",  "3",  "6",  "6",  "Supply Main", "300", "300", "300", "90",  "30",  kRifleFlash,    "0.12", "-0.09",   "Main02 A",  "Main02 B",  "0",   "3"},
    {"Main03", "Marksman Rifle",    "Main03", "5000",  "4",  "6",  "7",  "Supply Main", "300", "300", "300", "90",  "30",  kRifleFlash,    "0.15", "-0.11",   "Rifle A",   "Rifle B",   "30",  "3"},
    {"Main04", "Scatter Gun",       "Main04", "7000",  "5",  "3",  "1",  "Supply Main", "160", "350", "160", "40",  "16",  kSpreadFlash,   "0.12", "-0.12",   "Main04 A",  "Main04 B",  "40",  "4"},
    {"Main05", "Hunting Rifle",     "Main05", "9000",  "6",  "1",  "8",  "Supply Main", "120", "450", "120", "30",  "10",  kRifleFlash,    "0.1",  "-0.08",   "Main05 A",  "Main05 B",  "50",  "4"},
    {"Main06", "Assault Rifle",     "Main06", "12000", "6",  "7",  "9",  "Supply Main", "300", "400", "300", "90",  "30",  kRifleFlash,    "0.16", kNoOffset, "Rifle A",   "Rifle B",   "60",  "5"},
    {"Main07", "Battle Rifle",      "Main07", "15000", "7",  "6",  "8",  "Supply Main", "300", "400", "300", "90",  "30",  kRifleFlash,    "0.2",  "-0.08",   "Main07 A",  "Main07 B",  "70",  "5"},
    {"Main08", "Light Machine Gun", "Main08", "18000", "7",  "6",  "6",  "Supply Main", "999", "600", "999", "200", "100", kMachineFlash,  "0.2",  "-0.1",    "Machine A", "Machine B", "80",  "5"},
    {"Main09", "Combat Shotgun",    "Main09", "21000", "8",  "4",  "8",  "Supply Main", "160", "550", "160", "40",  "16",  kRifleFlash,    "0.22", "-0.06",   "Main09 A",  "Main09 B",  "90",  "6"},
    {"Main10", "Long Rifle",        "Main10", "24000", "9",  "2",  kTop, "Supply Main", "120", "480", "120", "30",  "12",  kRifleFlash,    "0.12", "-0.13",   "Main10 A",  "Main10 B",  "100", "6"},
    {"Main11", "Tactical Rifle",    "Main11", "27000", "8",  "6",  "8",  "Supply Main", "300", "500", "300", "90",  "30",  kRifleFlash,    "0.15", "-0.07",   "Carbine A", "Carbine B", "110", "7"},
    {"Main12", "Rocket Launcher",   "Main12", "30000", "6",  "3",  kTop, "Supply Main", "60",  "600", "60",  "12",  "6",   kHeavyFlash,    "0.2",  "-0.1",    "Cannon A",  "Cannon B",  "120", "7"},
    {"Main13", "Grenade Launcher",  "Main13", "33000", "6",  "4",  "2",  "Supply Main", "240", "600", "240", "90",  "30",  kSpreadFlash,   "0.2",  "-0.14",   "Main13 A",  "Rifle B",   "130", "7"},
    {"Main14", "Elite Rifle",       "Main14", "36000", "8",  "6",  "9",  "Supply Main", "240", "600", "240", "90",  "30",  kRifleFlash,    "0.15", "-0.07",   "Carbine A", "Carbine B", "140", "7"},
    {"Main15", "Storm Rifle",       "Main15", "40000", "9",  "6",  "9",  "Supply Main", "240", "600", "240", "90",  "30",  kRifleFlash,    "0.15", "-0.07",   "Rifle A",   "Rifle B",   "150", "7"},
    {"Main16", "Heavy Marksman",    "Main16", "45000", kTop, "2",  "9",  "Supply Main", "120", "500", "120", "30",  "8",   kRifleFlash,    "0.15", "-0.06",   "Main16 A",  "Main16 B",  "160", "7"},
    {"Main17", "Heavy Machine Gun", "Main17", "50000", "8",  "6",  "7",  "Supply Main", "999", "700", "999", "200", "100", kMachineFlash,  "0.2",  "-0.1",    "Machine A", "Machine B", "170", "8"},
    {"Main18", "Siege Launcher",    "Main18", "60000", kTop, "3",  kTop, "Supply Main", "60",  "600", "60",  "12",  "6",   kHeavyFlash,    "0.2",  "-0.1",    "Cannon A",  "Cannon B",  "180", "8"},
    {"Main19", "Rotary Cannon",     "Main19", "80000", "9",  kTop, "8",  "Supply Main", "999", "900", "999", "200", "100", "Muzzle Beam",  "0.18", "-0.05",   "Main19 A",  "Main19 B",  "190", "8"},
};

// Side0 and Side1 have first sounds of their own but name the same second sound, "Side01 B".
constexpr ItemRow kSideWeaponItems[] = {
    {"Side0", "Service Pistol", "Side0", "0",     "1", "3", "6",  "Supply Side", "100", "200", "100", "50", "5", kSmallFlash, "0.12", "-0.03", "Side0 A", "Side01 B", "0",  "0"},
    {"Side1", "Compact Pistol", "Side1", "2000",  "2", "3", "6",  "Supply Side", "100", "200", "100", "50", "5", kSmallFlash, "0.12", "-0.03", "Side1 A", "Side01 B", "0",  "2"},
    {"Side2", "Machine Pistol", "Side2", "4000",  "4", "3", "7",  "Supply Side", "100", "200", "100", "40", "5", kSmallFlash, "0.12", "-0.03", "Side2 A", "Side2 B",  "0",  "3"},
    {"Side3", "Heavy Revolver", "Side3", "8000",  "3", "4", "8",  "Supply Side", "100", "200", "100", "25", "7", kSmallFlash, "0.12", "-0.03", "Side3 A", "Side3 B",  "30", "4"},
    {"Side4", "Auto Pistol",    "Side4", "12000", "4", "5", "6",  "Supply Side", "100", "200", "100", "25", "7", kSmallFlash, "0.12", "-0.04", "Side4 A", "Side4 B",  "40", "5"},
    {"Side5", "Hand Cannon",    "Side5", "20000", "9", "3", kTop, "Supply Side", "100", "200", "100", "25", "6", kHeavyFlash, "0.12", "-0.04", "Side5 A", "Side5 B",  "50", "6"},
};

// The explosives show main weapon 2's HUD picture; a pack and a new
// explosive hold one piece.
constexpr ItemRow kExplosiveItems[] = {
    {"Explosive0", "Frag Grenade",      "Main02", "800",  "8",  "6", "5",  "Supply Explosive0", kTop, "800",  "1", "1", "3", kSmallFlash, kNoOffset, kNoOffset, "Gear A", "Gear B", "0", "0"},
    {"Explosive1", "Shock Grenade",     "Main02", "1200", "0",  "6", kTop, "Supply Explosive1", kTop, "1200", "1", "1", "3", kSmallFlash, kNoOffset, kNoOffset, "Gear A", "Gear B", "0", "0"},
    {"Explosive2", "Demolition Charge", "Main02", "2500", kTop, "1", kTop, "Supply Explosive2", "5",  "2500", "1", "1", "1", kSmallFlash, kNoOffset, kNoOffset, "Gear A", "Gear B", "0", "0"},
};

// Rating 3 is the damage absorption percentage; a pack is a full repair.
constexpr ItemRow kArmourItems[] = {
    {"Armour0", "Light Vest",    "", "3000",  "0", "4",  "20", "Supply Armour", "100", "3000",  "100", "100", "0", kSmallFlash, kNoOffset, kNoOffset, "Gear A", "Gear B", "0", "0"},
    {"Armour1", "Combat Vest",   "", "8000",  "0", "6",  "35", "Supply Armour", "150", "8000",  "150", "150", "0", kSmallFlash, kNoOffset, kNoOffset, "Gear A", "Gear B", "0", "0"},
    {"Armour2", "Heavy Plate",   "", "16000", "0", "8",  "50", "Supply Armour", "200", "16000", "200", "200", "0", kSmallFlash, kNoOffset, kNoOffset, "Gear A", "Gear B", "0", "0"},
    {"Armour3", "Guardian Suit", "", "30000", "0", kTop, "70", "Supply Armour", "300", "30000", "300", "300", "0", kSmallFlash, kNoOffset, kNoOffset, "Gear A", "Gear B", "0", "0"},
};

// Holds what all items of a category have in common, so that these texts are written once and
// NewRecord copies them into each record.
struct ItemCategory
{
    // Points at one of the constant tables above; nothing is owned or copied.
    const ItemRow* rows;
    // Kept beside the pointer because a pointer alone no longer knows the length of its array.
    int32_t count;
    // The two captions of the supply rows.
    const char* caption1;
    const char* caption2;
    // Goes into colEffect2Prefab; its three offsets are kNoOffset in every record.
    const char* secondEffect;
};

// The position here is the first index into itemRecords: 0 main weapons, 1 side weapons, 2
// explosives, 3 armour. Reordering the entries changes what every such index means. The counts
// come from the tables, so a new row needs no change here.
constexpr ItemCategory kItemCategories[] = {
    {kMainWeaponItems, static_cast<int32_t>(std::size(kMainWeaponItems)), "Ammunition", "Refill your rounds", kWeaponSecondEffect},
    {kSideWeaponItems, static_cast<int32_t>(std::size(kSideWeaponItems)), "Ammunition", "Refill your rounds", kWeaponSecondEffect},
    {kExplosiveItems, static_cast<int32_t>(std::size(kExplosiveItems)), "Explosives", "Restock your pieces", kGearSecondEffect},
    {kArmourItems, static_cast<int32_t>(std::size(kArmourItems)), "Armour", "Repair your plates", kGearSecondEffect},
};

// Sizes both kColumnIds and each record. A longer list of identifiers would not compile, but a
// shorter one would leave null member pointers at its end, which the loop in BuildItemRecords
// would then write through, so change the count and the list together.
constexpr int32_t kItemColumnCount = 31;

// The column identifiers in declaration order; each holds its position.
constexpr int32_t Members::* kColumnIds[kItemColumnCount] = {
    &Members::colDetailImage,    &Members::colListImage,      &Members::colRowImage,       &Members::colHudImage,
    &Members::colHudImageAlt,    &Members::colName,           &Members::colPrice,          &Members::colRating1,
    &Members::colRating2,        &Members::colRating3,        &Members::colSupplyImage,    &Members::colMaxAmount,
    &Members::colPackPrice,      &Members::colStartAmount,    &Members::colPackAmount,     &Members::colSupplyCaption1,
    &Members::colSupplyCaption2, &Members::colPickupAmount,   &Members::colSpare,          &Members::colEffect1Prefab,
    &Members::colEffect1OffsetX, &Members::colEffect1OffsetY, &Members::colEffect1OffsetZ, &Members::colSound1,
    &Members::colSound2,         &Members::colEffect2Prefab,  &Members::colEffect2OffsetX, &Members::colEffect2OffsetY,
    &Members::colEffect2OffsetZ, &Members::colExtraValue,     &Members::colOfferTier,
};

Ref<System::String> ItemText(const char* text) { return System::String::New(text); }
// Takes the texts joined from the key in NewRecord. Plain literals match the other overload
// exactly and so do not build a std::string first.
Ref<System::String> ItemText(const std::string& text) { return System::String::New(text.c_str()); }

// The position of a column, the value its identifier gets once the table
// is built.
constexpr int32_t ColumnPosition(int32_t Members::* column)
{
    // A linear search over the 31 entries, comparing member pointers and not the members' values,
    // so it works before any identifier has been set: colPrice is found at position 6.
    for (int32_t position = 0; position < kItemColumnCount; ++position)
        if (kColumnIds[position] == column)
            return position;
    // Not a usable index. A column passed to NewRecord's set must therefore be listed in
    // kColumnIds.
    return -1;
}

// Builds one record of 31 texts from three sources. The row's 20 members fill 23 cells, because
// the key makes three picture names and the HUD image is used twice; the category fills 3; the
// remaining 5, the spare cell and four offsets, are the fixed text "0". Together they cover the
// whole array, so a new column needs a set call here as well as its entry in kColumnIds.
Ref<Array<System::String>> NewRecord(const ItemCategory& category, const ItemRow& row)
{
    Ref<Array<System::String>> record = Array<System::String>::New(kItemColumnCount);
    // Finds the cell through ColumnPosition because the identifier members get their values only
    // after the table is built. Naming the column also makes the order of the calls below
    // irrelevant.
    const auto set = [&](int32_t Members::* column, const Ref<System::String>& text) { record[ColumnPosition(column)] = text; };
    // A std::string so that the suffixes can be appended with +, which two plain character
    // pointers do not allow: "Main03" becomes "Main03 Detail", "Main03 List" and "Main03 Row".
    const std::string key = row.key;
    set(&Members::colDetailImage, ItemText(key + " Detail"));
    set(&Members::colListImage, ItemText(key + " List"));
    set(&Members::colRowImage, ItemText(key + " Row"));
    set(&Members::colHudImage, ItemText(row.hudImage));
    set(&Members::colHudImageAlt, ItemText(row.hudImage));
    set(&Members::colName, ItemText(row.name));
    set(&Members::colPrice, ItemText(row.price));
    set(&Members::colRating1, ItemText(row.rating1));
    set(&Members::colRating2, ItemText(row.rating2));
    set(&Members::colRating3, ItemText(row.rating3));
    set(&Members::colSupplyImage, ItemText(row.supplyImage));
    set(&Members::colMaxAmount, ItemText(row.maxAmount));
    set(&Members::colPackPrice, ItemText(row.packPrice));
    set(&Members::colStartAmount, ItemText(row.startAmount));
    set(&Members::colPackAmount, ItemText(row.packAmount));
    set(&Members::colSupplyCaption1, ItemText(category.caption1));
    set(&Members::colSupplyCaption2, ItemText(category.caption2));
    set(&Members::colPickupAmount, ItemText(row.pickupAmount));
    set(&Members::colSpare, ItemText("0"));
    set(&Members::colEffect1Prefab, ItemText(row.effect1));
    set(&Members::colEffect1OffsetX, ItemText(row.effect1OffsetX));
    set(&Members::colEffect1OffsetY, ItemText(row.effect1OffsetY));
    set(&Members::colEffect1OffsetZ, ItemText(kNoOffset));
    set(&Members::colSound1, ItemText(row.sound1));
    set(&Members::colSound2, ItemText(row.sound2));
    set(&Members::colEffect2Prefab, ItemText(category.secondEffect));
    set(&Members::colEffect2OffsetX, ItemText(kNoOffset));
    set(&Members::colEffect2OffsetY, ItemText(kNoOffset));
    set(&Members::colEffect2OffsetZ, ItemText(kNoOffset));
    set(&Members::colExtraValue, ItemText(row.extraValue));
    set(&Members::colOfferTier, ItemText(row.offerTier));
    return record;
}
} // namespace

// Builds the table indexed by category, item and column, then gives the column identifiers their
// values. The price of the fourth main weapon ends up at itemRecords[0][3][6] as the text "5000".
void GameData::BuildItemRecords(StaticFields& s)
{
    Ref<Array<Array<Array<System::String>>>> table =
        Array<Array<Array<System::String>>>::New(static_cast<int32_t>(std::size(kItemCategories)));
    // The table was sized from kItemCategories, so its length is also a valid limit for indexing
    // that array.
    for (int32_t index = 0; index < table->Length(); ++index)
    {
        const ItemCategory& category = kItemCategories[index];
        // Lengths differ by category: 20, 6, 3 and 4. Code that walks the table must ask each
        // inner array for its own length.
        Ref<Array<Array<System::String>>> records = Array<Array<System::String>>::New(category.count);
        for (int32_t item = 0; item < category.count; ++item)
            records[item] = NewRecord(category, category.rows[item]);
        table[index] = records;
    }
    // Stored only once all categories are filled, so the member does not refer to a half-built
    // table from here.
    s.itemRecords = table;
    // Value 0 of the run keeps its default.
    for (int32_t column = 1; column < kItemColumnCount; ++column)
        s.*kColumnIds[column] = column;
    s.itemConstantEight = 8;
    // Must come after the loop above, which sets colRating3 to 9; placed before it, this would
    // copy the old value. Both names then mean the same cell, so the Combat Vest's percentage is
    // itemRecords[3][1][9], the text "35".
    s.colAbsorbPercent = s.colRating3;
    // A number of its own: it equals colRating3 here, but it is not derived from it and does not
    // follow if the columns move.
    s.damageCodeLimit = 9;
}
} // namespace Game
