// How fast the document loads, beside `cat FILE > /dev/null` on the same file
// in the same run. Two files: 499 lines of about 400 KB each (200 MB, nearly
// all of it skipped as the rest of over-long lines), and an ordinary document
// of 499 short lines. Each is timed warm, best of several runs.
//
// Usage: bench_load [folder for the files, default the system's temp folder]

#include "document/loadDocument.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Repeats = 5;
constexpr double TargetRatio = 2.0;

void writeDocument(const std::filesystem::path& path, std::size_t lineLength) {
    std::ofstream file(path, std::ios::binary);
    std::string line(lineLength, 'x');
    for (int i = 1; i <= 499; ++i) {
        std::string number = std::to_string(i);
        std::copy(number.begin(), number.end(), line.begin());
        file << line << "\r\n";
    }
}

double bestSeconds(const auto& run) {
    double best = 1e9;
    for (int i = 0; i < Repeats; ++i) {
        auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

double loadSeconds(const std::filesystem::path& path) {
    auto document = std::make_unique<Document>();
    return bestSeconds([&] {
        *document = Document{};
        Reading reading;
        if (auto failure = loadDocument({DocumentSource::Kind::NamedFile, path.c_str()}, *document, reading)) {
            std::fprintf(stderr, "bench_load: %s cannot be read (code %d)\n", path.c_str(), failure->code);
            std::exit(1);
        }
    });
}

double catSeconds(const std::filesystem::path& path) {
    std::string command = "cat '" + path.string() + "' > /dev/null";
    return bestSeconds([&] {
        if (std::system(command.c_str()) != 0) std::exit(1);
    });
}

void report(const char* name, const std::filesystem::path& path, bool hasTarget) {
    double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    catSeconds(path);  // Brings the file into the page cache.
    double load = loadSeconds(path);
    double cat = catSeconds(path);
    std::printf("%-28s %8.1f MB  load %8.2f ms (%7.0f MB/s)  cat %8.2f ms  load/cat %.2f", name, megabytes, load * 1e3,
                megabytes / load, cat * 1e3, load / cat);
    if (hasTarget) std::printf("  target <= %.1f: %s", TargetRatio, load / cat <= TargetRatio ? "met" : "NOT MET");
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    std::filesystem::path longLines = folder / "velor-bench-long.dat";
    std::filesystem::path ordinary = folder / "velor-bench-ordinary.dat";
    writeDocument(longLines, 400'000);
    writeDocument(ordinary, 60);
    report("499 lines of 400 KB", longLines, true);
    report("499 lines of 60 bytes", ordinary, false);
    std::filesystem::remove(longLines);
    std::filesystem::remove(ordinary);
}
