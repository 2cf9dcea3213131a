#include "dw/psion/launcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dw/runtime/error.h"

extern char** environ;

namespace dw::psion {

SpawnStarter::~SpawnStarter() {
    reapEnded();
}

void SpawnStarter::reapEnded() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

void SpawnStarter::start(const std::vector<std::string>& argv, int windowState) {
    reapEnded();
    if (argv.empty() || ::access(argv[0].c_str(), X_OK) != 0) {
        raise(err::kFileNotFound);
    }
    std::vector<std::string> env;
    const std::string stateName = "DW_WINDOW_STATE=";
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        if (std::strncmp(*e, stateName.c_str(), stateName.size()) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back(stateName + std::to_string(windowState));
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), envp.data());
    if (rc != 0) {
        raise(rc == ENOENT || rc == EACCES || rc == ENOEXEC ? err::kFileNotFound
                                                            : err::kPathFileAccess);
    }
    children_.push_back(pid);
}

int SpawnStarter::waitAll() {
    int last = -1;
    for (pid_t pid : children_) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        last = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    children_.clear();
    return last;
}

} // namespace dw::psion
