#pragma once
// The class list of the serialization area (asset bundles): called from the
// player's start-up list after the object model's, and by the data builder.
// Main thread, before RegisterAllClasses.
void RegisterSerializationClasses();
