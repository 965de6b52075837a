#pragma once
// For tests of the API classes over the player's services: an input manager
// and a scripting manager over the engine image, made from code in their
// context slots for one test, and the managed exception a call raised. Test
// code only.

#include "Platform/Aotrun/Managed.h"

#include "Runtime/Managers/InputManager.h"

#include "Runtime/Scripting/AotrunManager.h"

#include <string>

namespace ApiTest
{
class ApiServicesScope
{
public:
    ApiServicesScope();
    ~ApiServicesScope();
    ApiServicesScope(const ApiServicesScope&) = delete;
    ApiServicesScope& operator=(const ApiServicesScope&) = delete;

    InputManager& Input() const { return *m_Input; }

private:
    InputManager* m_Input = nullptr;
    AotrunManager* m_Scripting = nullptr;
};

// How RaisedBy shows a KeltoEngine.KeltoException with message. The engine
// raises it by name from the engine image; until the image holds the class
// the runtime raises System.Exception with the same message.
std::string KeltoExceptionText(const std::string& message);

// What a managed call raised: "Namespace.Class: message", or "" when it
// returned normally.
template<class Body>
std::string RaisedBy(Body body)
{
    try
    {
        body();
    }
    catch (const Aotrun::ManagedException& raised)
    {
        return Aotrun::DescribeException(raised.Get());
    }
    return std::string();
}
} // namespace ApiTest
