#pragma once
// ShaderErrors: the messages collected while a shader's programs are made.
// Program creation adds its errors with line -1; the shader loader reports
// them. Not thread-safe.

#include <string>
#include <vector>

class ShaderErrors
{
public:
    struct Error
    {
        std::string message;
        int line = -1;     // -1: not tied to a line of the source
        bool warning = false;
        bool programError = false; // from a GPU program rather than the shader text
    };

    void AddError(const std::string& message, int line, bool warning, bool programError);

    bool IsEmpty() const { return m_Errors.empty(); }
    const std::vector<Error>& GetErrors() const { return m_Errors; }
    void Clear() { m_Errors.clear(); }

private:
    std::vector<Error> m_Errors;
};
