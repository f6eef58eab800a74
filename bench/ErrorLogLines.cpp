// What a failure's line costs the thread that records it (usually the window's) once the run's error
// log is full: the log is filled with the lines of earlier runs up to what it may hold, the run's first
// entry writes its header, and then each line is recorded as a guarded slot's failure records it.
// Prints the median, mean, 99th percentile and largest time a line took, and how many lines found the
// file rewritten (cut back to its newest lines).
//
//   error_log_lines [lines] [folder]   (default: 20000 lines, in a temporary folder)
#include <ErrorLogWriter.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

ino_t Identity(const std::filesystem::path& file)
{
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const long lines = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    QTemporaryDir temporary;
    const std::string folder = argc > 2 ? std::string(argv[2]) : temporary.path().toStdString();
    if (lines <= 0 || folder.empty()) {
        std::fprintf(stderr, "usage: error_log_lines [lines] [folder]\n");
        return 2;
    }
    const std::filesystem::path file = std::filesystem::path(folder) / brix::qt::kErrorLogFileName;
    {
        std::ofstream old(file, std::ios::binary | std::ios::trunc);
        for (int i = 0; old.tellp() < static_cast<std::streamoff>(brix::qt::kErrorLogLimitBytes + brix::qt::kErrorLogRoomBytes);
             ++i)
            old << "2026-12-12T21:04:05.123 Slot brix::qt::TimelineController::PlayheadTick_ failed (Something Went "
                   "Wrong): an earlier run's failure "
                << i << "\n";
    }

    // The lines' echo to the console would be what is measured: it goes nowhere here.
    std::ostringstream discarded;
    std::streambuf* console = std::cout.rdbuf(discarded.rdbuf());
    std::streambuf* errors = std::cerr.rdbuf(discarded.rdbuf());
    std::vector<Clock::duration> took;
    int rewrites = 0;
    {
        brix::qt::RunErrorLog log(folder, "Tarn|Wick", "2.7.0 - ", [] { return std::vector<brix::qt::VolumeRecord>{}; });
        log.WaitForVolumes(std::chrono::seconds(10));
        log.WriteLine("the run's first failure");
        took.reserve(static_cast<std::size_t>(lines));
        ino_t identity = Identity(file);
        const std::string text = "2026-12-12T21:04:05.123 Slot brix::qt::TimelineController::PlayheadTick_ failed "
                                 "(Something Went Wrong): The engine failed. ";
        for (long i = 0; i < lines; ++i) {
            const Clock::time_point start = Clock::now();
            log.WriteLine(text + std::to_string(i));
            took.push_back(Clock::now() - start);
            if (const ino_t now = Identity(file); now != identity) {
                ++rewrites;
                identity = now;
            }
            discarded.str({});
        }
    }
    std::cout.rdbuf(console);
    std::cerr.rdbuf(errors);

    Clock::duration total{};
    for (const Clock::duration d : took)
        total += d;
    std::sort(took.begin(), took.end());
    std::printf("error log of %ld lines on a full log (limit %ju bytes, room %ju bytes), %s\n", lines,
                static_cast<std::uintmax_t>(brix::qt::kErrorLogLimitBytes),
                static_cast<std::uintmax_t>(brix::qt::kErrorLogRoomBytes), folder.c_str());
    std::printf("  median %.4f ms  mean %.4f ms  p99 %.4f ms  max %.3f ms  rewrites %d\n",
                Milliseconds(took[took.size() / 2]), Milliseconds(total) / static_cast<double>(took.size()),
                Milliseconds(took[took.size() * 99 / 100]), Milliseconds(took.back()), rewrites);
    return 0;
}
