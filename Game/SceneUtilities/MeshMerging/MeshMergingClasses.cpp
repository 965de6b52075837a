/*
 * Asks the entry type and both mergers for their class, so one call covers the whole folder.
 */
#include "Game/SceneUtilities/MeshMerging/MeshMergingClasses.h"

#include "Game/SceneUtilities/MeshMerging/ChildMeshMerger.h"
#include "Game/SceneUtilities/MeshMerging/MeshMerger.h"

namespace Game
{
void RegisterMeshMergingClasses()
{
    MeshMergeEntry::GetClass();
    MeshMerger::GetClass();
    ChildMeshMerger::GetClass();
}
} // namespace Game
