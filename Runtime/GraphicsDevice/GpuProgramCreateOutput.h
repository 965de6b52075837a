#pragma once
// GpuProgramCreateOutput: what CreateGpuProgram hands back beside the
// program: whether it keeps one parameter list per fog mode, its parameter
// list, its error messages and its vertex channel bindings, each made on
// demand. Owned by the caller; destroying it destroys those three. The used
// property set is the caller's and is only filled.

#include <memory>

class GpuProgramParameters;
class ShaderErrors;
class SortedIntSet;
struct ChannelBindings;

class GpuProgramCreateOutput
{
public:
    // usedProperties (may be null) receives the ordinary properties the
    // program's parameters read.
    explicit GpuProgramCreateOutput(SortedIntSet* usedProperties = nullptr);
    ~GpuProgramCreateOutput();
    GpuProgramCreateOutput(const GpuProgramCreateOutput&) = delete;
    GpuProgramCreateOutput& operator=(const GpuProgramCreateOutput&) = delete;

    GpuProgramParameters& GetOrCreateParams();
    ShaderErrors& GetOrCreateErrors();
    // Made in the reset state.
    ChannelBindings& GetOrCreateChannels();

    // Null until made.
    GpuProgramParameters* GetParams() const { return m_Params.get(); }
    ShaderErrors* GetErrors() const { return m_Errors.get(); }
    ChannelBindings* GetChannels() const { return m_Channels.get(); }
    SortedIntSet* GetUsedProperties() const { return m_UsedProperties; }

    // Set by the GLSL program: the pass keeps one parameter list per fog mode.
    bool perFogParams = false;

private:
    std::unique_ptr<GpuProgramParameters> m_Params;
    std::unique_ptr<ShaderErrors> m_Errors;
    std::unique_ptr<ChannelBindings> m_Channels;
    SortedIntSet* m_UsedProperties;
};
