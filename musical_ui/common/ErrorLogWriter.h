#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace brix::qt {

// One mounted volume as the error log lists it. Texts in the local 8-bit encoding.
struct VolumeRecord {
    bool valid = false;
    bool ready = false;
    std::string name;
    std::string root;
    std::string fileSystem;
    std::int64_t availableBytes = 0;
    std::int64_t totalBytes = 0;
};

// What the error log's header tells of the moment and the machine. Texts in the local 8-bit encoding.
struct ErrorLogEnvironment {
    // The local time in the form of ctime(): 24 characters and a line break.
    std::string createdOn;
    std::string cpuArchitecture;
    std::string productType;
    std::string kernelType;
    std::string kernelVersion;
    // Only its hash is written, never the name itself.
    std::string hostName;
    std::vector<VolumeRecord> volumes;
    // False while the mounted volumes are still being listed (a drive that does not answer): the
    // header then says so in place of the list.
    bool volumesListed = true;
    // Why the volumes could not be listed, when they could not: the header then says so.
    std::string volumesFailure;

    // This machine, now, its mounted volumes included (which may wait on a drive that does not answer).
    static ErrorLogEnvironment Current();
    // The same without the mounted volumes, which are left unlisted; it never waits on a drive.
    static ErrorLogEnvironment CurrentSystem();
};

// The machine's mounted volumes. Asks each volume for its sizes, so a drive that does not answer (a
// network share gone away) holds the caller until it does.
std::vector<VolumeRecord> MountedVolumes();

// The 64-bit FNV-1a hash of the host name's bytes, the machine's identifier in the error log.
std::uint64_t HashMachineId(std::string_view hostName);

// A hash in lower-case hexadecimal without prefix or leading zeros.
std::string HashText(std::uint64_t hash);

// One diagnostic line: the monotonic clock in nanoseconds (arbitrary origin, the same for every
// process of the machine), ": ", the text and a line break.
std::string StampedLine(std::string_view text);

// ErrorLogWriter: writes the error log of an exception that ended the program.
//
// The header goes to the file in one piece at construction and is echoed to the header echo (the
// standard error stream); every later line goes through WriteLine, which stamps it and echoes it to
// the line echo (the standard output stream). The writer does not own its streams.
// Threads: WriteLine and LogException may be called from any thread; the recursive mutex keeps each
// line whole in the file and in the echo.
class ErrorLogWriter {
public:
    ErrorLogWriter(std::ostream& file, std::string application, std::string version);
    // With the environment and the echo streams given (tests).
    ErrorLogWriter(std::ostream& file, std::string application, std::string version,
                   const ErrorLogEnvironment& environment, std::ostream& headerEcho,
                   std::ostream& lineEcho);

    ErrorLogWriter(const ErrorLogWriter&) = delete;
    ErrorLogWriter& operator=(const ErrorLogWriter&) = delete;

    // The exception entry: its dynamic type's name (demangled) and its text.
    void LogException(const std::exception& error);
    void WriteLine(std::string_view text);

private:
    void WriteHeader(const ErrorLogEnvironment& environment);

    std::ostream& file_;
    std::ostream& headerEcho_;
    std::ostream& lineEcho_;
    std::recursive_mutex mutex_;
    const std::string application_;
    const std::string version_;
};

// The error log's file name.
inline constexpr const char* kErrorLogFileName = "brix_vs_error_log.txt";

// What the error log keeps of its newest lines. A log is written after the logs of earlier runs, so
// that the failure that ended the last run is still there when the next run fails. The file may grow
// kErrorLogRoomBytes beyond the limit; when it would pass that too, the oldest lines go down to the
// limit (the file is then written in full under a temporary name and renamed). So a full log costs an
// append a line, and a rewrite once every kErrorLogRoomBytes of lines.
inline constexpr std::uintmax_t kErrorLogLimitBytes = 1024 * 1024;
inline constexpr std::uintmax_t kErrorLogRoomBytes = 256 * 1024;

// Writes the error log of `error` into `folder` (the product's user-data folder), after the logs of
// earlier runs (within kErrorLogLimitBytes). When the folder is empty (the exception came before it
// was known) or the log cannot be written there, the log goes to the current directory instead. The
// echo to the console happens once, whether or not a file could be written. Returns the file
// written, or an empty path when none could be.
std::filesystem::path WriteErrorLog(const std::string& folder, const std::string& application,
                                    const std::string& version, const std::exception& error,
                                    const ErrorLogEnvironment& environment = ErrorLogEnvironment::Current());

// RunErrorLog: the error log of one run of the program, for failures the program survives (a slot
// that threw, a failure shown in a dialog) and the one that ends it. The first entry of the run
// writes the header and the entry after the logs of earlier runs, as WriteErrorLog does; every later
// entry is added to that file, so a failure that ends the program follows the failures before it.
// Each entry is echoed to the console streams as the writer does. Any thread.
//
// The mounted volumes of the header are listed on a thread of their own from construction on (so once
// the application object exists: the platform's volume list is Qt's), since a drive that does not
// answer would hold whoever asks: an entry never waits for them, and a header written before they are
// listed says so; one whose lister failed says why. The log's destruction waits for the lister and
// joins it, so nothing it uses goes before it ends; only a lister held longer than
// kVolumesWaitAtEnd by a drive that does not answer is let go.
// When a later line cannot be added to the file the run's log was written to, the line starts the
// run's log again as the first entry does (the user-data folder, else the current directory).
// A cut of the log back to its limit keeps the run's header and first entry at its start, however
// many lines the run has written since.
class RunErrorLog {
public:
    using VolumeLister = std::function<std::vector<VolumeRecord>()>;

    RunErrorLog(std::string folder, std::string application, std::string version,
                VolumeLister listVolumes = MountedVolumes);
    ~RunErrorLog();

    RunErrorLog(const RunErrorLog&) = delete;
    RunErrorLog& operator=(const RunErrorLog&) = delete;

    // One stamped line.
    void WriteLine(std::string_view text);
    // The exception entry. While this run's header is still to be written, it first waits at most
    // `volumesWait` for the mounted volumes to be listed (the failure that ends the program, when no
    // window waits any more).
    void LogException(const std::exception& error, std::chrono::milliseconds volumesWait = {});
    // Waits at most `limit` for the mounted volumes to be listed; true when they are.
    bool WaitForVolumes(std::chrono::milliseconds limit);
    // True once an entry of this run has written the run's header.
    bool HeaderWritten() const;

    // How long the log's destruction waits for a lister held by a drive that does not answer.
    static constexpr std::chrono::milliseconds kVolumesWaitAtEnd{2000};
    // The file written, empty before the first entry or when none could be written.
    std::filesystem::path File() const;

private:
    struct VolumeSurvey;

    void Append(const std::string& entry);
    // Writes the run's header and `entry` where a first entry goes. Under mutex_.
    void Start(const std::string& entry);

    const std::string folder_;
    const std::string application_;
    const std::string version_;
    // Shared with the thread that lists the volumes, which may outlive the log.
    const std::shared_ptr<VolumeSurvey> survey_;
    mutable std::mutex mutex_;
    bool started_ = false;
    std::filesystem::path file_;
    // The run's header and first entry as written to file_: a cut of the log keeps them.
    std::string head_;
    std::thread lister_;
};

}  // namespace brix::qt
