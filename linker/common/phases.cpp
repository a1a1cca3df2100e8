// Phase times: a short list of (name, start) pairs on the monotonic clock.
#include "linker/common/phases.h"

#include <time.h>

#include <vector>

namespace {

struct Phase {
    const char* name;
    double start;  // seconds
    // Negative while the phase is still running: beginPhase stores -1 and endPhase replaces it.
    double seconds;
};

struct PhaseTimes {
    std::vector<Phase> phases;
} times;

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Closes only the last entry, and only while it is open, so an empty list or a second call changes
// nothing.
void endPhase(double at) {
    if (!times.phases.empty() && times.phases.back().seconds < 0)
        times.phases.back().seconds = at - times.phases.back().start;
}

}  // namespace

void beginPhase(const char* name) {
    // One reading both ends the old phase and starts the new one, so no time is lost between two
    // phases.
    const double at = now();
    endPhase(at);
    times.phases.push_back({name, at, -1});
}

void reportPhaseTimes(FILE* out, bool print) {
    endPhase(now());
    if (print && !times.phases.empty()) {
        double total = 0;
        for (const Phase& p : times.phases) total += p.seconds;
        for (const Phase& p : times.phases)
            std::fprintf(out, "phase %-16s %9.3f ms %5.1f%%\n", p.name, 1e3 * p.seconds,
                         total > 0 ? 100.0 * p.seconds / total : 0.0);
        std::fprintf(out, "phase %-16s %9.3f ms %5.1f%%\n", "total", 1e3 * total, 100.0);
    }
    // Without print the list is emptied too.
    times = PhaseTimes{};
}
