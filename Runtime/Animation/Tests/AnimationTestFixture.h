#pragma once
// Animation tests: the engine started up to the animation classes, with a
// recording asset class whose objects note every "OnDidModifyMotion" they
// receive, and stream round trips of objects.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"

#include "Runtime/Objects/NamedObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using Bytes = std::vector<uint8_t>;

// An asset that uses motions: its own dependency list, and a log of the
// notifications that reached it. A hook may run on each one.
class RecordingMotionUser : public NamedObject
{
    KELTO_DECLARE_OBJECT_WITH_ID(RecordingMotionUser, NamedObject, 4090, false)

    RecordingMotionUser(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode), dependencies(this) {}
    ~RecordingMotionUser() override = default;

    UserList dependencies;
    int notifications = 0;
    std::function<void()> onNotification;
};

class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    AnimationClip* NewClip() { return NewAnimationObject<AnimationClip>(); }
    RecordingMotionUser* NewUser() { return NewAnimationObject<RecordingMotionUser>(); }
};

// The stream form of an object (in-memory form: references as instance
// IDs), and reading one back; the read reports the bytes it consumed.
Bytes WriteObject(Object& object);
size_t ReadObject(Object& object, const Bytes& bytes);
