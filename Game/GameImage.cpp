/*
 * Tells the scripting runtime which images the game consists of and how to fill them.
 * RegisterGameImage adds the engine's image, then the first-pass image and the main one, each with
 * a function that registers its classes. RegisterGameClasses is the main image's function and
 * calls the folders' own functions in a fixed order.
 */
#include "Game/GameImage.h"

#include "Game/Battle/BattleClasses.h"
#include "Game/Battle/Hits/HitsClasses.h"
#include "Game/Battle/Player/PlayerClasses.h"
#include "Game/Core/CoreClasses.h"
#include "Game/Data/DataClasses.h"
#include "Game/DataIO/DataIOClasses.h"
#include "Game/Enemies/EnemiesClasses.h"
#include "Game/Effects/Audio/AudioClasses.h"
#include "Game/Effects/EffectsClasses.h"
#include "Game/Effects/Enemies/EnemyEffectsClasses.h"
#include "Game/Effects/Records/RecordsClasses.h"
#include "Game/Effects/Services/ServicesClasses.h"
#include "Game/Effects/Targets/TargetsClasses.h"
#include "Game/Menus/MenusClasses.h"
#include "Game/Plugins/PluginsClasses.h"
#include "Game/SceneControls/SceneControlsClasses.h"
#include "Game/SceneUtilities/Ads/AdsClasses.h"
#include "Game/SceneUtilities/Behaviours/BehavioursClasses.h"
#include "Game/SceneUtilities/Decals/DecalsClasses.h"
#include "Game/SceneUtilities/MeshMerging/MeshMergingClasses.h"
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
    // Outside the once block, so this runs on each call; only the two images below are held to a
    // single add.
    RegisterKeltoEngineImage();
    static std::once_flag s_Once;
    // The plugin kit is the first-pass image: the game's classes build on it.
    std::call_once(s_Once, [] {
        // Only function pointers are handed over here; no game class is registered by this call
        // itself.
        aotrun_add_image("Assembly-CSharp-firstpass", &RegisterPluginsClasses);
        aotrun_add_image("Assembly-CSharp", &RegisterGameClasses);
    });
}

void RegisterGameClasses()
{
    // A folder's classes reach the main image through its call in this list, so a new folder needs
    // a line here. The plugin classes are absent because they belong to the first-pass image.
    RegisterCoreClasses();
    RegisterDataIOClasses();
    RegisterToolkitClasses();
    RegisterDataClasses();
    RegisterSceneControlsClasses();
    RegisterTweeningClasses();
    RegisterStateClasses();
    RegisterSceneBehavioursClasses();
    RegisterMeshMergingClasses();
    RegisterDecalsClasses();
    RegisterSessionClasses();
    RegisterRecordsClasses();
    RegisterGameAudioClasses();
    RegisterEffectsClasses();
    RegisterServicesClasses();
    RegisterAdsClasses();
    RegisterHitsClasses();
    RegisterBattleClasses();
    RegisterTargetsClasses();
    RegisterPlayerClasses();
    RegisterEnemiesClasses();
    RegisterEnemyEffectsClasses();
    RegisterMenusClasses();
}
} // namespace Game
