#pragma once
// The scripting runtime and managed engine API headers that most of the
// game library's jumbo batches parse: the sanitizer build precompiles them
// once for the library (kelto_library_pch_header in Game/CMakeLists.txt).
// Every source still includes what it uses; the release build compiles each
// on its own without this header.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/GenericDefinition.h"
#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Touch.h"
#include "ScriptingApi/Math/Ray.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"
