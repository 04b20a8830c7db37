/*
 * Checks user-supplied values against the title's limits and reports a breach through invalid().
 * The checks return nothing, so a normal return means the value passed. Display names and
 * passwords are measured in code points, URLs and names in bytes.
 */
#include "backend/validation.hpp"

#include "backend/args.hpp"
#include "backend/text_checks.hpp"

namespace backend {

void checkDisplayName(const ServiceSettings& settings, const std::string& name) {
    checkPlainText(name, "displayName");
    const std::size_t n = codePointCount(name);
    // The blank test is separate because spaces count as characters: three spaces would satisfy a
    // minimum of three.
    if (n < settings.minDisplayNameChars || n > settings.maxDisplayNameChars || isBlank(name))
        invalid("displayName must have " + std::to_string(settings.minDisplayNameChars) + " to " +
                std::to_string(settings.maxDisplayNameChars) + " characters");
}

void checkEmail(const std::string& email) {
    if (!isEmailShaped(email)) invalid("email is not a valid address");
}

void checkPassword(const ServiceSettings& settings, const std::string& password) {
    // Must come before the count, which merely skips continuation bytes and gives a meaningful
    // number only for valid UTF-8.
    if (!isValidUtf8(password)) invalid("password must be text");
    const std::size_t n = codePointCount(password);
    if (n < settings.minPasswordChars || n > settings.maxPasswordChars)
        invalid("password must have " + std::to_string(settings.minPasswordChars) + " to " +
                std::to_string(settings.maxPasswordChars) + " characters");
}

void checkUrl(const ServiceSettings& settings, const std::string& url, const char* what) {
    checkPlainText(url, what);
    if (url.size() > settings.maxUrlBytes) invalid(std::string(what) + " is too long");
}

void checkName(const std::string& name, const char* what) {
    // size() counts bytes, but the characters accepted below are one byte each, so for a name that
    // passes the two counts agree.
    if (name.empty() || name.size() > 64) invalid(std::string(what) + " must have 1 to 64 characters");
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ' ';
        if (!ok) invalid(std::string(what) + " has a character that is not allowed");
    }
}

}  // namespace backend
