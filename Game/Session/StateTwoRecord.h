#pragma once
// Game.StateTwoRecord: the session's record of state 2 (the login phase).
// It keeps seven player-preference entries (values 1 to 5, an identity
// number and text) in step with the login server: request 0x181 asks for the
// server's values, 0x182 sends the client's own, and the reply to either
// stores them (result 1), resets them (0x181 result 2), or marks the exchange
// failed (result 0; phase 8). Message 0x183, posted into the session's own
// inbox by PostMessage183, stores the identity when it comes through.
//
// phase: 0 new, 1 entered (entries reset), 2 told to reset, 4 done, 8 failed.
// HandleMessage catches nothing: a payload too short for its layout raises
// ArgumentException (0x183 stores its number before its text is copied).
//
// Thread: main thread only, inside the session's per-frame step and the
// calls of the game's screens.

#include "Game/Session/SessionRecord.h"

namespace Game
{
class StateTwoRecord : public SessionRecord
{
    KELTO_MANAGED_CLASS(StateTwoRecord, SessionRecord)

    // Stored data is found by these keys: they never change between versions.
    static constexpr const char* kValueKeys[5] = {"state2.value1", "state2.value2", "state2.value3", "state2.value4",
                                                  "state2.value5"};
    static constexpr const char* kIdentityNumberKey = "state2.identityNumber";
    static constexpr const char* kIdentityTextKey = "state2.identityText";

    KELTO_CONSTANT(public, int32_t, RequestValues, 0x181);
    KELTO_CONSTANT(public, int32_t, SendValues, 0x182);
    KELTO_CONSTANT(public, int32_t, Identity, 0x183);
    KELTO_CONSTANT(public, int32_t, Finish, 0x184);

    // Values 1 to 5 := 1, 0, 0, 0, 0; identity number -1, text empty.
    KELTO_METHOD(public, void, ResetStoredValues, ());
    // Resets the entries, then phase 1. Always 0.
    KELTO_METHOD(public, int32_t, Enter, ());
    // 0x181, 0x182, 0x183 as above; other ids nothing. length is not used.
    // Always 0.
    KELTO_METHOD(public, int32_t, HandleMessage, (int32_t id, int32_t length, Ref<Array<uint8_t>> payload));
    // Reports a pending link code 0-3 (development builds), then status -1.
    KELTO_METHOD(public, int32_t, Step, ());

    // The requests, routed by the session state. SendRequest181 lets the
    // routing's errors pass; the others catch and log them.
    KELTO_METHOD(public_static, void, SendRequest181, ());
    KELTO_METHOD(public_static, void, SendRequest182, ());
    KELTO_METHOD(public_static, bool, SendRequest184, ());
    // Posts 0x183 (number, 2 x the text's length, the text in UTF-16LE)
    // into the current state's inbox. A text of 16384 or more code units
    // does not fit its byte count: logged, nothing posted.
    KELTO_METHOD(public_static, void, PostMessage183, (int16_t number, Ref<System::String> text));
    // Values 1 to 5, 4 little-endian bytes each.
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, PackRequest182, (Ref<Array<int32_t>> values));
};
} // namespace Game
