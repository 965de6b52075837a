#pragma once
// The engine and scripting headers that most of the game's test batches
// parse: the game's managed-code test programs get them precompiled once
// (kelto_test_pch_family in Game/CMakeLists.txt) instead of once per batch.
// Each test source still includes what it uses, and is checked on its own
// without this header (scripts/check-standalone-sources). The game's own
// headers stay out: they change with most game edits, and each change would
// rebuild every game test batch.

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Managers/Testing/ScriptTimeTestScope.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/LabelledAllocator.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Touch.h"
#include "ScriptingApi/Math/Ray.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"
