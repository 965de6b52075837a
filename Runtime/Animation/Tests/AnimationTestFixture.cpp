/*
 * Starts and stops the animation engine around each test and turns objects into bytes and back.
 * Start-up registers the recording class and its motion message handler, which counts each
 * notification and then runs the object's hook. The byte helpers pass through the object's own
 * VirtualTransfer, so they take any class.
 */
#include "Runtime/Animation/Tests/AnimationTestFixture.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

KELTO_IMPLEMENT_OBJECT(RecordingMotionUser)

namespace
{
void RecordNotification(Object* receiver, int32_t, MessageData&)
{
    RecordingMotionUser& user = *static_cast<RecordingMotionUser*>(receiver);
    ++user.notifications;
    // Runs a copy, so a hook that replaces or clears onNotification does not destroy the function
    // being executed.
    if (std::function<void()> hook = user.onNotification)
        hook();
}
} // namespace

void AnimationTest::SetUp()
{
    StartAnimationEngine(
        [] {
            RegisterClassCallbacks(RecordingMotionUser::kClassID, &RecordingMotionUser::RegisterClass, nullptr,
                                   nullptr, nullptr);
        },
        [] { RegisterMessageHandler(RecordingMotionUser::kClassID, kOnDidModifyMotion, &RecordNotification, 0); });
}

void AnimationTest::TearDown() { StopAnimationEngine(); }

Bytes WriteObject(Object& object)
{
    return WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { object.VirtualTransfer(transfer); });
}

size_t ReadObject(Object& object, const Bytes& bytes)
{
    return ReadTransferBytes(bytes.data(), bytes.size(), 0,
                             [&](StreamReadTransfer& transfer) { object.VirtualTransfer(transfer); });
}
