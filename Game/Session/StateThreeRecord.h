#pragma once
// Game.StateThreeRecord: the session's record of state 3. It keeps nothing
// in memory: the third channel's data lives in the player preferences, in
// the key groups of StateThreeKeys.h. Entering state 3 writes first-run
// defaults for every group never stored; the server's replies 0x201 to
// 0x20A overwrite them (HandleMessage).
//
// Thread: main thread only, inside the session's per-frame step.

#include "Game/Session/SessionRecord.h"

namespace Game
{
class StateThreeRecord : public SessionRecord
{
    KELTO_MANAGED_CLASS(StateThreeRecord, SessionRecord)

    // Called when the session enters state 3, before any state-3 reply:
    // WriteDefaults. Always 0.
    KELTO_METHOD(public, int32_t, Enter, ());
    // For each group whose status key is absent, in the order G203, G204,
    // G205, G207, G209, G201, G202, G20A: the status -1, then every key's
    // default, lists of the count just stored (four entries: 1, 2, 3, 4;
    // names the group's prefix and 1, 2, 3, 4). A group whose status key
    // exists is never touched, whatever else it lacks. A refused number or
    // text raises PlayerPrefsException and stops the run at that key; a
    // refused list only logs its debug text (development builds).
    KELTO_METHOD(public, void, WriteDefaults, ());

    // Stores reply id's payload in its group; length is not used. Always 0.
    // Catches nothing: a payload too short for a record raises
    // ArgumentException, an entry past a stored list's end (default lists
    // hold four) IndexOutOfRangeException, a stored number list that does
    // not parse FormatException or OverflowException, a refused store
    // PlayerPrefsException. Keys stored before the error keep their new
    // values; a reply's lists are stored only after its last entry, so an
    // error leaves them all as they were. A name holding the text-list
    // separator is stored with U+FFFD in its place, so the names list keeps
    // lining up with the number lists. Unknown ids, 0x206 and 0x208 store
    // nothing.
    KELTO_METHOD(public, int32_t, HandleMessage, (int32_t id, int32_t length, Ref<Array<uint8_t>> payload));

    // Reports a pending link code 0-3 (development builds), then status -1.
    // Always 0.
    KELTO_METHOD(public, int32_t, Step, ());

    // The requests 0x201 to 0x20A, routed by the session state (state 2
    // sends on the login link, 3 on the game link, others nowhere). Each
    // catches and logs its own errors (development builds) and answers true.
    KELTO_METHOD(public_static, bool, SendRequest201, (uint32_t value));
    KELTO_METHOD(public_static, bool, SendRequest202, (uint32_t first, uint32_t second, int32_t third, int32_t fourth));
    KELTO_METHOD(public_static, bool, SendRequest203, (int32_t first, int32_t second));
    KELTO_METHOD(public_static, bool, SendRequest204, (int32_t first, int32_t second));
    KELTO_METHOD(public_static, bool, SendRequest205, (int32_t first, int32_t second));
    KELTO_METHOD(public_static, bool, SendRequest207, (int32_t first, int32_t second));
    KELTO_METHOD(public_static, bool, SendRequest209, ());
    KELTO_METHOD(public_static, bool, SendRequest20A, ());
    // The payloads: the fields back to back, 4 little-endian bytes each.
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, PackRequest201, (uint32_t value));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, PackRequest202,
                 (uint32_t first, uint32_t second, int32_t third, int32_t fourth));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, PackRequest203, (int32_t first, int32_t second));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, PackRequest204, (int32_t first, int32_t second));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, PackRequest205, (int32_t first, int32_t second));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, PackRequest207, (int32_t first, int32_t second));
};
} // namespace Game
