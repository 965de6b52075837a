#pragma once
// The index of a node in the renderer registry (RendererScene.h).

#include <cstdint>

using SceneHandle = int32_t;
constexpr SceneHandle kInvalidSceneHandle = -1;
