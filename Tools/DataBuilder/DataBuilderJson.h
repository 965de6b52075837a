#pragma once
// The data builder's JSON descriptions. A description lists files and, per
// file, objects by class name with the values of their serialized fields:
//
//   { "files": [
//       { "name": "sharedassets0.assets", "version": 9,
//         "objects": [ { "id": 1, "class": "Texture2D", "fields": { "m_Name": "wall" } } ] },
//       { "name": "level0",
//         "objects": [ { "id": 1, "class": "MeshFilter",
//                        "fields": { "m_Mesh": { "file": "sharedassets0.assets", "id": 1 } } } ] } ] }
//
// Fields are matched by name against the class's type tree (the description
// its own transfer routine gives), so every registered class with a transfer
// routine can be described without code of its own. Fields left out keep the
// values the object has after ResetToDefaults. Values:
//   numbers and bools         JSON numbers / true, false (range-checked);
//                             float infinities as "Infinity" and "-Infinity"
//   strings                   JSON strings
//   arrays, vectors, fixed arrays, byte blobs   JSON arrays
//   structures                JSON objects by field name, or arrays in field order
//   maps                      arrays of [key, value], or objects when keys are strings or numbers
//   references                null, { "id": N } (same file) or { "file": NAME, "id": N };
//                             the referenced object's class must fit the reference
// Optional beside "files": "scripts": ["Game.Menu", ...], script classes
// whose script assets go into the build though no object uses them (a
// player adds such components by class name).
// Optional per file: "version" (2 to 9, default 9), "resources": { "resS": [bytes] },
// and "assetBundle": an AssetBundle placed into the file that indexes assets
// of the build, with preload tables made from their strong references
// (AssetBundleBuilder.h):
//   "assetBundle": { "id": 1, "name": "weapons",
//                    "assets": [ { "path": "Guns/Rifle.prefab", "asset": { "id": 2 } } ],
//                    "mainAsset": { "id": 2 } }
//
// A Texture2D may carry "pixels" instead of (or before) its image data:
// pixels the builder draws itself, converted into the format, with the mip
// chain built from them (GeneratedTexture.h):
//   { "id": 3, "class": "Texture2D", "fields": { "m_Name": "checker" },
//     "pixels": { "width": 8, "height": 8, "format": "RGBA32", "mipmaps": true,
//                 "pattern": "checkerboard" (or "solid", "gradient", "softSpot", "panel"), "cell": 2, "colors": [[255, 0, 0, 255], [0, 0, 255, 255]] } }
// A Cubemap may carry them too (square power-of-two faces, each showing the
// pattern), and a Texture3D with a "depth" of slices (power-of-two edges,
// formats 1 to 9).
//
// A Sprite may carry "renderData": "rect" or "tight", its render data made
// from its rectangle, pivot and texture (GeneratedSprite.h).
//
// An AudioClip may carry "sound": a sine (or, with "waveform": "noise", a
// burst of noise fading out) the builder encodes itself as WAV or Ogg Vorbis; a streamed clip's bytes go to the file's "resS" (GeneratedSound.h):
//   { "id": 8, "class": "AudioClip", "fields": { "m_Name": "beep", "m_Stream": 2 },
//     "sound": { "encoding": "ogg", "frequency": 440, "seconds": 0.5, "channels": 1, "rate": 44100 } }
//
// A Mesh may carry "shape": geometry the builder makes itself (GeneratedMesh.h),
// e.g. { "id": 7, "class": "Mesh", "shape": "icosphere", "fields": { "m_Name": "icosphere.fbx" } }.
//
// An Avatar may carry "constant": "humanoid", an AnimatorController
// "constant": "generic": constants the builder makes (GeneratedAnimator.h).
//
// A TextAsset or Shader may carry "source": a text file (relative to the
// description's folder) whose bytes become "m_Script" and whose path becomes
// "m_PathName" unless the fields give one; its "#glsl" lines are expanded
// (Tools/ShaderWrap/GlslWrap.h). Shaders are written baked, with
// their "m_Dependencies" (ShaderBaking.h). A ScriptMapper may carry
// "mapShaders": true: every shader of the build, under its declared name.
//   { "id": 4, "class": "Shader", "source": "Shaders/Unlit.shader" },
//   { "id": 5, "class": "ScriptMapper", "mapShaders": true }
//
// Per file, scene preparation after every object is filled (StaticBatching.h):
//   "staticBatches": [ { "id": 9, "root": null, "renderers": [ { "id": 5 }, { "id": 8 } ] } ]
// combines the renderers' meshes into a static-batch mesh placed in the file
// under the id; "occlusion": { "settings": { "id": 2 }, "renderers": [ ... ] }
// writes the level's occlusion data ("m_PVSData") naming the renderers.
// A Font may carry "fontFile": a TrueType or OpenType file (relative to the
// description's folder, or absolute, or a bare file name found under
// /usr/share/fonts such as "DejaVuSans.ttf") whose bytes become its "m_FontData":
//   { "id": 6, "class": "Font", "fontFile": "Fonts/LiberationSans-Regular.ttf",
//     "fields": { "m_ConvertCase": -2, "m_FontSize": 16, "m_Texture": { "id": 7 } } }
//
// A script object (a component or scriptable object, class "ScriptBehaviour"
// unless it names another) gives its managed class as "script":
// "Namespace.Class" or a bare class name (ScriptObjects.h), and its script
// fields by name among "fields", through its script-field type tree (numbers,
// texts, enums as numbers, arrays, lists, nested classes and references):
//   { "id": 3, "script": "Game.Loadout",
//     "fields": { "m_GameObject": { "id": 1 }, "shots": 12, "icon": { "file": "sharedassets0.assets", "id": 1 } } }
// Every object is made and given its script before any field is filled, so
// the order of objects never matters. A script field's reference must fit its
// managed type (the target's managed class or a base of it), else the build
// fails naming the field's path. The build makes one script asset per class
// and the scripting managers list them (DataBuilder::GetScriptAsset).
//
// Any object may carry "resource": "Path/Name": it enters the resources
// container of the build's ResourceManager (DataBuilder::AddResourceEntry).
// A file may carry "templates": one object graph made for a list of named
// instances with their own values (DescriptionTemplates.h).
//
// Objects are created with Object::Produce (their class must be registered),
// reset to defaults, filled, placed and adopted by the builder.

#include <string>

class DataBuilder;

// Adds the files and objects of a description to builder. False with error
// ("<where>: <what>") on the first problem; what was added before stays.
// Relative "source" paths are taken from baseFolder (the working folder when
// empty).
bool LoadJsonDescription(const std::string& text, DataBuilder& builder, std::string& error,
                         const std::string& baseFolder = std::string());
bool LoadJsonDescriptionFile(const std::string& path, DataBuilder& builder, std::string& error);
