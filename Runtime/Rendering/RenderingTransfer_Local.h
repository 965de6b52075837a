#pragma once
// Stored forms the rendering classes share: a layer mask (LayerMaskTransfer).

#include "Runtime/Objects/LayerMaskTransfer.h"
