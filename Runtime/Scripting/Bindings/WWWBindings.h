#pragma once
// The native side of KeltoEngine.WWW: the wrapper's first field holds its
// native request (one reference).

#include "Runtime/Objects/ScriptingFwd.h"

class WWW;

// The request of a wrapper, or null (a null wrapper, or after DestroyWWW).
WWW* GetWWWOfWrapper(ScriptingObjectPtr wrapper);
