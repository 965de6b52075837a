/*
 * Keeps one plain pointer per optional module and hands it out through a getter and setter pair. A
 * setter overwrites its slot without looking at the old value or deleting it, so ownership stays
 * outside. The slots are independent and no call order is enforced between them.
 */
#include "Runtime/Objects/ModuleInterfaces.h"

namespace
{
// Null is a constant initialiser, so it is in place before any static constructor runs and cannot
// overwrite a slot set that early.
IPhysics* s_Physics = nullptr;
IRaycast* s_Raycast = nullptr;
IPhysics2D* s_Physics2D = nullptr;
ITerrainManager* s_TerrainManager = nullptr;
IAudio* s_Audio = nullptr;
IAnimation* s_Animation = nullptr;
IAnimationStateNetworkProvider* s_AnimationStateNetworkProvider = nullptr;
} // namespace

IPhysics* GetPhysicsModule() { return s_Physics; }
void SetPhysicsModule(IPhysics* module) { s_Physics = module; }
IRaycast* GetRaycastInterface() { return s_Raycast; }
void SetRaycastInterface(IRaycast* module) { s_Raycast = module; }
IPhysics2D* GetPhysics2DModule() { return s_Physics2D; }
void SetPhysics2DModule(IPhysics2D* module) { s_Physics2D = module; }
ITerrainManager* GetTerrainManager() { return s_TerrainManager; }
void SetTerrainManager(ITerrainManager* module) { s_TerrainManager = module; }
IAudio* GetAudioModule() { return s_Audio; }
void SetAudioModule(IAudio* module) { s_Audio = module; }
IAnimation* GetAnimationModule() { return s_Animation; }
void SetAnimationModule(IAnimation* module) { s_Animation = module; }
IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider() { return s_AnimationStateNetworkProvider; }
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider)
{
    s_AnimationStateNetworkProvider = provider;
}
