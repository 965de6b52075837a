/*
 * Clears away whatever lands on it and tells the battle controller found in Start when that was a
 * target. Collisions are judged by the layer of the object touched, but the FlyingTarget is looked
 * up on its hierarchy's root.
 */
#include "Game/Effects/Targets/CatchZone.h"

#include "Game/Effects/Targets/FlyingTarget.h"
#include "Game/Effects/Targets/TargetSupport.h"

#include "ScriptingApi/Physics/Collision.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;

void CatchZone::Start() { controller = TargetSupport::FindController<BattleControllerModeC>(); }

void CatchZone::OnCollisionEnter(Ref<KeltoEngine::Collision> collision)
{
    Ref<GameObject> root = collision->get_transform()->get_root()->get_gameObject();
    if (!controller)
    {
        Destroy(root);
        return;
    }
    if (collision->get_gameObject()->get_layer() ==
        KeltoEngine::LayerMask::NameToLayer(System::String::New(TargetTexts::kTargetLayer)))
    {
        Ref<FlyingTarget> target = root->GetComponent<FlyingTarget>();
        if (target->isBonus)
            controller->TargetGone();
        else
            controller->OnEnemyKilled(root);
    }
    // Comes after the report, so the controller is handed a root not yet marked for destruction.
    Destroy(root);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::CatchZone, "Assembly-CSharp", "Game", "CatchZone") {}
