#pragma once
#include <string>

#include "engine/describe.hpp"

namespace eng {

// A sound by name: the generated sounds folder holds <name>.wav. An empty name is no clip.
struct AudioClip {
    std::string name;
    AudioClip() = default;
    AudioClip(std::string n) : name(std::move(n)) {}
    AudioClip(const char* n) : name(n) {}
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

// Written like a picture: its name in scenes, an asset id in the stored form.
template <>
struct Codec<AudioClip> {
    static constexpr const char* kind = "clip";
    static constexpr bool stored = true;
    static Json toJson(const AudioClip& v, const JsonContext& c) {
        if (c.mode == JsonMode::Record) return Json{{"instanceID", v ? pictureInstanceId("sound:" + v.name) : 0}};
        return v ? Json(v.name) : Json(nullptr);
    }
    static void fromJson(const Json& j, AudioClip& v, const JsonContext& c) {
        if (c.mode == JsonMode::Record) return;
        if (j.is_null()) v = AudioClip();
        else if (j.is_string()) v = AudioClip(j.get<std::string>());
        else throw FieldError("", "expected a sound name, got " + jsonKind(j));
    }
};

}  // namespace eng
