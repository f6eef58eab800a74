/*
 * Collects and writes the error log of an exception. ErrorLogEnvironment::Current gathers the
 * local time, Qt's system information and the mounted volumes. ErrorLogWriter turns these into a
 * header with the host name only as a hash, and writes it to its file stream and the header echo
 * at construction. Every later line gets a monotonic-clock stamp and goes to the file and the line
 * echo under one lock. WriteErrorLog renders a header and one exception entry into memory, then
 * saves that text whole to the user-data folder or else the current directory.
 */
#include "ErrorLogWriter.h"

#include <QSaveFile>
#include <QStorageInfo>
#include <QString>
#include <QSysInfo>

#include <charconv>
#include <chrono>
#include <ctime>
#include <cxxabi.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace brix::qt {

namespace {

const char* const kRule = "-------------------------------------------\n";
// Binary gigabytes: 1610612736 available bytes print as 1.5GB.
constexpr double kBytesPerGigabyte = 1024.0 * 1024.0 * 1024.0;

std::string Local8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

// The demangled name of an object's dynamic type; the raw name when it cannot be demangled.
std::string DynamicTypeName(const std::exception& object) {
    const char* raw = typeid(object).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter; on any
    // status but 0, or a null result, the raw implementation name is returned instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(raw);
}

void WriteVolume(std::ostream& out, const VolumeRecord& volume) {
    // An invalid volume adds nothing, not even a line break; a valid one that is not ready adds an
    // empty line.
    if (!volume.valid) {
        return;
    }
    if (volume.ready) {
        out << "\tName: " << volume.name << " "
            << "\tRoot:" << volume.root << " "
            << "\tFileSys:" << volume.fileSystem << " "
            << "\tDisk Spaces:" << static_cast<double>(volume.availableBytes) / kBytesPerGigabyte << "GB"
            << "/" << static_cast<double>(volume.totalBytes) / kBytesPerGigabyte << "GB";
    }
    out << "\n";
}

}  // namespace

ErrorLogEnvironment ErrorLogEnvironment::Current() {
    ErrorLogEnvironment environment;
    const std::time_t now = std::time(nullptr);
    char created[64] = {};
    // ctime_r needs at least 26 bytes and its text ends in a line break, which is why the header
    // writes no break after createdOn; when it fails createdOn stays empty.
    if (ctime_r(&now, created) != nullptr) {
        environment.createdOn = created;
    }
    environment.cpuArchitecture = Local8Bit(QSysInfo::currentCpuArchitecture());
    environment.productType = Local8Bit(QSysInfo::prettyProductName());
    environment.kernelType = Local8Bit(QSysInfo::kernelType());
    environment.kernelVersion = Local8Bit(QSysInfo::kernelVersion());
    environment.hostName = Local8Bit(QSysInfo::machineHostName());
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        VolumeRecord volume;
        volume.valid = storage.isValid();
        volume.ready = storage.isReady();
        volume.name = Local8Bit(storage.name());
        volume.root = Local8Bit(storage.rootPath());
        volume.fileSystem = storage.fileSystemType().toStdString();
        volume.availableBytes = storage.bytesAvailable();
        volume.totalBytes = storage.bytesTotal();
        environment.volumes.push_back(std::move(volume));
    }
    return environment;
}

std::uint64_t HashMachineId(std::string_view hostName) {
    // The FNV-1a offset basis; each byte is xored in and then multiplied by the FNV prime,
    // wrapping modulo 2^64.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : hostName) {
        // Through unsigned char so bytes above 0x7F are not sign-extended into the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string HashText(std::uint64_t hash) {
    // Sixteen hexadecimal digits hold any 64-bit value, so to_chars cannot run out of room; 255
    // gives "ff".
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, hash, 16);
    return std::string(digits, result.ptr);
}

std::string StampedLine(std::string_view text) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // A count of 1234 and the text "x" give "1234: x\n".
    std::string line = std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    line += ": ";
    line += text;
    line += '\n';
    return line;
}

// Gathers the environment now, which may wait on the volumes, and echoes to the standard error and
// output streams.
ErrorLogWriter::ErrorLogWriter(std::ostream& file, std::string application, std::string version)
    : ErrorLogWriter(file, std::move(application), std::move(version), ErrorLogEnvironment::Current(),
                     std::cerr, std::cout) {}

ErrorLogWriter::ErrorLogWriter(std::ostream& file, std::string application, std::string version,
                               const ErrorLogEnvironment& environment, std::ostream& headerEcho,
                               std::ostream& lineEcho)
    : file_(file),
      headerEcho_(headerEcho),
      lineEcho_(lineEcho),
      application_(std::move(application)),
      version_(std::move(version)) {
    // Written during construction, so the header comes before any line.
    WriteHeader(environment);
}

void ErrorLogWriter::WriteHeader(const ErrorLogEnvironment& environment) {
    std::ostringstream header;
    header << "Fernwhistle Studios Error Log\n"
           << kRule
           << "Application: " << application_ << "\n"
           << "Version: " << version_ << "\n"
           << "Log Created on: " << environment.createdOn
           << kRule
           << "System Information:\n"
           << "CPU Architecture: " << environment.cpuArchitecture << "\n"
           << "Product Type: " << environment.productType << "\n"
           << "Kernel Type: " << environment.kernelType << "\n"
           << "Kernel Version: " << environment.kernelVersion << "\n"
           << "Hashed Machine ID: " << HashText(HashMachineId(environment.hostName)) << "\n"
           << kRule
           << "Mounted Volumes:\n";
    if (environment.volumes.empty()) {
        header << "None.\n";
    }
    for (const VolumeRecord& volume : environment.volumes) {
        WriteVolume(header, volume);
    }
    header << kRule;

    // Built whole first, then written and flushed under the lock, so no line from another thread
    // can split the header.
    const std::string text = header.str();
    std::lock_guard lock(mutex_);
    file_ << text << std::flush;
    headerEcho_ << text << std::flush;
}

void ErrorLogWriter::LogException(const std::exception& error) {
    // The entry ends in a line break and StampedLine adds another, so each exception entry ends
    // with an empty line.
    WriteLine("An EXCEPTION has been generated by the system.\n\tException type: " +
              DynamicTypeName(error) + "\n\tException: " + error.what() + "\n");
}

void ErrorLogWriter::WriteLine(std::string_view text) {
    // The stamp is taken before the lock, so under contention lines can reach the file out of
    // stamp order.
    const std::string line = StampedLine(text);
    std::lock_guard lock(mutex_);
    file_ << line << std::flush;
    lineEcho_ << line << std::flush;
}

std::filesystem::path WriteErrorLog(const std::string& folder, const std::string& application,
                                    const std::string& version, const std::exception& error,
                                    const ErrorLogEnvironment& environment) {
    std::ostringstream log;
    {
        // Renders into memory; the console echoes happen here, once, before any file is tried.
        ErrorLogWriter writer(log, application, version, environment, std::cerr, std::cout);
        writer.LogException(error);
    }
    const std::string text = log.str();

    std::vector<std::filesystem::path> places;
    if (!folder.empty()) {
        // The user-data folder is tried first, then the bare file name in the current directory.
        places.push_back(std::filesystem::path(folder) / kErrorLogFileName);
    }
    places.emplace_back(kErrorLogFileName);
    for (const std::filesystem::path& place : places) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // attempt leaves any file at that place as it was.
        QSaveFile file(QFile::decodeName(place.c_str()));
        if (file.open(QIODevice::WriteOnly) &&
            file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
            file.commit()) {
            return place;
        }
    }
    // Neither place could be written.
    return {};
}

}  // namespace brix::qt
