#include "ScriptingApi/Math/Mathf.h"

#include <gtest/gtest.h>
