/*
 * Each collision is resolved to the root of the touching hierarchy: the lookups and the
 * destruction work on that root, while the layer test reads the touching object itself. The
 * counted flag of the target's watcher is shared with the watcher's own Update, so whichever of
 * the two comes first reports and the other stays silent.
 */
#include "Game/Effects/Targets/TargetCatcher.h"

#include "Game/Effects/Targets/JointCluster.h"
#include "Game/Effects/Targets/TargetSupport.h"
#include "Game/Effects/Targets/TargetWatcher.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collision.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Transform;

void TargetCatcher::ctor() { destroyDelay = 3.0f; }

void TargetCatcher::Start() { controller = TargetSupport::FindController<BattleControllerModeB>(); }

void TargetCatcher::OnCollisionEnter(Ref<KeltoEngine::Collision> collision)
{
    Ref<Transform> root = collision->get_transform()->get_root();
    Ref<GameObject> rootObject = root->get_gameObject();
    if (As<JointCluster>(rootObject->GetComponent(System::String::New(TargetTexts::kJointClusterClass))))
    {
        TargetSupport::ReleaseBodies(root);
        Destroy(rootObject);
    }
    if (!controller)
    {
        Destroy(rootObject);
        return;
    }
    Ref<TargetWatcher> target = rootObject->GetComponent<TargetWatcher>();
    if (!target)
    {
        Destroy(rootObject);
        return;
    }
    Destroy(rootObject, destroyDelay);
    if (target->IsCounted())
        return;
    if (TargetSupport::IsReportable(collision->get_gameObject()))
    {
        if (mode == kHitMode)
            controller->OnTargetDestroyed(rootObject);
        else
            controller->OnEnemyKilled(rootObject);
    }
    // The root lingers for destroyDelay seconds and may touch the catcher again; the flag makes
    // such contacts return at the check above.
    target->SetCounted(true);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TargetCatcher, "Assembly-CSharp", "Game", "TargetCatcher") {}
