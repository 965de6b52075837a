#pragma once
// Shared set-up of the rendering API tests: the object model with the
// rendering, mesh, texture, shader and scripting classes, a recording null
// device, the scripting runtime with the engine image, a loaded scripting
// manager and the rendering internal calls, and the web request factory.
// Each test's objects are destroyed after it.

#include "Platform/Aotrun/Managed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Object;
namespace Kelto
{
class GameObject;
}

class RenderingApiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a Transform and the named components.
    static Kelto::GameObject& MakeObject(const char* name, std::initializer_list<const char*> components);
    // The managed wrapper of a native object, as T.
    template<class T>
    static Aotrun::Ref<T> Wrap(Object* object)
    {
        return Aotrun::Ref<T>(static_cast<T*>(WrapperOf(object)));
    }
    static System::Object* WrapperOf(Object* object);
    // The native object a wrapper is linked with (null when none).
    static Object* NativeOf(System::Object* wrapper);
    // The first component of the class on the object.
    static Object* ComponentOf(Kelto::GameObject& gameObject, int32_t classID);

    // "Type: message" of what body raised, or "" when it raised nothing.
    template<class Body>
    static std::string Raised(Body body)
    {
        System::Exception* exception = Aotrun::Guard(body);
        return exception ? DescribeException(exception) : std::string();
    }
    static std::string DescribeException(System::Exception* exception);

private:
    std::vector<int32_t> m_KeptIDs;
};
