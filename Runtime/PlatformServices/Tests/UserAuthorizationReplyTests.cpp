/*
 * Checks how a reply to an authorization request changes the state: a grant adds the requested
 * modes to those already granted, a refusal adds none, and both close the request. A waiting
 * operation is completed once and the state's reference to it is dropped. The fake operation
 * counts its completions and reports its deletion through a flag, which makes both visible from
 * outside.
 */
#include "Runtime/PlatformServices/UserAuthorizationReply.h"

#include "Runtime/Objects/UserAuthorization.h"
#include "Runtime/Serialization/AsyncOperation.h"

#include <gtest/gtest.h>

namespace
{
// An operation a script waits on; it notes when it is deleted. Its completion
// record (no target object here) counts how often it ran through its clean-up.
class WaitedOperation : public AsyncOperation
{
public:
    explicit WaitedOperation(bool& deleted) : m_Deleted(deleted) {}
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1; }

    int completions = 0;

protected:
    // Runs when the last reference is released, and writes to the caller's flag, which must
    // therefore outlive the operation.
    ~WaitedOperation() override { m_Deleted = true; }

private:
    bool& m_Deleted;
};

WaitedOperation* Wait(UserAuthorizationState& state, bool& deleted)
{
    auto* operation = new WaitedOperation(deleted);
    // The operation is its own user pointer, so the clean-up function can count on it.
    operation->SetCompletionCallback([](Object*, void*) {}, nullptr, operation,
                                     [](void* user) { ++static_cast<WaitedOperation*>(user)->completions; });
    state.pendingOperation = operation;
    return operation;
}
} // namespace

TEST(UserAuthorizationReply, GrantsAccumulateRefusalsOnlyClose)
{
    UserAuthorizationState state;
    state.grantedModes = 0;

    state.requestedModes = 1;
    ReplyToUserAuthorizationRequest(state, true, false);
    state.requestedModes = 2;
    ReplyToUserAuthorizationRequest(state, true, true);
    // The grants of 1 and 2 combine as bits: 1 | 2 = 3.
    EXPECT_EQ(state.grantedModes, 3);
    EXPECT_EQ(state.requestedModes, 0);

    state.requestedModes = 4;
    ReplyToUserAuthorizationRequest(state, false, false);
    EXPECT_EQ(state.grantedModes, 3);
    EXPECT_EQ(state.requestedModes, 0);

    // No open request: nothing changes.
    ReplyToUserAuthorizationRequest(state, true, false);
    EXPECT_EQ(state.grantedModes, 3);
    EXPECT_EQ(state.requestedModes, 0);
}

TEST(UserAuthorizationReply, CompletesAndReleasesTheWaitingOperation)
{
    for (bool granted : {true, false})
    {
        SCOPED_TRACE(granted);
        UserAuthorizationState state;
        bool deleted = false;
        WaitedOperation* operation = Wait(state, deleted);
        // Keeps the operation alive past the reply, so that its counters can still be read.
        operation->Retain(); // the waiting script's own reference
        state.requestedModes = 8;
        ReplyToUserAuthorizationRequest(state, granted, false);
        EXPECT_EQ(operation->completions, 1);
        EXPECT_EQ(state.pendingOperation, nullptr);
        // Only the script's reference is left: the reply released the one the state held.
        EXPECT_EQ(operation->GetReferenceCount(), 1);
        EXPECT_EQ((state.grantedModes & 8) != 0, granted);
        // With no request open and no operation pending, a second reply must not complete the
        // operation again.
        ReplyToUserAuthorizationRequest(state, granted, false);
        EXPECT_EQ(operation->completions, 1);
        EXPECT_FALSE(deleted);
        operation->Release();
        EXPECT_TRUE(deleted);
    }
}
