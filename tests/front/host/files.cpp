/*
 * Gives a test its own folder under the temp path for as long as the object lives, and today's
 * local date as text.
 */
#include "front/host/files.h"

#include <ctime>
#include <fstream>
#include <windows.h>

namespace test {
namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    const std::string prefix = "korvel" + std::to_string(GetCurrentProcessId()) + '-';
    // False means the name is taken, so the next number is tried; other errors throw.
    for (int number = 0; !fs::create_directory(m_path = fs::temp_directory_path() / (prefix + std::to_string(number)));)
        ++number;
}

TempFolder::~TempFolder()
{
    // Without the error code, a failed removal would throw out of the destructor and end the
    // program.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string TempFolder::Read(const fs::path& name) const
{
    // A file that can't be opened reads as empty.
    std::ifstream file(m_path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void TempFolder::Write(const fs::path& name, std::string_view content) const
{
    std::ofstream(m_path / name, std::ios::binary) << content;
}

std::map<std::string, std::string> TempFolder::Files() const
{
    std::map<std::string, std::string> files;
    // Entry paths are absolute, so Read's join with m_path leaves them unchanged.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_path))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = Read(entry.path());
    return files;
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    // Ten characters and the terminating null: 11.
    char text[sizeof "2024-03-07"];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
    return text;
}

} // namespace test
