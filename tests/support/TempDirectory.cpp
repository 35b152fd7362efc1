/*
 * Creates a uniquely named scratch directory with mkdtemp and removes it with its contents on
 * destruction. CurrentDirectory changes the working directory and restores the saved one when it
 * goes out of scope.
 */
#include "support/TempDirectory.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velor-test-XXXXXX").string();
    // mkdtemp overwrites the Xs in place, so the buffer then holds the created path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    root = pattern;
}

TempDirectory::~TempDirectory() {
    // Errors during removal are ignored so that the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void TempDirectory::write(const std::string& name, std::string_view bytes) const {
    // Binary mode writes the bytes unchanged, line breaks included.
    std::ofstream file(root + "/" + name, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

CurrentDirectory::CurrentDirectory(const std::string& path) : previous(std::filesystem::current_path().string()) {
    std::filesystem::current_path(path);
}

CurrentDirectory::~CurrentDirectory() { std::filesystem::current_path(previous); }
