#pragma once
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/object.hpp"

namespace eng {

// A scene or prefab file could not be loaded. The message names the file, the object path
// and the field.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Scene file: {"objects": [object, ...]}. Prefab file: one object.
// object: {"name", "active", "tag", "position", "scale", "rect",
//          "components": [{"type": "Text", "enabled": true, "<field>": value, ...}],
//          "children": [object, ...]}
//   or a prefab instance: {"prefab": "Name", "name", "active", "position", "rect",
//          "set": {"relative/path": {"active": false, "<Component>": {"<field>": value}}},
//          "children": [object, ...]}
// A reference is an object path: "/A/B" or "A/B" from the file's roots (a prefab's paths
// start below its root; "." is the root itself), or {"prefab": "Name"} for a template.
// The file of a scene ("scenes") or prefab ("prefabs") of that name. A name is one file name:
// one that would lead out of its folder ("../scenes/Start", "/etc/passwd") is a SceneError.
std::filesystem::path assetFile(const std::filesystem::path& assetsDir, const char* folder, const std::string& name);

std::vector<std::unique_ptr<Object>> loadSceneFile(World& w, const std::filesystem::path& file);
std::unique_ptr<Object> loadPrefabFile(World& w, const std::filesystem::path& file);

}  // namespace eng
