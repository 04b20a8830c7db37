#pragma once
// The title settings an operator keeps in a file: the fields of ServiceSettings by name.
#include <filesystem>
#include <string>

#include "backend/json.hpp"
#include "backend/settings.hpp"

namespace backend {

// Every setting with its current value, in a fixed order.
Json titleSettingsToJson(const ServiceSettings& settings);
// Applies the members present over `settings`. An unknown member or a value of the wrong
// kind throws std::runtime_error naming it; a relative contentDir is taken from `base`.
void applyTitleSettings(const Json& json, ServiceSettings& settings, const std::filesystem::path& base);

}  // namespace backend
