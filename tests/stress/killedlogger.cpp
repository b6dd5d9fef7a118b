// A host that is killed while it logs loses no line whose call had returned.
//
//     killedlogger LINES        starts a logging host, kills it once it has logged that many lines, and checks
//     killedlogger host FOLDER  logs from four threads, and reports each line on standard output once its call returned
#include <atomic>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "front/host/files.h"
#include "front/host/library.h"

namespace {

constexpr int kThreads = 4;

int Host(const std::string& folder)
{
    const test::Library korvel;
    // Two modules share one file, and a third rolls by date, so that each kind of file is written when the kill comes.
    korvel.SetPrintOptions("A", (folder + "\\app").c_str(), -1);
    korvel.SetPrintOptions("B", (folder + "\\app").c_str(), -1);
    korvel.SetPrintOptions("D", (folder + "\\daily").c_str(), 4194304);
    korvel.SetLogLevel(nullptr, KORVEL_LEVEL_DEBUG);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&, thread] {
            const char* module = thread == 3 ? "D" : thread % 2 ? "B" : "A";
            for (int line = 0;; ++line) {
                if (test::Log(korvel.LogInfo, module, "line %d.%d of %s\n", thread, line,
                              std::string(line % 200, '-').c_str()) != KORVEL_OK)
                    return;
                const std::string returned = std::to_string(thread) + '.' + std::to_string(line) + '\n';
                DWORD written = 0;
                WriteFile(out, returned.data(), static_cast<DWORD>(returned.size()), &written, nullptr);
            }
        });
    return EXIT_SUCCESS;
}

// Reads the host's reports until it has logged `lines`, kills it, and gives every report it made.
std::vector<std::string> RunAndKill(const std::filesystem::path& folder, int lines)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16))
        return {};
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(program) + L"\" host \"" + folder.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const bool started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    std::vector<std::string> reported;
    if (!started)
        return reported;
    std::string pending;
    char buffer[4096];
    DWORD read = 0;
    bool killed = false;
    while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        pending.append(buffer, read);
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            reported.push_back(pending.substr(0, end));
        if (!killed && static_cast<int>(reported.size()) >= lines) {
            TerminateProcess(process.hProcess, 9);
            killed = true;
        }
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);
    return reported;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "host")
        return Host(argv[2]);
    if (argc != 2)
        return std::puts("usage: killedlogger LINES"), EXIT_FAILURE;
    const test::TempFolder folder;
    const std::vector<std::string> reported = RunAndKill((folder / "").parent_path(), std::atoi(argv[1]));

    std::set<std::string> logged;
    for (const auto& [name, content] : folder.Files()) {
        std::istringstream lines(content);
        for (std::string line; std::getline(lines, line);)
            if (const size_t at = line.find("line "); at != std::string::npos)
                logged.insert(line.substr(at + 5, line.find(' ', at + 5) - at - 5));
    }
    for (const auto& [name, content] : folder.Files())
        std::printf("%s: %zu bytes\n", name.c_str(), content.size());
    int missing = 0;
    for (const std::string& line : reported)
        if (!logged.contains(line) && ++missing <= 10)
            std::printf("line %s had returned but is in no file\n", line.c_str());
    std::printf("killed after %zu lines had returned, %zu in the files, %d missing: %s\n", reported.size(),
                logged.size(), missing, missing == 0 && !reported.empty() ? "passed" : "FAILED");
    return missing == 0 && !reported.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
}
