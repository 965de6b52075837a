#pragma once
// Game.ChildMeshMerger (the editor menu's "Mesh/Combine Children"): at
// Start, merges the meshes drawn by its object and the object's active
// descendants, one merged mesh per material, in the object's own local
// space. The sources
// stay with their renderers disabled; with one material the own object
// draws the result, with several each material gets a new child object
// (identity placement) named MergedPartName. A renderer's material slot k
// takes sub-mesh k, slots past the mesh's last sub-mesh reuse the last one.
// Groups are made in the order their materials are first met; a null
// material slot is a group of its own.
//
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class ChildMeshMerger : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ChildMeshMerger, KeltoEngine::ScriptBehaviour)

    // The name of each per-material child.
    static constexpr const char* MergedPartName = "Merged Part";

    // Handed to every merge as its strip request. Default true.
    KELTO_FIELD(public, bool, mergeAsStrips);

    void ctor();

    KELTO_METHOD(public, void, MergeChildren, ());

private:
    void Start();
};
} // namespace Game
