#pragma once
// The fixed texts of the target and spawner scripts: the layers they test,
// the class names they look partners up by, the spawn tables' text form and
// their log lines. One spelling each, shared with the content and the tests
// (the manifest lists the layers).

namespace Game::TargetTexts
{
// Objects on this layer are never reported to a battle controller.
inline constexpr const char* kExcludedLayer = "Scenery";
// Mode-C targets: what lands in a catch zone on it counts. It is the
// reactive layer: there a shot's hit reaches the target's hit hook, and the
// one body a target has is both what the shot and what the catch zone meet.
inline constexpr const char* kTargetLayer = "Reactive";

inline constexpr const char* kTargetWatcherClass = "TargetWatcher";
inline constexpr const char* kJointClusterClass = "JointCluster";
inline constexpr const char* kExplosionBehaviourClass = "ExplosionBehaviour";
inline constexpr const char* kSoundPlayerClass = "SoundPlayer";
// The engine's joint the cluster holds its pieces with.
inline constexpr const char* kClusterJointClass = "FixedJoint";

// A spawn table's text: each number followed by a comma, so the value
// file's comma split gives back exactly the numbers written.
inline constexpr const char* kItemSeparator = ",";
inline constexpr const char* kGroupSeparator = ",";
inline constexpr const char* kEntryOpener = "";

// Log lines (each followed by the number it names).
inline constexpr const char* kSelectWave = "SpawnerBase: wave ";
inline constexpr const char* kIntervalSelectWave = "IntervalSpawner: wave ";
inline constexpr const char* kNoModeBController = "IntervalSpawner: no BattleControllerModeB under the player";
inline constexpr const char* kNoModeCController = "LaunchSpawner: no BattleControllerModeC under the player";
inline constexpr const char* kEmptyTable = "Spawner: the wave table is empty";
inline constexpr const char* kNoWave = "Spawner: no entry for wave ";
inline constexpr const char* kNoWaveLength = " in a table of ";
inline constexpr const char* kBadPrefabIndex = "Spawner: no prefab at ";
inline constexpr const char* kLoadEntry = "Spawner: loading entry ";
inline constexpr const char* kLoadEntryOf = " of ";
inline constexpr const char* kBadTable = "Spawner: the spawn table does not match its counts, the old table stays: ";
inline constexpr const char* kNoBody = "LaunchSpawner: no rigid body on ";
} // namespace Game::TargetTexts
