// bench_timer: wall time and peak memory of one or more commands, run interleaved.
//
// Usage: bench_timer [-n RUNS] [-w WARMUP] [-a] DIR PROG [ARG ...] [:: DIR PROG [ARG ...]] ...
//
// Each command runs in its directory DIR, started directly with fork and execvp (no shell,
// no interpreter in between), standard input from /dev/null, standard output and error to
// /dev/null. The commands take turns (A B A B ...) so that a slow spell of the machine
// falls on all of them alike; WARMUP rounds (default 2) come first and are not counted,
// then RUNS rounds (default 41). The time of a run is from just before fork to the end of
// wait4; the peak resident set is the child's own (ru_maxrss from wait4), the largest
// over the runs. A command that exits non-zero stops the measurement (status 2), unless
// -a (any status) is given.
//
// Output, one line per command, then for two or more commands one line per command after
// the first with the ratio of each round's time to the first command's time in the same
// round (the median of those ratios and their quartiles: the spread):
//   cmd 1 runs 41 median 0.011234 q1 0.011100 q3 0.011402 min 0.010998 max 0.012873 peak_kb 3580
//   ratio 1/2 median 0.4312 q1 0.4251 q3 0.4390
// Times are seconds.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Command {
    std::string dir;
    std::vector<char*> argv;  // null-terminated
    std::vector<double> times;
    long peak_kb = 0;
};

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// One run; false when the command could not be started or did not exit with status 0.
bool any_status = false;

bool run_once(Command& c, double* seconds) {
    const double start = now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("bench_timer: fork");
        return false;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
            _exit(126);
        if (chdir(c.dir.c_str()) != 0)
            _exit(126);
        execvp(c.argv[0], c.argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    while (wait4(pid, &status, 0, &ru) < 0) {
        if (errno != EINTR) {
            std::perror("bench_timer: wait4");
            return false;
        }
    }
    *seconds = now() - start;
    c.peak_kb = std::max(c.peak_kb, long(ru.ru_maxrss));
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !any_status)) {
        std::fprintf(stderr, "bench_timer: %s (in %s) ended with %s %d\n", c.argv[0], c.dir.c_str(),
                     WIFEXITED(status) ? "status" : "signal",
                     WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        return false;
    }
    return true;
}

// The value at fraction q of the sorted values, interpolated between neighbours.
double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double pos = q * double(v.size() - 1);
    const size_t lo = size_t(pos);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
}

int usage() {
    std::fprintf(stderr, "usage: bench_timer [-n RUNS] [-w WARMUP] [-a] DIR PROG [ARG ...] [:: DIR PROG [ARG ...]] ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 41, warmup = 2;
    int a = 1;
    for (; a + 1 < argc && argv[a][0] == '-'; a += 2) {
        if (std::strcmp(argv[a], "-a") == 0) {
            any_status = true;
            a--;
        } else if (std::strcmp(argv[a], "-n") == 0)
            runs = std::atoi(argv[a + 1]);
        else if (std::strcmp(argv[a], "-w") == 0)
            warmup = std::atoi(argv[a + 1]);
        else
            return usage();
    }
    if (runs < 1 || warmup < 0)
        return usage();
    std::vector<Command> cmds;
    while (a < argc) {
        Command c;
        c.dir = argv[a++];
        while (a < argc && std::strcmp(argv[a], "::") != 0)
            c.argv.push_back(argv[a++]);
        if (a < argc)
            a++;  // the "::"
        if (c.argv.empty())
            return usage();
        c.argv.push_back(nullptr);
        cmds.push_back(std::move(c));
    }
    if (cmds.empty())
        return usage();

    for (int round = 0; round < warmup + runs; round++) {
        for (Command& c : cmds) {
            double t = 0;
            if (!run_once(c, &t))
                return 2;
            if (round >= warmup)
                c.times.push_back(t);
        }
    }
    for (size_t k = 0; k < cmds.size(); k++) {
        const std::vector<double>& t = cmds[k].times;
        std::printf("cmd %zu runs %zu median %.6f q1 %.6f q3 %.6f min %.6f max %.6f peak_kb %ld\n", k + 1, t.size(),
                    quantile(t, 0.5), quantile(t, 0.25), quantile(t, 0.75), quantile(t, 0.0), quantile(t, 1.0),
                    cmds[k].peak_kb);
    }
    for (size_t k = 1; k < cmds.size(); k++) {
        std::vector<double> r;
        for (size_t i = 0; i < cmds[0].times.size(); i++)
            r.push_back(cmds[0].times[i] / cmds[k].times[i]);
        std::printf("ratio 1/%zu median %.4f q1 %.4f q3 %.4f\n", k + 1, quantile(r, 0.5), quantile(r, 0.25),
                    quantile(r, 0.75));
    }
    return 0;
}
