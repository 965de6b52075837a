#include "Game/Effects/GizmoIcon.h"

#include "ScriptingApi/Core/Gizmos.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void GizmoIcon::OnDrawGizmos()
{
    // An absent name is not the empty text: it draws.
    if (iconName != ""_s)
        KeltoEngine::Gizmos::DrawIcon(get_transform()->get_position(), iconName);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GizmoIcon, "Assembly-CSharp", "Game", "GizmoIcon") {}
