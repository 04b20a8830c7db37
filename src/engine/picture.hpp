#pragma once
#include <string>

namespace eng {

// A reference to a picture asset by name (the generated art's file stem, e.g. "hg3c2").
// An empty name is no picture.
struct Picture {
    std::string name;
    Picture() = default;
    Picture(std::string n) : name(std::move(n)) {}
    Picture(const char* n) : name(n) {}
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const Picture&) const = default;
};

}  // namespace eng
