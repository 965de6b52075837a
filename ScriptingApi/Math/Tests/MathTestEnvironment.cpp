// The process-wide set-up of the math tests: the "KeltoEngine" image and the
// engine's internal calls, then the scripting runtime.
#include "ScriptingApi/KeltoEngineImage.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Scripting/ScriptingStartup.h"

#include <gtest/gtest.h>

namespace
{
class MathEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterKeltoEngineImage();
        RegisterAllInternalCalls();
        if (!aotrun_is_initialized())
            aotrun_init("Kelto Math Tests");
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new MathEnvironment);
} // namespace
