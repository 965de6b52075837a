#pragma once
// Templates of data-builder descriptions: an object graph declared once in a
// file's "templates", made once per instance with its own values.
//
//   "templates": [ {
//       "idBase": 1000, "idStride": 10,
//       "defaults": { "mesh": "capsule", "scale": 1 },
//       "objects": [
//         { "id": 1, "class": "GameObject", "resource": "Enemies/${name}",
//           "fields": { "m_Name": "${name}", "m_Component": [[4, { "id": 2 }]] } },
//         { "id": 2, "class": "Transform",
//           "fields": { "m_GameObject": { "id": 1 }, "m_LocalScale": { "x": "${scale}", "y": "${scale}", "z": "${scale}" } } } ],
//       "instances": [ { "name": "Enemy01", "mesh": "box" }, { "name": "Enemy02", "scale": 2 } ] } ]
//
// Instance n's object with template id k gets the local ID
// idBase + n * idStride + k (k from 1 to idStride - 1). In the graph a
// reference without "file" points into the same instance; one with "file"
// is taken as written. A text that is exactly "${key}" becomes the value
// (of any JSON kind) the instance gives for key, else the template's
// default; "${key}" inside a longer text is replaced by the value's text
// (texts and numbers). Every instance has a "name"; an instance value
// wins over a default, and a key neither gives fails naming its place.

// A description may also carry "fileTemplates": whole files made once per
// instance (scenes and their variants), with the same placeholders and
// defaults; references are taken as written:
//
//   "fileTemplates": [ { "defaults": { "fov": 60 },
//       "files": [ { "name": "${file}", "objects": [ ... "${label}" ... ] } ],
//       "instances": [ { "name": "Title", "file": "level1", "label": "Title" },
//                      { "name": "Title_Tablet", "file": "level2", "label": "Title", "fov": 50 } ] } ]

#include <nlohmann/json_fwd.hpp>

#include <string>

// Appends the objects of every template of file to objects, each carrying
// its place in the description as "$where". False with error
// ("<where>: <what>") on the first problem.
bool ExpandDescriptionTemplates(const nlohmann::json& file, const std::string& where, nlohmann::json& objects,
                                std::string& error);

// Appends the files of every file template of document to files.
bool ExpandFileTemplates(const nlohmann::json& document, nlohmann::json& files, std::string& error);
