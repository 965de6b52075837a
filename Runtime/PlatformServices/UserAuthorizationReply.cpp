#include "Runtime/PlatformServices/UserAuthorizationReply.h"

#include "Runtime/Objects/UserAuthorization.h"
#include "Runtime/Serialization/AsyncOperation.h"

void ReplyToUserAuthorizationRequest(UserAuthorizationState& state, bool granted, bool /*remember*/)
{
    if (granted)
        state.grantedModes |= state.requestedModes;
    state.requestedModes = 0;
    // Detached first: the completion resumes scripts, which may open the
    // next request on this record.
    if (AsyncOperation* operation = state.pendingOperation)
    {
        state.pendingOperation = nullptr;
        operation->InvokeCompletion();
        operation->Release();
    }
}
