// GuiUtil's helpers on scene objects: grid snapping, axis lines and the
// colours of whole hierarchies.
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Bounds.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Shader.h"

#include <cmath>

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Material;
using KeltoEngine::Renderer;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

namespace
{
// One axis: the bounds' near edge on the nearest grid line (halves away
// from zero), the centre half a leftover cell in.
float SnapAxis(float minimum, float size, float extent, float cell, float offset)
{
    // With minimum 4.6, size 3, extent 1.5, cell 2 and offset 0, n is 2 and the result is 4 + 1.5
    // + 0.5 = 6. The object then spans 4.5 to 7.5, centred in the two cells from 4 to 8. The cell
    // must not be 0, since it divides.
    const float n = std::round(minimum / cell);
    return n * cell + extent + offset + (cell - std::fmod(size, cell)) / 2;
}

// Looks at this node's own renderer only, not at its children. The result is null when there is
// none, so callers test it before use.
Ref<Material> OwnMaterial(const Ref<Transform>& node)
{
    Ref<Renderer> renderer = node->get_gameObject()->GetComponent<Renderer>();
    return renderer ? renderer->get_material() : nullptr;
}

void MakeTransparent(const Ref<Transform>& node, const Ref<KeltoEngine::Shader>& shader, float alpha)
{
    if (Ref<Material> material = OwnMaterial(node))
    {
        material->set_shader(shader);
        // The colour is read back so that only alpha changes and red, green and blue are kept.
        Color color = material->GetColor(System::String::New(GuiUtil::kColorProperty));
        color.a = alpha;
        material->set_color(color);
    }
    // Outside the material test, so children are reached even through a node that has no renderer.
    for (int32_t i = 0; i < node->get_childCount(); ++i)
        MakeTransparent(node->GetChild(i), shader, alpha);
}
} // namespace

// Moves the target in x and z only and keeps its height. The computed centre of the collider's
// bounds is written as the position, so the two agree when the target's origin lies at that
// centre. A target without a collider stays where it is.
void GuiUtil::SnapToGrid(Ref<Transform> target, int32_t cellX, int32_t cellZ, int32_t offsetX, int32_t offsetZ)
{
    Ref<KeltoEngine::Collider> collider = target->get_gameObject()->GetComponent<KeltoEngine::Collider>();
    if (!collider)
        return;
    const KeltoEngine::Bounds bounds = collider->get_bounds();
    const Vector3 size = bounds.get_size();
    const Vector3 minimum = bounds.get_min();
    const Vector3 extents = bounds.get_extents();
    const float x = SnapAxis(minimum.x, size.x, extents.x, float(cellX), float(offsetX));
    const float z = SnapAxis(minimum.z, size.z, extents.z, float(cellZ), float(offsetZ));
    target->set_position(Vector3(x, target->get_position().y, z));
}

// The lines are 10 units long and follow the world axes, whatever the target's rotation: x red, z
// blue, y yellow.
void GuiUtil::DrawAxes(Ref<Transform> target)
{
    if (!target)
        return;
    const Vector3 p = target->get_position();
    KeltoEngine::Debug::DrawLine(p, p + Vector3(10, 0, 0), Color::get_red(), 0, true);
    KeltoEngine::Debug::DrawLine(p, p + Vector3(0, 0, 10), Color::get_blue(), 0, true);
    KeltoEngine::Debug::DrawLine(p, p + Vector3(0, 10, 0), Color::get_yellow(), 0, true);
}

void GuiUtil::SetColorRecursive(Ref<Transform> target, Color color)
{
    if (Ref<Material> material = OwnMaterial(target))
        material->set_color(color);
    for (int32_t i = 0; i < target->get_childCount(); ++i)
        SetColorRecursive(target->GetChild(i), color);
}

// Each child's result replaces the one before it, so the colour comes from following the last
// child down to a leaf. It is clear when that leaf has no material.
Color GuiUtil::GetColorRecursive(Ref<Transform> root)
{
    Color color = Color::get_clear();
    if (Ref<Material> material = OwnMaterial(root))
        color = material->GetColor(System::String::New(kColorProperty));
    for (int32_t i = 0; i < root->get_childCount(); ++i)
        color = GetColorRecursive(root->GetChild(i));
    return color;
}

// Passing false leaves everything as it is; it does not undo an earlier call. The shader is looked
// up once here and handed down, which saves a search at every node.
void GuiUtil::SetTransparentRecursive(Ref<Transform> root, bool enable, float alpha)
{
    if (!enable)
        return;
    MakeTransparent(root, KeltoEngine::Shader::Find(System::String::New(kTransparentShader)), alpha);
}
} // namespace Game
