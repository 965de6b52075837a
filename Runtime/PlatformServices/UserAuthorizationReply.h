#pragma once
// The reply to an open request for the user's authorization (camera or
// microphone), as the dialog's script gives it.
//
// Thread: main thread.

struct UserAuthorizationState;

// A grant adds the requested modes to the granted ones; a refusal leaves
// them. Either way the request closes (requestedModes 0) and the operation a
// script waits on completes and is released. remember has no effect. A reply
// without an open request changes nothing else.
void ReplyToUserAuthorizationRequest(UserAuthorizationState& state, bool granted, bool remember);
