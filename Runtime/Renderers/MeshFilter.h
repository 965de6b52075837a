#pragma once
// MeshFilter (class 33): the component that says which mesh its game object
// shows. It pushes its mesh reference into the MeshRenderer of the same game
// object whenever the reference is assigned, the filter is loaded or woken,
// or any component is added to the game object; the renderer never reads the
// filter. Data saved under the old field name "m_LodMesh" reads as "m_Mesh".
//
// Main thread only.

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>

class Mesh;

class MeshFilter : public Kelto::Component
{
    KELTO_DECLARE_OBJECT(MeshFilter, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    MeshFilter(MemLabel label, ObjectCreationMode mode);
    ~MeshFilter() override;

    // The old field name and the "OnDidAddComponent" handler.
    static void InitializeClass();

    void AwakeAfterLoad(AwakeMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The reference, not dereferenced.
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    // Null: no mesh.
    void SetSharedMesh(Mesh* mesh);
    // Gives the mesh to the game object's MeshRenderer unless it has it
    // already; nothing when detached or without a renderer.
    void AssignMeshToRenderer();

private:
    PPtr<Mesh> m_Mesh;
};
