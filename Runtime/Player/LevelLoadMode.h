#pragma once
// How a loaded level joins the game: it replaces the scene, is added to it,
// or is the first level, read from "mainData" at start-up.

#include <cstdint>

enum class LevelLoadMode : int32_t
{
    Replace = 0,
    Additive = 1,
    FirstLevel = 2,
};
