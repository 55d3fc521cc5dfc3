// SPDX-License-Identifier: MIT
#pragma once

#include "platform/path.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace mofu::testing {

// The logic's path of a test's std::filesystem one, and back: the same native text.
inline platform::Path path_of(std::filesystem::path const& path) { return path.native(); }
inline std::filesystem::path fs_path(platform::Path const& path) { return path.native(); }

// A fresh folder for data files, removed with the fixture. Free of any test framework,
// so the unit and the widget tests share it.
class TempFolder {
public:
    TempFolder()
    {
        // A random name, made only if new: portable where mkdtemp is not there (Windows).
        std::random_device entropy;
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            auto candidate = std::filesystem::temp_directory_path() / ("mofunews-test-" + std::to_string(entropy()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec))
                path = std::move(candidate);
        }
        if (path.empty())
            throw std::runtime_error("cannot make a temporary folder");
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    // Writes `bytes` as they stand: tests spell Shift-JIS as escaped bytes.
    void write(std::string const& name, std::string const& bytes) const
    {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }

    std::filesystem::path path;
};

// Makes `folder` the working folder for its scope and restores the one before
// however the scope ends, an early return of a failed check included.
class WorkingFolder {
public:
    explicit WorkingFolder(std::filesystem::path const& folder)
        : m_before(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(m_before, ec);
    }
    WorkingFolder(WorkingFolder const&) = delete;
    WorkingFolder& operator=(WorkingFolder const&) = delete;

private:
    std::filesystem::path m_before;
};

}
