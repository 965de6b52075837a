#pragma once
// Shaders as a build writes them: baked (fallbacks, UsePass shaders and
// dependencies are found only in "m_Dependencies" at run time), with
// "m_Dependencies" naming the shaders of the build that the source asks for
// by name (its own name excepted), in the order a compilation looks them up
// (UsePass shaders, fallback, dependencies). Names are matched as the script
// mapper matches them (exact, then the current name of a renamed built-in
// shader). Script mappers that asked for it get every shader of the build
// under its declared name.
//
// Only the Shadewright front end runs: no graphics device is needed.
//
// Main thread.

#include <string>
#include <utility>
#include <vector>

class Object;
class ScriptMapper;
class Shader;

// objects: every object of the build; mappers: the script mappers to fill
// (a shader that declares no name is left out of them). A text that does not
// parse is kept as it is (it loads as the error shader) with no
// dependencies. Returns each shader of objects, in their order, with the name
// its text declares ("" when it declares none).
std::vector<std::pair<Shader*, std::string>> BakeShaders(const std::vector<Object*>& objects,
                                                         const std::vector<ScriptMapper*>& mappers);
