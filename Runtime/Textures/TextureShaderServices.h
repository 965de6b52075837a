#pragma once
// Connects the textures and the shader runtime's texture environments: the
// shader runtime's texture entries (describing a texture, its user list of
// environments, the default texture per dimension, the filter mode) answer
// with the texture objects, and the textures' environment entries (back
// references, mip bias, UV scale, built-in slots) reach Shadewright::TexEnv.
// Entries of either table that belong to other areas are kept.
//
// Main thread, at start-up (or a test's set-up), before textures or
// materials exist.
void InstallTextureShaderServices();
