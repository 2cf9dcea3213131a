#include "dw/maximizer/program_starter.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dw/runtime/error.h"

extern char** environ;

namespace dw::maximizer {

namespace {
constexpr const char* kWindowStyleVariable = "DW_WINDOW_STYLE";

// The caller's environment with the window style in place of any earlier one.
std::vector<std::string> childEnvironment(int windowStyle) {
    std::vector<std::string> env;
    const std::string prefix = std::string(kWindowStyleVariable) + "=";
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back(prefix + std::to_string(windowStyle));
    return env;
}
} // namespace

SpawnStarter::~SpawnStarter() {
    reap();
}

void SpawnStarter::reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

void SpawnStarter::startProgram(const std::string& program, int windowStyle) {
    reap();
    if (program.empty()) {
        raise(err::kFileNotFound);
    }
    std::string path = program;
    std::vector<std::string> env = childEnvironment(windowStyle);
    std::vector<char*> argv{path.data(), nullptr};
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data());
    switch (rc) {
    case 0:
        children_.push_back(pid);
        return;
    case ENOENT:
    case ENOTDIR:
        raise(err::kFileNotFound);
    case EACCES:
    case EPERM:
        raise(err::kPermissionDenied);
    default:
        raise(err::kIllegalFunctionCall);
    }
}

} // namespace dw::maximizer
