#pragma once
// An animation event: a script method to call when playback passes a time of
// its clip, with one optional argument. Clips keep their events in ascending
// time order (the clip never sorts them).
//
// Stream form (a file format): "time" float, "functionName" and "data"
// strings (each aligned), "objectReferenceParameter" PPtr<Object>,
// "floatParameter" float, "intParameter" int, "messageOptions" int. The
// firing state is runtime only.
//
// Delivery to scripts (FireAnimationEvent) needs the scripting bridge, which
// sits above this area: the bridge installs the delivery routine at start-up;
// without one an event is passed over.

#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <string>

class AnimationState;
class Object;

struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string data; // the string argument (scripts call it stringParameter too)
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0; // a SendMessageOptions value, stored for scripts
    AnimationState* animationState = nullptr; // the firing state, during delivery only

    static constexpr const char* kTypeName = "AnimationEvent";
    static constexpr size_t kMinStreamSize = 4 + 4 + 4 + 8 + 4 + 4 + 4;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

// (event, firing state or null, object whose game object receives it).
using AnimationEventDelivery = void (*)(AnimationEvent& event, AnimationState* state, Object& target);

// Installs (or, with null, removes) the process-wide delivery routine.
void SetAnimationEventDelivery(AnimationEventDelivery delivery);
AnimationEventDelivery GetAnimationEventDelivery();
// Hands one event to the installed routine; nothing without one.
void FireAnimationEvent(AnimationEvent& event, AnimationState* state, Object& target);
