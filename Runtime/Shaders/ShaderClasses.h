#pragma once
// The class list of the shader assets and materials: Shader, Material and
// ScriptMapper. Called from the start-up list after the texture classes.
void RegisterShaderClasses();
