#pragma once
// Every sound the game plays: the one-shot effects and the loops.

#include "synth.hpp"

#include <functional>
#include <string>
#include <vector>

namespace snd {

struct Clip {
    std::string name;  // file name below sounds/ (without ".wav")
    bool loop = false;
    std::function<Track()> make;
};

const std::vector<Clip>& allClips();

}  // namespace snd
