#pragma once
// Round-cornered badges for the renovation strip: one per crew, manager and the personal task,
// and grey versions of the crews for a job held by a delay.

#include "canvas.hpp"

#include <string>
#include <vector>

namespace art {

inline constexpr int kIconSize = 128;

struct WorkerKind {
    std::string name;  // the crew or manager kind as the game names it, or "personal"
    bool manager = false;
    bool hasSuspended = false;  // crews only: a grey variant for a suspended job
};

const std::vector<WorkerKind>& workerKinds();
std::string workerKey(const WorkerKind& kind, bool suspended);  // "worker_roofers", "worker_roofers_grey"
void paintWorker(Canvas& canvas, const WorkerKind& kind, bool suspended);

}  // namespace art
