/*
 * Calls GetClass once on each class in one fixed list and drops every result, so the calls matter
 * only for what GetClass itself does. There are no branches and no state is kept here. The include
 * list must cover each class named below, because a static call needs the full class declaration.
 * Adding a class to the folder therefore means touching two places, its header above and its line
 * in the function.
 */
#include "Game/SceneUtilities/Behaviours/BehavioursClasses.h"

#include "Game/SceneUtilities/Behaviours/AnimatedBreakable.h"
#include "Game/SceneUtilities/Behaviours/CameraLauncher.h"
#include "Game/SceneUtilities/Behaviours/ContactLogger.h"
#include "Game/SceneUtilities/Behaviours/DelayedDestroy.h"
#include "Game/SceneUtilities/Behaviours/DisposableTags.h"
#include "Game/SceneUtilities/Behaviours/EncodedData.h"
#include "Game/SceneUtilities/Behaviours/FloatingCounter.h"
#include "Game/SceneUtilities/Behaviours/FloatingNumber.h"
#include "Game/SceneUtilities/Behaviours/FrameRateDisplay.h"
#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"
#include "Game/SceneUtilities/Behaviours/InputCharacterMover.h"
#include "Game/SceneUtilities/Behaviours/NamedPath.h"
#include "Game/SceneUtilities/Behaviours/ObjectValueFile.h"
#include "Game/SceneUtilities/Behaviours/PlainClasses.h"
#include "Game/SceneUtilities/Behaviours/PublicKeyReader.h"
#include "Game/SceneUtilities/Behaviours/RandomOneShotSound.h"
#include "Game/SceneUtilities/Behaviours/RigidbodyDragger.h"
#include "Game/SceneUtilities/Behaviours/RoutineScheduler.h"
#include "Game/SceneUtilities/Behaviours/ScreenWidthScaler.h"
#include "Game/SceneUtilities/Behaviours/TargetAction.h"
#include "Game/SceneUtilities/Behaviours/TextureFrameSelector.h"
#include "Game/SceneUtilities/Behaviours/ThreadedPrefabLoader.h"
#include "Game/SceneUtilities/Behaviours/ValueFileIO.h"
#include "Game/SceneUtilities/Behaviours/ViewportFollower.h"
#include "Game/SceneUtilities/Behaviours/VolumeCurve.h"
#include "Game/SceneUtilities/Behaviours/WebJsonProbe.h"

namespace Game
{
void RegisterSceneBehavioursClasses()
{
    GameplayUtil::GetClass();
    TargetAction::GetClass();
    InputCharacterMover::GetClass();
    RigidbodyDragger::GetClass();
    // RoutineTask has no header of its own name in the include list, so its declaration arrives
    // through one of the other headers. Removing an include that looks unused can break a line
    // like this one.
    RoutineTask::GetClass();
    RoutineScheduler::GetClass();
    ViewportFollower::GetClass();
    ScreenWidthScaler::GetClass();
    FrameRateDisplay::GetClass();
    TextureFrameSelector::GetClass();
    FloatingNumber::GetClass();
    FloatingCounter::GetClass();
    // None of the classes from here to PlainRecordB has a header under its own name either.
    PlainBehaviourA::GetClass();
    PlainBehaviourB::GetClass();
    PlainBehaviourC::GetClass();
    PlainBehaviourD::GetClass();
    EmptyBehaviourBaseA::GetClass();
    EmptyBehaviourBaseB::GetClass();
    TextSettingsHolder::GetClass();
    NumericSettingsHolder::GetClass();
    KitManagerShell::GetClass();
    KitGuiShellA::GetClass();
    KitGuiShellB::GetClass();
    KitGuiShellC::GetClass();
    PlainObjectA::GetClass();
    PlainObjectB::GetClass();
    PlainObjectC::GetClass();
    PlainRecordA::GetClass();
    PlainRecordB::GetClass();
    DelayedDestroy::GetClass();
    DisposableTagA::GetClass();
    DisposableTagB::GetClass();
    DisposableTagC::GetClass();
    DisposableTagD::GetClass();
    ThreadedPrefabLoader::GetClass();
    VolumeCurve::GetClass();
    RandomOneShotSound::GetClass();
    NamedPath::GetClass();
    AnimatedBreakable::GetClass();
    // The qualifier is needed: this class lives in Game::Behaviours, and plain lookup from Game
    // would not search that nested namespace.
    Behaviours::ContactLogger::GetClass();
    CameraLauncher::GetClass();
    WebJsonProbe::GetClass();
    PublicKeyReader::GetClass();
    // EncodedBlob and JsonRecord derive from System::Object, not ScriptBehaviour, so the list is
    // not limited to components. Both come from EncodedData.h.
    EncodedBlob::GetClass();
    JsonRecord::GetClass();
    ValueFileIO::GetClass();
    ObjectValueFile::GetClass();
}
} // namespace Game
