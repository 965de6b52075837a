/*
 * Appends one record per call, keeping call order and any duplicates.
 */
#include "Runtime/GraphicsDevice/ShaderErrors.h"

void ShaderErrors::AddError(const std::string& message, int line, bool warning, bool programError)
{
    m_Errors.push_back(Error{message, line, warning, programError});
}
