/*
 * Turns messages from native plugins into method calls on the scripts of a game object.
 * SendMessage passes the queue to DeliverNativeMessages with a callback that leads to
 * DeliverNativeMessage. There the target is looked up first, then the native value is converted to
 * a scripting object, and last the method is called by name. A message without a target or a
 * receiver ends in a log line, not in an error for the caller.
 */
#include "Runtime/IPhone/NativeMessageDelivery.h"

#include "Runtime/PlatformServices/NativeMessageQueue.h"

#include "Runtime/Scripting/Bindings/ComponentSearch.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/String.h"

namespace
{
// Arrays inside arrays: deeper values arrive as null.
constexpr int kMaxNativeValueNesting = 10;

ScriptingObjectPtr NativeValueToScripting(const NativeMessageValue& value, int depth)
{
    // The argument itself is depth 0. An array at depth 9 is still created with its full length,
    // but its elements would be depth 10 and become null.
    if (depth >= kMaxNativeValueNesting)
        return nullptr;
    const ScriptingManager* manager = GetScriptingManager();
    if (!manager)
        return nullptr;
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    switch (value.kind)
    {
    case NativeMessageValue::kInteger:
        // Without the class there is nothing to box with, so the script receives null.
        return classes.int32 ? Aotrun::Box(classes.int32, &value.intValue) : nullptr;
    case NativeMessageValue::kFloat:
        return classes.floatSingle ? Aotrun::Box(classes.floatSingle, &value.floatValue) : nullptr;
    case NativeMessageValue::kString:
        // Built from pointer and length, so the size of the string decides where it ends, not a
        // terminator.
        return CreateScriptingStringFromBuffer(value.stringValue.data(), value.stringValue.size());
    case NativeMessageValue::kArray:
    {
        const int32_t count = static_cast<int32_t>(value.arrayValue.size());
        // Elements are object references, which lets one array mix boxed numbers, strings and
        // further arrays.
        ScriptingArrayPtr array = CreateScriptingArray(classes.systemObject, sizeof(void*), count);
        if (!array)
            return nullptr;
        // An element that cannot be converted is stored as null, so the others keep their index.
        for (int32_t i = 0; i < count; ++i)
            SetScriptingArrayElement(array, i, NativeValueToScripting(value.arrayValue[i], depth + 1));
        return array;
    }
    default:
        return nullptr;
    }
}

void DeliverQueuedNativeMessage(const NativeMessage& message) { DeliverNativeMessage(message); }
} // namespace

void DeliverNativeMessage(const NativeMessage& message)
{
    const char* name = message.objectName.c_str();
    Transform* transform = message.objectName.empty() ? nullptr : FindActiveTransformWithPath(name);
    Kelto::GameObject* gameObject = transform ? transform->GetGameObjectPtr() : nullptr;
    // Tested before the value is converted, so a message without a target creates no scripting
    // objects.
    if (!gameObject)
    {
        ConsolePrintf("SendMessage: object %s not found!\n", name);
        return;
    }
    ScriptingObjectPtr argument = NativeValueToScripting(message.value, 0);
    if (!SendScriptingMessage(*gameObject, message.methodName.c_str(), argument))
        ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n", name,
                      message.methodName.c_str());
}

void SendMessage(NativeMessageQueue& queue) { DeliverNativeMessages(queue, &DeliverQueuedNativeMessage); }
