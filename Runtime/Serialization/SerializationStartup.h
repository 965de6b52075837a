#pragma once
// Start-up entry point of the serialization area: its class list, called from
// the player's start-up list after the object model's (RegisterAllClassCallbacks
// in Classes/PlayerMain.cpp) and by the data builder.

// The serialization area's class list: BuildSettings and every class the
// class table gives to the Serialization owner.
void RegisterSerializationClasses();
