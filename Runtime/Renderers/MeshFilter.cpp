/*
 * Keeps a serialized mesh reference and hands its instance ID to the MeshRenderer beside it.
 * Loading, both setters and the component-added message all end in AssignMeshToRenderer, which
 * alone compares and pushes, so repeated calls cost little.
 */
#include "Runtime/Renderers/MeshFilter.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"

#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"

KELTO_IMPLEMENT_OBJECT(MeshFilter)

namespace
{
const uint32_t kMeshFilterMetaMesh = 0x800;

// Covers a renderer added after the filter, when the push at load time found no one to take the
// mesh.
void MeshFilterComponentAdded(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}
} // namespace

MeshFilter::MeshFilter(MemLabel label, ObjectCreationMode mode) : Component(label, mode)
{
}

MeshFilter::~MeshFilter() = default;

void MeshFilter::InitializeClass()
{
    RegisterRenamedField(kClassName, "m_LodMesh", "m_Mesh");
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &MeshFilterComponentAdded, 0);
}

void MeshFilter::AwakeAfterLoad(AwakeMode mode)
{
    Component::AwakeAfterLoad(mode);
    AssignMeshToRenderer();
}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kMeshFilterMetaMesh);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(MeshFilter)

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Must be set before the push, which reads the field and takes no argument.
    m_Mesh = mesh;
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh));
}

void MeshFilter::AssignMeshToRenderer()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return;
    // The exact class match makes the cast valid and passes over a SkinnedMeshRenderer, which
    // holds its own mesh reference.
    MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->QueryComponentExactClass(MeshRenderer::kClassID));
    if (renderer && renderer->GetSharedMeshID() != m_Mesh.GetInstanceID())
        renderer->SetSharedMesh(m_Mesh.GetInstanceID());
}
