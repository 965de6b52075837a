#pragma once
// Slots through which code outside an optional module reaches it: each holds
// the module's interface object, or null when the module is absent (callers
// then skip the work). A module sets its slot when it starts (mostly from a
// class init hook) and clears it when it shuts down.
//
// Threads: slots are written on the main thread during start-up and shutdown
// and only read in between.

class IPhysics;
class IRaycast;
class IPhysics2D;
class ITerrainManager;
class IAudio;
class IAnimation;
class IAnimationStateNetworkProvider;

IPhysics* GetPhysicsModule();
void SetPhysicsModule(IPhysics* module);
IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* module);
IPhysics2D* GetPhysics2DModule();
void SetPhysics2DModule(IPhysics2D* module);
ITerrainManager* GetTerrainManager();
void SetTerrainManager(ITerrainManager* module);
IAudio* GetAudioModule();
void SetAudioModule(IAudio* module);
IAnimation* GetAnimationModule();
void SetAnimationModule(IAnimation* module);
IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
