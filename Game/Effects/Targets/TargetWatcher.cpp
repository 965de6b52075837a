#include "Game/Effects/Targets/TargetWatcher.h"

#include "Game/Effects/Targets/TargetSupport.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void TargetWatcher::ctor()
{
    minHeight = -8.0f;
    lifetime = 20.0f;
}

void TargetWatcher::Start()
{
    ownTransform = get_transform();
    controller = TargetSupport::FindController<BattleControllerModeB>();
}

void TargetWatcher::SetCounted(bool value) { counted = value; }

bool TargetWatcher::IsCounted() { return counted; }

void TargetWatcher::Update()
{
    age = age + KeltoEngine::Time::get_deltaTime();
    const bool fallen = ownTransform->get_position().y <= minHeight;
    if (!(fallen || age >= lifetime))
        return;
    // A target a catcher reported already lingers until its delayed
    // destruction; reporting it again would count it twice.
    if (!counted && controller && TargetSupport::IsReportable(get_gameObject()))
    {
        counted = true;
        Ref<KeltoEngine::GameObject> root = get_transform()->get_root()->get_gameObject();
        // Outliving its time on its stand is no knock-down: scoring it as
        // one let an untouched battle score by waiting.
        if (fallen)
            controller->OnTargetDestroyed(root);
        else
            controller->OnEnemyKilled(root);
    }
    Destroy(get_gameObject());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TargetWatcher, "Assembly-CSharp", "Game", "TargetWatcher") {}
