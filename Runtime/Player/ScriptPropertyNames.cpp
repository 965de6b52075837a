/*
 * Converts a script string to UTF-8 and reads its ID from a FastPropertyName; null never reaches
 * the registry.
 */
#include "Runtime/Player/ScriptPropertyNames.h"

#include "Runtime/Scripting/ICallString.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <string>

int32_t PropertyIDFromScriptString(const ICallStringArg& name)
{
    if (name.IsNull())
        return -1;
    const std::string text = name.ToUTF8();
    FastPropertyName property;
    property.Init(text.c_str());
    return property.index;
}
