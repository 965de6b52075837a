#pragma once
// ICallStringArg: how an internal call receives a managed string argument.
// It is exactly the managed string pointer (null allowed), so a native
// function may declare the parameter as ICallStringArg where the managed
// side passes System.String; the UTF-8 text is made only when asked for.
//
// Thread: the thread of the internal call.

#include "Runtime/Objects/ScriptingFwd.h"

#include <string>

class ICallStringArg
{
public:
    ICallStringArg() = default;
    ICallStringArg(ScriptingStringPtr text) : m_String(text) {}

    bool IsNull() const { return m_String == nullptr; }
    // The UTF-8 form; "" for a null string.
    std::string ToUTF8() const;
    std::string ToStdString() const { return ToUTF8(); }
    ScriptingStringPtr GetScriptingString() const { return m_String; }

private:
    ScriptingStringPtr m_String = nullptr;
};

static_assert(sizeof(ICallStringArg) == sizeof(void*), "an internal call receives the string pointer itself");
