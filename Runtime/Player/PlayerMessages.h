#pragma once
// Scene-wide messages: what the player's life cycle tells every game object
// ("OnApplicationPause", "OnApplicationFocus", "OnApplicationQuit", ...).
//
// Thread: main thread only.

struct MessageData;
struct MessageIdentifier;

// Sends the message to every game object that is active in the hierarchy, in
// ascending instance-ID order (the set taken when the broadcast starts); a
// game object destroyed or deactivated meanwhile is skipped. Each receiver
// gets the argument as the sender gave it
// (Kelto::SendMessageToAllActiveGameObjects).
void BroadcastMessage(const MessageIdentifier& message, MessageData data);
