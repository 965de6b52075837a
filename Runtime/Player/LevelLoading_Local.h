#pragma once
// Player-runtime private: the loaded-level record as the integration steps
// change it, and the lightmap merge of an added level.

class LoadAwakeQueue;
struct LoadedLevelState;

LoadedLevelState& GetLoadedLevelStateForUpdate();

// The first lightmap-settings object among the queue's managers: when it has
// lightmaps, the queue's renderers and terrain scripts shift their lightmap
// indices past the current lightmaps and its lightmaps are appended to the
// current settings (a different lightmaps mode is warned about; the current
// one stays). The loaded settings object is destroyed in any case.
void ApplyLoadedLightmapSettings(LoadAwakeQueue& queue);
