// Files on disk, as a user would find them.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace test {

// A new, empty folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

    // Empty for a file that does not exist.
    std::string Read(const std::filesystem::path& name) const;
    void Write(const std::filesystem::path& name, std::string_view content) const;
    // The content of each file in the folder, by name.
    std::map<std::string, std::string> Files() const;

private:
    std::filesystem::path m_path;
};

// The local date, as "2024-03-07".
std::string Today();

} // namespace test
