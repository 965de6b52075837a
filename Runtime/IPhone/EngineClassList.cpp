/*
 * Runs the class registration of one engine area after another in a fixed sequence, starting with
 * the objects layer and ending with the testing list. The sequence of calls in the function body
 * sets the order; the order of the includes has no effect on it.
 */
#include "Runtime/IPhone/EngineClassList.h"

#include "Runtime/Animation/AnimationClassList.h"
#include "Runtime/Audio/AudioClassList.h"
#include "Runtime/IMGUI/IMGUIClassList.h"
#include "Runtime/Meshes/MeshesClassList.h"
#include "Runtime/Particles/Legacy/LegacyParticlesClassList.h"
#include "Runtime/Physics/PhysicsClassList.h"
#include "Runtime/Renderers/MeshRenderingClassList.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Rendering/RenderingClassList.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Serialization/SerializationClassList.h"
#include "Runtime/Shaders/ShaderClasses.h"
#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Text/TextClassList.h"
#include "Runtime/Text/TextComponentsClassList.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectsStartup.h"

void RegisterAllClassCallbacks()
{
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterPlayerManagerClasses();
    RegisterScriptingClasses();
    RegisterPlayerClasses();
    RegisterTextureClasses();
    // Meshes come before mesh rendering, which also follows shaders and rendering; keep such lower
    // areas ahead when inserting a list.
    RegisterMeshesClasses();
    RegisterShaderClasses();
    RegisterRenderingClasses();
    RegisterMeshRenderingClasses();
    // Text goes ahead of the text components, by the same lowest-first rule.
    RegisterTextClasses();
    RegisterTextComponentsClasses();
    RegisterIMGUIClasses();
    RegisterPhysicsClasses();
    RegisterAudioClasses();
    RegisterAnimationClasses();
    RegisterLegacyParticlesClasses();
    // Last: a test player's own classes (none in the product).
    RegisterTestingClassList();
}
