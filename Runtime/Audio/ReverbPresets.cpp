/*
 * Builds a constant table of reverb records at compile time and hands out pointers into it by
 * preset number. A helper turns one row of varying values into a full record and fills in the
 * fields that are the same for every preset. The lookup checks the number's range and returns the
 * table's own record, so nothing is allocated or copied and callers share the same read-only data.
 * The row's position is the preset number, which makes the order of the rows part of the
 * interface.
 */
#include "Runtime/Audio/ReverbPresets.h"

namespace
{
// Instance 0, RoomLF 0, DecayLFRatio 1, HFReference 5000 and LFReference 250 in every row.
constexpr FMOD_REVERB_PROPERTIES Preset(int environment, float envDiffusion, int room, int roomHF, float decayTime,
                                        float decayHFRatio, int reflections, float reflectionsDelay, int reverb,
                                        float reverbDelay, float modulationTime, float modulationDepth,
                                        float diffusion, float density, unsigned flags)
{
    // The fields are assigned by name, so the order of the parameters does not have to follow the
    // order of the structure's members.
    FMOD_REVERB_PROPERTIES p;
    p.Instance = 0;
    p.Environment = environment;
    p.EnvDiffusion = envDiffusion;
    // Room levels are in hundredths of a decibel: the usual -1000 is -10 dB, while the -10000 of
    // the first row is -100 dB.
    p.Room = room;
    p.RoomHF = roomHF;
    p.RoomLF = 0;
    p.DecayTime = decayTime;
    p.DecayHFRatio = decayHFRatio;
    p.DecayLFRatio = 1.0f;
    p.Reflections = reflections;
    // Both delays are in seconds, so 0.007 is 7 ms.
    p.ReflectionsDelay = reflectionsDelay;
    p.Reverb = reverb;
    p.ReverbDelay = reverbDelay;
    p.ModulationTime = modulationTime;
    p.ModulationDepth = modulationDepth;
    p.HFReference = 5000.0f;
    p.LFReference = 250.0f;
    p.Diffusion = diffusion;
    p.Density = density;
    p.Flags = flags;
    return p;
}

// The environment in each row is its index minus one: index 0 holds -1, index 1 holds 0 and index
// 26 holds 25. A row inserted in the middle would shift the presets after it. Too many rows fail
// to compile, but a missing one would only leave a default record at the end without an error.
constexpr FMOD_REVERB_PROPERTIES kPresets[kReverbPresetCount] = {
    Preset(-1, 1, -10000, -10000, 1, 1, -2602, 0.007f, 200, 0.011f, 0.25f, 0, 0, 0, 831),     // off
    Preset(0, 1, -1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 0.25f, 0, 100, 100, 63), // generic
    Preset(1, 1, -1000, -6000, 0.17f, 0.1f, -1204, 0.001f, 207, 0.002f, 0.25f, 0, 100, 100, 63), // padded cell
    Preset(2, 1, -1000, -454, 0.4f, 0.83f, -1646, 0.002f, 53, 0.003f, 0.25f, 0, 100, 100, 63),   // room
    Preset(3, 1, -1000, -1200, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 0.25f, 0, 100, 60, 63), // bathroom
    Preset(4, 1, -1000, -6000, 0.5f, 0.1f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0, 100, 100, 63), // living room
    Preset(5, 1, -1000, -300, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 0.25f, 0, 100, 100, 63),   // stone room
    Preset(6, 1, -1000, -476, 4.32f, 0.59f, -789, 0.02f, -289, 0.03f, 0.25f, 0, 100, 100, 63),   // auditorium
    Preset(7, 1, -1000, -500, 3.92f, 0.7f, -1230, 0.02f, -2, 0.029f, 0.25f, 0, 100, 100, 63),    // concert hall
    Preset(8, 1, -1000, 0, 2.91f, 1.3f, -602, 0.015f, -302, 0.022f, 0.25f, 0, 100, 100, 31),     // cave
    Preset(9, 1, -1000, -698, 7.24f, 0.33f, -1166, 0.02f, 16, 0.03f, 0.25f, 0, 100, 100, 63),    // arena
    Preset(10, 1, -1000, -1000, 10.05f, 0.23f, -602, 0.02f, 198, 0.03f, 0.25f, 0, 100, 100, 63), // hangar
    Preset(11, 1, -1000, -4000, 0.3f, 0.1f, -1831, 0.002f, -1630, 0.03f, 0.25f, 0, 100, 100, 63), // carpeted hallway
    Preset(12, 1, -1000, -300, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 0.25f, 0, 100, 100, 63), // hallway
    Preset(13, 1, -1000, -237, 2.7f, 0.79f, -1214, 0.013f, 395, 0.02f, 0.25f, 0, 100, 100, 63),  // stone corridor
    Preset(14, 0.3f, -1000, -270, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 0.25f, 0, 100, 100, 63), // alley
    Preset(15, 0.3f, -1000, -3300, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 0.25f, 0, 79, 100, 63), // forest
    Preset(16, 0.5f, -1000, -800, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0, 50, 100, 63), // city
    Preset(17, 0.27f, -1000, -2500, 1.49f, 0.21f, -2780, 0.3f, -1434, 0.1f, 0.25f, 0, 27, 100, 31), // mountains
    Preset(18, 1, -1000, -1000, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 0.25f, 0, 100, 100, 63), // quarry
    Preset(19, 0.21f, -1000, -2000, 1.49f, 0.5f, -2466, 0.179f, -1926, 0.1f, 0.25f, 0, 21, 100, 63), // plain
    Preset(20, 1, -1000, 0, 1.65f, 1.5f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0, 100, 100, 31),   // parking lot
    Preset(21, 0.8f, -1000, -1000, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 0.25f, 0, 80, 60, 63), // sewer pipe
    Preset(22, 1, -1000, -4000, 1.49f, 0.1f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 100, 100, 63), // underwater
    Preset(23, 0.5f, -1000, 0, 8.39f, 1.39f, -115, 0.002f, 985, 0.03f, 0.25f, 0, 100, 100, 31),   // drugged
    Preset(24, 0.6f, -1000, -400, 17.23f, 0.56f, -1713, 0.02f, -613, 0.03f, 0.25f, 0.31f, 100, 100, 31), // dizzy
    Preset(25, 0.5f, -1000, -151, 7.56f, 0.91f, -626, 0.02f, 774, 0.03f, 0.25f, 0, 100, 100, 31), // psychotic
};
} // namespace

// The pointer leads into static storage: it stays valid for the whole run and must not be freed.
const FMOD_REVERB_PROPERTIES* GetReverbPreset(int32_t preset)
{
    // kReverbPresetUser equals the count, 27, so it falls outside the table and gives null; a
    // caller must handle that value with its own settings.
    if (preset < 0 || preset >= kReverbPresetCount)
        return nullptr;
    return &kPresets[preset];
}
