/*
 * Registers the decal classes by asking DecalFacet and DecalProjector for their class objects.
 */
#include "Game/SceneUtilities/Decals/DecalsClasses.h"

#include "Game/SceneUtilities/Decals/DecalFacet.h"
#include "Game/SceneUtilities/Decals/DecalProjector.h"

namespace Game
{
void RegisterDecalsClasses()
{
    DecalFacet::GetClass();
    DecalProjector::GetClass();
}
} // namespace Game
