#pragma once

#include <string>
#include <string_view>

/// A fresh directory under the system's temporary folder, removed with its contents.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return root; }
    /// Writes `bytes` to the file `name` in the directory.
    void write(const std::string& name, std::string_view bytes) const;

private:
    std::string root;
};

/// Makes `path` the current directory for as long as it lives.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& path);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::string previous;
};
