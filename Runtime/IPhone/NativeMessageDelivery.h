#pragma once
// Delivery of native-plugin messages to scripts: the player loop's
// native-message step.
//
// Thread: main thread only.

class NativeMessageQueue;
struct NativeMessage;

// One message: the active game object named by the message (none for an
// empty name) gets the method called on each of its scripts that has it,
// with the value as the argument (a method without parameters is called
// without it). Printed through ConsolePrintf and dropped:
//   "SendMessage: object <name> not found!" - no such active object;
//   "SendMessage: object <name> does not have receiver for function <method>!".
void DeliverNativeMessage(const NativeMessage& message);

// The frame's pass over queue (DeliverNativeMessages with DeliverNativeMessage).
void SendMessage(NativeMessageQueue& queue);
