#pragma once
// The method checks of the script cache build (ScriptAssetCache_Validate.cpp).

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstdint>

class Object;
struct MessageIdentifier;

// How a fixed slot accepts the method of its name.
enum class ScriptSlotRule
{
    NoCoroutine,                    // no parameters, not a coroutine (reported)
    CoroutineSkipped,               // no parameters; a coroutine is left out silently
    CoroutineAllowed,               // no parameters; may be a coroutine
    RenderImageParameters,          // (RenderTexture, RenderTexture)
    SerializeNetworkViewParameters, // (BitStream) or (BitStream, NetworkMessageInfo)
    NetworkInstantiateParameters,   // (NetworkMessageInfo)
    AudioFilterParameters,          // (float[], int)
};

// What every check of one build needs.
struct ScriptMethodCheck
{
    ScriptingClass* klass;
    const ScriptingManager* manager; // may be null: no common classes then
    const Object* context;           // tags the log entries; may be null
    int32_t contextInstanceID;
    int32_t managerInstanceID;
};

// Whether method may fill a fixed slot of this rule; logs the "Script error"
// text when it may not (except where the rule leaves it out silently).
bool AcceptFixedSlotMethod(const ScriptMethodCheck& check, ScriptingMethod method, ScriptSlotRule rule);
// Whether method may receive message; logs the "Script error" text when not.
bool AcceptMessageMethod(const ScriptMethodCheck& check, ScriptingMethod method, const MessageIdentifier& message);
