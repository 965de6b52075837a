#pragma once
// The state of a script's request for the user's authorization of a
// capability, and the hidden game object that carries the dialog's script
// while a request is pending. The GUI event dispatch calls
// UpdateUserAuthorizationDialog for every event: it creates the dialog object
// when a request is pending and destroys it once the request was answered
// (the reply path clears requestedModes).
//
// Thread: main thread only.

#include <cstdint>

class AsyncOperation;

namespace Kelto
{
class Component;
}

struct UserAuthorizationState
{
    int32_t grantedModes = 3;                  // capabilities already authorised (bit set)
    int32_t requestedModes = 0;                // non-zero while a request is pending
    AsyncOperation* pendingOperation = nullptr; // what the requesting script waits on
    int32_t dialogInstanceID = 0;              // the dialog's game object; 0 for none
};

// The process-wide record.
UserAuthorizationState& GetUserAuthorizationState();

// Matches the dialog object to the request: no request pending destroys the
// object (if any) and gives null; a pending request without an object creates
// one (an unnamed game object with "Transform" and "UserAuthorizationDialog",
// hide flags 1). Returns the object's script component (class 114 exactly),
// null when there is none: non-null tells the dispatch a dialog is up.
Kelto::Component* UpdateUserAuthorizationDialog(UserAuthorizationState& state);
