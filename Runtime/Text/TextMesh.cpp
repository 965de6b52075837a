/*
 * Turns a string into geometry kept in a mesh the component owns, and points the MeshRenderer on
 * the same game object at that mesh. UpdateMesh alone fills the mesh: it asks the text mesh cache
 * for a layout of the current settings and copies it through a placement matrix. SetText,
 * AwakeAfterLoad and UpdateAllTextMeshes all lead there, while ApplyToMeshRenderer only hands the
 * mesh over. Component and mesh are tied by an instance ID, so GetMesh makes a new mesh whenever
 * that ID no longer resolves.
 */
#include "Runtime/Text/TextMesh.h"

#include "Runtime/Text/CachedTextMesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/UTF16String.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Core/Math/AABBUtility.h"

#include <vector>

KELTO_IMPLEMENT_OBJECT(TextMesh)

namespace
{
void TextMeshComponentAdded(Object* receiver, int32_t, MessageData&)
{
    // The cast relies on the handler being registered under TextMesh's own class ID. The message
    // is not inspected; ApplyToMeshRenderer looks for the renderer itself.
    static_cast<TextMesh*>(receiver)->ApplyToMeshRenderer();
}

MeshRenderer* FindMeshRenderer(Kelto::GameObject* gameObject)
{
    return gameObject ? static_cast<MeshRenderer*>(gameObject->QueryComponentExactClass(MeshRenderer::kClassID))
                      : nullptr;
}
} // namespace

TextMesh::TextMesh(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}

TextMesh::~TextMesh()
{
    // Resolves to null when no mesh was ever made or it is already gone, so the destructor does
    // not create one through GetMesh.
    if (Mesh* mesh = PPtr<Mesh>(m_MeshID).Dereference())
        DestroySingleObject(mesh);
}

void TextMesh::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &TextMeshComponentAdded, 0);
}

void TextMesh::ResetToDefaults()
{
    Component::ResetToDefaults();
    m_OffsetZ = 0;
    m_CharacterSize = 1;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1;
    m_TabSize = 4;
}

void TextMesh::AwakeAfterLoad(AwakeMode mode)
{
    Component::AwakeAfterLoad(mode);
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    // An inactive object builds nothing here, but a later SetText still does, since UpdateMesh
    // does not test for activity.
    if (gameObject && gameObject->IsActiveInHierarchy())
    {
        ApplyToMeshRenderer();
        UpdateMesh();
    }
}

template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Names and order define the stored layout. m_MeshID and m_RebuildCount are left out because
    // they only have meaning at run time.
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    // Pads after the one-byte m_RichText flag so that the font reference starts aligned.
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TextMesh)

Mesh* TextMesh::GetMesh()
{
    if (Mesh* mesh = PPtr<Mesh>(m_MeshID).Dereference())
        return mesh;
    Mesh* mesh = NewHiddenTextMesh();
    m_MeshID = mesh->GetInstanceID();
    return mesh;
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font.Dereference())
        return font;
    return TextMeshCache::GetDefaultFont();
}

void TextMesh::SetText(const std::string& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    UpdateMesh();
}

void TextMesh::UpdateMesh()
{
    ++m_RebuildCount;
    Mesh* mesh = GetMesh();
    const UTF16String text(m_Text);
    Font* font = GetFont();
    CachedTextMesh* entry = GetCachedTextMesh(text, font, m_Anchor, m_Alignment, m_RichText, false, m_Color,
                                              m_FontSize, 0, m_TabSize, m_LineSpacing, m_FontStyle);
    const float w = entry->extents.width, h = entry->extents.height;
    const Vector2f offset = entry->GetAnchorOffset(Rectf(0, 0, -w, 2 * h));
    float ax = offset.x;
    // Moves the origin right by half the width for alignment 1 and by the full width for alignment
    // 2: with w = 10 that is 5 or 10 layout units, before scaling by k.
    if (m_Alignment == 1)
        ax += w / 2;
    else if (m_Alignment == 2)
        ax += w;
    // Without any font the cache's entry is empty; the scale then does not matter.
    const float k = (font ? font->GetPixelScale() : 1.0f) * m_CharacterSize;
    Matrix4x4f translate, scale, placement;
    // The product below scales first and translates second, so the x and y offsets must be
    // multiplied by k here. With k = 0.5 and ax = 4, a vertex at x = 10 lands at 5 + 2 = 7.
    // m_OffsetZ is not multiplied and stays independent of the character size.
    translate.SetTranslate(Vector3f(ax * k, offset.y * k, m_OffsetZ));
    scale.SetScale(Vector3f(k, -k, k));
    MultiplyMatrices4x4(translate, scale, placement);
    // The cached source is only read; the flip and scale go into the owned copy, and the bounds
    // pass through the same matrix. Without a source the mesh is cleared, so the previous text
    // does not stay visible.
    if (const Mesh* source = entry->GetMesh())
    {
        mesh->CopyTransformed(*source, placement);
        AABB bounds;
        TransformAABB(source->GetBounds(), placement, bounds);
        mesh->SetBounds(bounds);
    }
    else
        mesh->Clear(false);
    if (MeshRenderer* renderer = FindMeshRenderer(GetGameObjectPtr()))
        renderer->SetSharedMesh(mesh->GetInstanceID());
}

void TextMesh::ApplyToMeshRenderer()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject || !gameObject->IsActiveInHierarchy())
        return;
    if (MeshRenderer* renderer = FindMeshRenderer(gameObject))
        renderer->SetSharedMesh(GetMesh()->GetInstanceID());
}

void UpdateAllTextMeshes()
{
    std::vector<Object*> meshes;
    Object::FindObjectsOfType(ClassID::TextMesh, &meshes, false);
    // IDs are gathered before the first rebuild, so a TextMesh created during the loop is not
    // visited.
    std::vector<int32_t> ids;
    for (Object* object : meshes)
        ids.push_back(object->GetInstanceID());
    // A rebuild may make or destroy objects: resolve each again.
    for (int32_t id : ids)
        if (TextMesh* textMesh = PPtr<TextMesh>(id).Dereference())
            textMesh->UpdateMesh();
}
