#pragma once
// Start-up entry points of the object model, called from the player's start-up
// list in this order (see Classes/PlayerMain.cpp):
//   1. RegisterObjectsInitCleanup() before RunInitCallbacks(): it enters the
//      object registry (class registry, instance-ID map), the "EventManager"
//      pool, the common-string table and the tag and layer registries with
//      the initialise and clean-up registry, which creates them at runtime
//      start and frees them, in reverse order, at runtime clean-up; and it
//      registers the engine's message identifiers (MessageIdentifiers.h).
//   2. RegisterObjectsClasses() inside RegisterAllClassCallbacks(), then
//      RegisterAllClasses(), InitializeMessageHandlers() (numbers the
//      messages), InitializeManagerContextClassIDs() (ManagerContext.h),
//      RunClassInitHooks() (classes register their message handlers); once
//      graphics are up RunClassPostInitHooks(), then BuildMessageHandlers()
//      (MessageHandlerTable.h). Loading the global managers (GlobalManagers.h
//      of the serialization area) ends with Object::RaiseRuntimeInstanceIDFloor().
//   3. Shutdown: every object destroyed, ReleaseMessageIdentifierList(),
//      RunClassCleanupHooks() (GameObject's frees the message tables), then
//      RunCleanupCallbacks().
// Main thread only.

// Registers the object model's initialise and clean-up callbacks and the
// message identifiers. Runs once; later calls do nothing.
void RegisterObjectsInitCleanup();

// The object model's class list: Object (through its derived classes),
// EditorExtension, GameObject, Component, Behaviour, Transform, the manager
// bases, NamedObject, TagManager, and every class the table gives to the
// Objects owner.
void RegisterObjectsClasses();
