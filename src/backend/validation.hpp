#pragma once
#include <string>

#include "backend/settings.hpp"

namespace backend {

// Each throws InvalidParams (naming the field only) when the value breaks the title's rules.
void checkDisplayName(const ServiceSettings& settings, const std::string& name);
void checkEmail(const std::string& email);
void checkPassword(const ServiceSettings& settings, const std::string& password);
void checkUrl(const ServiceSettings& settings, const std::string& url, const char* what);
// Names of statistics and catalog versions: 1 to 64 letters, digits, "_", "-", "." or blanks.
void checkName(const std::string& name, const char* what);

}  // namespace backend
