#pragma once
// The player-preference keys of session state 3, in eight groups named after
// the server reply that fills each, the texts their first-run defaults use
// and the record's debug texts. Stored data is found by these texts: they never change between
// versions. A group's status key is written first; its absence means the
// group was never stored.
//
// Thread: any (constants).

#include <cstdint>

namespace Game::StateThreeKeys
{
// G203, G204, G205: flags, values and count, a names list and number lists
// of count entries each.
struct ListGroup
{
    const char* status;
    const char* flags[4];
    const char* values[4]; // G203 and G204 have three
    const char* count;
    const char* names;
    const char* lists[5]; // G203 and G204 have four
    const char* namePrefix;
    int32_t valueCount;
    int32_t listCount;
};

// G201: the paged lists, no names.
struct PagedGroup
{
    const char* status;
    const char* values[3];
    const char* total;
    const char* lists[11];
};

// G207: flags, six values and one text (stored between value5 and value6).
struct TextGroup
{
    const char* status;
    const char* flags[4];
    const char* values[6];
    const char* text;
    const char* defaultText;
};

// G209, G202, G20A: a status and up to nine values.
struct ValueGroup
{
    const char* status;
    const char* values[9];
    int32_t valueCount;
};

inline constexpr ListGroup kGroup203{
    "state3.g203.status",
    {"state3.g203.flag1", "state3.g203.flag2", "state3.g203.flag3", "state3.g203.flag4"},
    {"state3.g203.value1", "state3.g203.value2", "state3.g203.value3", nullptr},
    "state3.g203.count",
    "state3.g203.names",
    {"state3.g203.list1", "state3.g203.list2", "state3.g203.list3", "state3.g203.list4", nullptr},
    "Room",
    3,
    4,
};

inline constexpr ListGroup kGroup204{
    "state3.g204.status",
    {"state3.g204.flag1", "state3.g204.flag2", "state3.g204.flag3", "state3.g204.flag4"},
    {"state3.g204.value1", "state3.g204.value2", "state3.g204.value3", nullptr},
    "state3.g204.count",
    "state3.g204.names",
    {"state3.g204.list1", "state3.g204.list2", "state3.g204.list3", "state3.g204.list4", nullptr},
    "Server",
    3,
    4,
};

// Shares G204's name prefix.
inline constexpr ListGroup kGroup205{
    "state3.g205.status",
    {"state3.g205.flag1", "state3.g205.flag2", "state3.g205.flag3", "state3.g205.flag4"},
    {"state3.g205.value1", "state3.g205.value2", "state3.g205.value3", "state3.g205.value4"},
    "state3.g205.count",
    "state3.g205.names",
    {"state3.g205.list1", "state3.g205.list2", "state3.g205.list3", "state3.g205.list4", "state3.g205.list5"},
    "Server",
    4,
    5,
};

inline constexpr TextGroup kGroup207{
    "state3.g207.status",
    {"state3.g207.flag1", "state3.g207.flag2", "state3.g207.flag3", "state3.g207.flag4"},
    {"state3.g207.value1", "state3.g207.value2", "state3.g207.value3", "state3.g207.value4", "state3.g207.value5",
     "state3.g207.value6"},
    "state3.g207.text",
    "Player",
};

inline constexpr ValueGroup kGroup209{
    "state3.g209.status",
    {"state3.g209.value1", "state3.g209.value2"},
    2,
};

inline constexpr PagedGroup kGroup201{
    "state3.g201.status",
    {"state3.g201.value1", "state3.g201.value2", "state3.g201.value3"},
    "state3.g201.total",
    {"state3.g201.list1", "state3.g201.list2", "state3.g201.list3", "state3.g201.list4", "state3.g201.list5",
     "state3.g201.list6", "state3.g201.list7", "state3.g201.list8", "state3.g201.list9", "state3.g201.list10",
     "state3.g201.list11"},
};

inline constexpr ValueGroup kGroup202{
    "state3.g202.status",
    {"state3.g202.value1", "state3.g202.value2", "state3.g202.value3", "state3.g202.value4", "state3.g202.value5",
     "state3.g202.value6", "state3.g202.value7", "state3.g202.value8", "state3.g202.value9"},
    9,
};

// Its status only: 0x20A's values go to G209.
inline constexpr ValueGroup kGroup20A{"state3.g20a.status", {}, 0};

// Development-build lines; a list text is followed by the list's key, a
// reply's line by its decoded fields.
inline constexpr const char* kNamesNotStored = "StateThreeRecord: names list not stored: ";
inline constexpr const char* kListNotStored = "StateThreeRecord: number list not stored: ";
inline constexpr const char* kReply201 = "StateThreeRecord: reply 0x201";
inline constexpr const char* kReply203 = "StateThreeRecord: reply 0x203";
inline constexpr const char* kReply204 = "StateThreeRecord: reply 0x204";
inline constexpr const char* kReply205 = "StateThreeRecord: reply 0x205";
inline constexpr const char* kReply207 = "StateThreeRecord: reply 0x207";
inline constexpr const char* kReply209 = "StateThreeRecord: reply 0x209";
inline constexpr const char* kReply20A = "StateThreeRecord: reply 0x20A";
inline constexpr const char* kEntryLabel = "StateThreeRecord: entry ";
inline constexpr const char* kReplyRefused = "StateThreeRecord: reply refused, status ";
inline constexpr const char* kReply202Stored = "StateThreeRecord: reply 0x202 stored";
inline constexpr const char* kReply206 = "StateThreeRecord: reply 0x206, nothing stored";
inline constexpr const char* kReply208 = "StateThreeRecord: reply 0x208, nothing stored";
} // namespace Game::StateThreeKeys
