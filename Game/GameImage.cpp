#include "Game/GameImage.h"

#include "Game/Core/CoreClasses.h"
#include "Game/Data/DataClasses.h"
#include "Game/DataIO/DataIOClasses.h"
#include "Game/Effects/Records/RecordsClasses.h"
#include "Game/SceneControls/SceneControlsClasses.h"
#include "Game/SceneUtilities/Behaviours/BehavioursClasses.h"
#include "Game/Session/SessionClasses.h"
#include "Game/State/StateClasses.h"
#include "Game/Toolkit/ToolkitClasses.h"
#include "Game/Tweening/TweeningClasses.h"

#include "ScriptingApi/KeltoEngineImage.h"

#include "Platform/Aotrun/Aotrun.h"

#include <mutex>

namespace Game
{
void RegisterGameImage()
{
    RegisterKeltoEngineImage();
    static std::once_flag s_Once;
    std::call_once(s_Once, [] { aotrun_add_image("Assembly-CSharp", &RegisterGameClasses); });
}

void RegisterGameClasses()
{
    RegisterCoreClasses();
    RegisterDataIOClasses();
    RegisterToolkitClasses();
    RegisterDataClasses();
    RegisterSceneControlsClasses();
    RegisterTweeningClasses();
    RegisterStateClasses();
    RegisterSceneBehavioursClasses();
    RegisterSessionClasses();
    RegisterRecordsClasses();
}
} // namespace Game
