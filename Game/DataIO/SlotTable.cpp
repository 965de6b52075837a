/*
 * Turns a flat hashtable with numbered keys into a list of per-slot tables and answers look-ups in
 * that list. The constructor builds the name arrays and the empty list first, because
 * ResetToDefaults, which it runs last, needs both. ResetToDefaults writes the built-in values into
 * a source table and hands it to Apply, so the defaults pass the same checks as a caller's source.
 * SlotValue then reads from the list that Apply has built.
 */
#include "Game/DataIO/SlotTable.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace Game
{
using KeltoEngine::Debug;
using System::String;
using System::Collections::Hashtable;

namespace
{
// Each entry needs its bar: Apply splits at it and reads both parts. The index is the column
// number, shared with kSlotTexts, so both arrays must keep the same order.
const char* const kSlotFirstNames[SlotTable::ColumnCount] = {"Main|Weapon", "Side|Weapon", "Throw|Item", "Body|Armour",
                                                             "First|Aid",   "Ammo|Pack",   "Bonus|Item", "Key|Item",
                                                             "Gift|Box",    "Spare|Slot"};
const char* const kSlotTexts[SlotTable::ColumnCount] = {
    "The weapon in hand",  "The weapon at the side", "What is thrown",      "What protects the body",
    "What heals",          "Rounds in reserve",      "A reward kept aside", "What opens the way",
    "A present to unwrap", "Room for one more"};

// The default source: flag, column and kind of slots 0 to 6.
struct DefaultSlotValues
{
    uint8_t flag;
    int32_t column;
    SlotKind kind;
};
// ResetToDefaults indexes this up to kLongCount, so it needs at least that many rows.
constexpr DefaultSlotValues kDefaultSlots[] = {
    {0, 0, SlotKind::Standard}, {1, 1, SlotKind::Featured}, {0, 2, SlotKind::Standard}, {0, 3, SlotKind::Standard},
    {0, 4, SlotKind::Standard}, {0, 5, SlotKind::Standard}, {0, 6, SlotKind::Standard}};
constexpr uint16_t kShortCount = 4;
constexpr uint16_t kLongCount = 7;

Ref<String> SlotKey(const char* prefix, int32_t slot)
{
    // The prefix "flag[" and slot 3 give "flag[3]".
    return String::New(prefix) + slot + String::New(SlotTable::kKeyClosing);
}

Ref<String> SlotText(const char* text) { return String::New(text); }
} // namespace

Ref<String> SlotTable::FlagKey(int32_t slot) { return SlotKey(kFlagKeyPrefix, slot); }
Ref<String> SlotTable::ColumnKey(int32_t slot) { return SlotKey(kColumnKeyPrefix, slot); }
Ref<String> SlotTable::KindKey(int32_t slot) { return SlotKey(kKindKeyPrefix, slot); }

void SlotTable::ctor(int32_t shortListFlag)
{
    slotNames = Array<Array<String>>::New(2);
    slotNames[0] = Array<String>::New(ColumnCount);
    slotNames[1] = Array<String>::New(ColumnCount);
    for (int32_t column = 0; column < ColumnCount; ++column)
    {
        slotNames[0][column] = SlotText(kSlotFirstNames[column]);
        slotNames[1][column] = SlotText(kSlotTexts[column]);
    }
    slots = New<System::Collections::Generic::List<Hashtable>>();
    shortList = shortListFlag;
    ResetToDefaults();
}

void SlotTable::ResetToDefaults()
{
    slots->Clear();
    slotCount = shortList != 0 ? kShortCount : kLongCount;
    Ref<Hashtable> source = New<Hashtable>();
    source->Add(SlotText(kCountKey).Get(), BoxValue(slotCount).Get());
    // All seven slots are written even for the short list; Apply stops at the count, so slots 4 to
    // 6 are then left unread.
    for (int32_t slot = 0; slot < kLongCount; ++slot)
    {
        const DefaultSlotValues& value = kDefaultSlots[slot];
        source->Add(FlagKey(slot).Get(), BoxValue(value.flag).Get());
        source->Add(ColumnKey(slot).Get(), BoxValue(value.column).Get());
        source->Add(KindKey(slot).Get(), BoxValue(value.kind).Get());
    }
    Apply(source);
}

void SlotTable::Apply(Ref<Hashtable> source)
{
    Ref<String> countKey = SlotText(kCountKey);
    if (!source->ContainsKey(countKey.Get()))
    {
        slotCount = 0;
        return;
    }
    // Unboxed before the list is cleared: a count of the wrong type raises here with the old count
    // and slots still in place.
    slotCount = Unbox<uint16_t>(source->get_Item(countKey.Get()).Get());
    slots->Clear();
    bool gap = false;
    // Declared outside the loop, so a slot without a column key is named by the previous slot's
    // column (0 for the first). That entry is not kept, since the missing key has already set gap.
    int32_t column = 0;
    for (int32_t slot = 0; slot < slotCount; ++slot)
    {
        Ref<Hashtable> entry = New<Hashtable>();
        Ref<String> flagKey = FlagKey(slot);
        // The value is unboxed and boxed again, so a wrong type raises here and not at a later
        // look-up.
        if (source->ContainsKey(flagKey.Get()))
            entry->set_Item(SlotText(kFlagKey).Get(),
                            BoxValue(Unbox<uint8_t>(source->get_Item(flagKey.Get()).Get())).Get());
        else
            gap = true;
        Ref<String> columnKey = ColumnKey(slot);
        if (source->ContainsKey(columnKey.Get()))
        {
            column = Unbox<int32_t>(source->get_Item(columnKey.Get()).Get());
            entry->set_Item(SlotText(kColumnKey).Get(), BoxValue(column).Get());
        }
        else
            gap = true;
        // A column outside the names counts as a gap: nothing is read there.
        if (column >= 0 && column < ColumnCount)
        {
            // "Body|Armour" gives "Body" as the first name and "Armour" as the second.
            Ref<Array<String>> names = slotNames[0][column]->Split(u'|');
            entry->set_Item(SlotText(kFirstNameKey).Get(), names[0].Get());
            entry->set_Item(SlotText(kSecondNameKey).Get(), names[1].Get());
            entry->set_Item(SlotText(kTextKey).Get(), slotNames[1][column].Get());
        }
        else
            gap = true;
        Ref<String> kindKey = KindKey(slot);
        if (source->ContainsKey(kindKey.Get()))
            entry->set_Item(SlotText(kKindKey).Get(),
                            BoxValue(Unbox<SlotKind>(source->get_Item(kindKey.Get()).Get())).Get());
        else
            gap = true;
        if (gap)
            break;
        slots->Add(entry);
    }
    if (gap)
    {
        slots->Clear();
        slotCount = 0;
        if (Debug::get_isDebugBuild())
            Debug::Log("SlotTable: the source misses a slot's value; no slots"_s);
    }
}

uint16_t SlotTable::SlotCount() { return slotCount; }

// Changes the number alone: the list keeps its entries, and SlotValue goes by the list's length.
void SlotTable::SetSlotCount(uint16_t count) { slotCount = count; }

Ref<System::Object> SlotTable::SlotValue(uint16_t slot, Ref<String> key)
{
    if (slot < slots->Count())
    {
        // The look-up runs on a shallow copy of the entry, so the value returned is the same
        // object the entry holds.
        Ref<Hashtable> entry = Cast<Hashtable>(slots->get_Item(slot)->Clone());
        if (entry->ContainsKey(key.Get()))
            return entry->get_Item(key.Get());
    }
    if (Debug::get_isDebugBuild())
        Debug::Log("SlotTable: no value in slot "_s + slot + " under "_s + key);
    // A missing value answers a text, not null, so a caller must tell it apart before unboxing.
    return SlotText(kNoValue);
}
} // namespace Game

KELTO_REGISTER_VALUE_TYPE(Game::SlotKind, "Assembly-CSharp", "Game", "SlotKind") {}
KELTO_REGISTER_CLASS(Game::SlotTable, "Assembly-CSharp", "Game", "SlotTable") {}
