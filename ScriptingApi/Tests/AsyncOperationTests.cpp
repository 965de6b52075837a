// KeltoEngine.AsyncOperation as scripts hold it: the state of the native
// operation, and the one reference the wrapper holds until its finalizer.
#include "ScriptingApi/Core/AsyncOperation.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Scripting/Bindings/AsyncOperationBindings.h"

#include "Runtime/Serialization/AsyncOperation.h"

#include <gtest/gtest.h>

namespace
{
int s_DestroyedOperations = 0;

class TestOperation : public ::AsyncOperation
{
public:
    bool IsDone() const override { return done; }
    float GetProgress() const override { return done ? 1.0f : 0.25f; }
    bool done = false;

protected:
    ~TestOperation() override { ++s_DestroyedOperations; }
};
} // namespace

TEST(AsyncOperationApiTest, ReportsTheNativeStateAndReleasesItOnce)
{
    s_DestroyedOperations = 0;
    TestOperation* native = new TestOperation();
    native->Retain(); // the test's own reference
    Aotrun::Ref<KeltoEngine::AsyncOperation> operation = Aotrun::New<KeltoEngine::AsyncOperation>();
    AttachAsyncOperationToWrapper(operation.Get(), native);
    EXPECT_EQ(GetAsyncOperationOfWrapper(operation.Get()), native);
    EXPECT_FALSE(operation->get_isDone());
    EXPECT_EQ(operation->get_progress(), 0.25f);
    native->done = true;
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_EQ(operation->get_progress(), 1.0f);

    // The finalizer releases the wrapper's reference; a second run finds
    // none and raises inside, which the finalizer swallows.
    operation->Finalize();
    EXPECT_EQ(native->GetReferenceCount(), 1);
    EXPECT_EQ(GetAsyncOperationOfWrapper(operation.Get()), nullptr);
    operation->Finalize();
    EXPECT_THROW(operation->get_isDone(), Aotrun::ManagedException);
    EXPECT_EQ(s_DestroyedOperations, 0);
    native->Release();
    EXPECT_EQ(s_DestroyedOperations, 1);
}
