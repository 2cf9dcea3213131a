#include "dw/desktop/system_desktop.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>

#include "dw/runtime/error.h"

extern char** environ;

namespace dw::desktop {
namespace {

enum Kind : uint8_t { kList = 20, kActivate = 21, kKeys = 22, kAck = 10, kRefuse = 11 };

constexpr std::string_view kPrefix = "win-";

std::filesystem::path hostPath(pid_t pid) {
    return ipc::runtimeDirectory() / (std::string(kPrefix) + std::to_string(pid) + ".sock");
}

// Desktop waits let window messages run; Escape pressed meanwhile is dropped, as it would go
// to the window that takes the keys.
class NoEscapePump final : public ipc::EventPump {
public:
    explicit NoEscapePump(ipc::EventPump& inner) : inner_(inner) {}
    void pumpEvents() override { inner_.pumpEvents(); }
    bool takeEscape() override {
        (void)inner_.takeEscape();
        return false;
    }

private:
    ipc::EventPump& inner_;
};

// One question to a window's program; nothing when it is gone or does not answer in time.
std::optional<ipc::Message> ask(ipc::EventPump& pump, const std::filesystem::path& path,
                                ipc::Message question, int timeoutMs) {
    auto conn = ipc::Connection::connect(path);
    if (!conn || !conn->send(question)) {
        return std::nullopt;
    }
    NoEscapePump quiet(pump);
    std::optional<ipc::Message> answer;
    try {
        ipc::waitUntil(quiet, timeoutMs, err::kDdeTimeout, [&](int slice) {
            conn->flush();
            conn->waitReady(slice);
            std::vector<ipc::Message> got;
            const bool open = conn->receive(got);
            for (auto& m : got) {
                if (m.seq == question.seq) {
                    answer = std::move(m);
                }
            }
            return answer.has_value() || !open;
        });
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
    return answer;
}

} // namespace

// SystemDesktop ---------------------------------------------------------------------------

int64_t SystemDesktop::shell(const std::vector<std::string>& argv, WindowStyle style) {
    if (argv.empty() || argv[0].empty()) {
        raise(err::kIllegalFunctionCall);
    }
    struct stat st {};
    if (::stat(argv[0].c_str(), &st) != 0) {
        raise(err::kFileNotFound);
    }
    if (!S_ISREG(st.st_mode) || ::access(argv[0].c_str(), X_OK) != 0) {
        raise(err::kPermissionDenied);
    }
    std::vector<std::string> env;
    const std::string stateVar = std::string(kWindowStateVariable) + "=";
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, stateVar.c_str(), stateVar.size()) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back(stateVar + std::to_string(static_cast<int>(style)));
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argp.data(), envp.data());
    if (rc != 0) {
        raise(rc == ENOENT ? err::kFileNotFound : err::kPermissionDenied);
    }
    started_.push_back(pid);
    return pid;
}

void SystemDesktop::reapEnded() {
    std::erase_if(started_, [](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

std::vector<WindowInfo> SystemDesktop::windows() {
    reapEnded();
    std::vector<WindowInfo> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ipc::runtimeDirectory(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kPrefix) || !name.ends_with(".sock")) {
            continue;
        }
        int64_t pid = 0;
        const char* first = name.data() + kPrefix.size();
        const char* last = name.data() + name.size() - 5;
        if (std::from_chars(first, last, pid).ptr != last) {
            continue;
        }
        const auto answer = ask(pump_, entry.path(), {kList, 1, {}}, answerTimeoutMs_);
        if (!answer || answer->kind != kAck) {
            continue;
        }
        for (size_t i = 0; i + 1 < answer->fields.size(); i += 2) {
            int id = 0;
            const auto& f = answer->fields[i];
            std::from_chars(f.data(), f.data() + f.size(), id);
            out.push_back({pid, id, answer->fields[i + 1]});
        }
    }
    std::sort(out.begin(), out.end(), [](const WindowInfo& a, const WindowInfo& b) {
        return a.taskId != b.taskId ? a.taskId < b.taskId : a.windowId < b.windowId;
    });
    return out;
}

void SystemDesktop::activate(const WindowInfo& w) {
    const auto answer = ask(pump_, hostPath(static_cast<pid_t>(w.taskId)),
                            {kActivate, 1, {std::to_string(w.windowId)}}, answerTimeoutMs_);
    if (!answer || answer->kind != kAck) {
        raise(err::kIllegalFunctionCall);
    }
    front_ = w;
}

void SystemDesktop::appActivate(const std::string& title) {
    const auto w = findWindow(windows(), title);
    if (!w) {
        raise(err::kIllegalFunctionCall);
    }
    activate(*w);
}

void SystemDesktop::appActivate(int64_t taskId) {
    for (const auto& w : windows()) {
        if (w.taskId == taskId) {
            activate(w);
            return;
        }
    }
    raise(err::kIllegalFunctionCall);
}

void SystemDesktop::sendKeys(const std::string& keys, bool wait) {
    (void)parseKeys(keys);
    if (!front_) {
        return;
    }
    const ipc::Message m{kKeys, 1, {std::to_string(front_->windowId), keys}};
    const auto path = hostPath(static_cast<pid_t>(front_->taskId));
    if (wait) {
        (void)ask(pump_, path, m, -1);
    } else if (auto conn = ipc::Connection::connect(path)) {
        conn->send(m);
    }
}

// WindowHost ------------------------------------------------------------------------------

struct WindowHost::Impl {
    ipc::Listener listener{hostPath(::getpid())};
    std::vector<ipc::Connection> peers;
    std::map<int, std::string> windows;
    int nextId = 1;
};

WindowHost::WindowHost() : impl_(std::make_unique<Impl>()) {}
WindowHost::~WindowHost() = default;

int WindowHost::addWindow(std::string title) {
    const int id = impl_->nextId++;
    impl_->windows[id] = std::move(title);
    return id;
}

void WindowHost::setTitle(int id, std::string title) {
    if (impl_->windows.contains(id)) {
        impl_->windows[id] = std::move(title);
    }
}

void WindowHost::removeWindow(int id) {
    impl_->windows.erase(id);
}

std::vector<int> WindowHost::fds() const {
    std::vector<int> out{impl_->listener.fd()};
    for (const auto& p : impl_->peers) {
        out.push_back(p.fd());
    }
    return out;
}

void WindowHost::poll(int timeoutMs) {
    ipc::waitReadable(fds(), timeoutMs);
    while (auto c = impl_->listener.accept()) {
        impl_->peers.push_back(std::move(*c));
    }
    for (auto& p : impl_->peers) {
        std::vector<ipc::Message> got;
        p.receive(got);
        for (const auto& m : got) {
            int id = 0;
            const auto& f = m.field(0);
            std::from_chars(f.data(), f.data() + f.size(), id);
            const bool known = impl_->windows.contains(id);
            if (m.kind == kList) {
                ipc::Message answer{kAck, m.seq, {}};
                for (const auto& [wid, title] : impl_->windows) {
                    answer.fields.push_back(std::to_string(wid));
                    answer.fields.push_back(title);
                }
                p.send(answer);
            } else if (m.kind == kActivate && known) {
                if (onActivate) {
                    onActivate(id);
                }
                p.send({kAck, m.seq, {}});
            } else if (m.kind == kKeys && known) {
                std::vector<KeyStroke> keys;
                try {
                    keys = parseKeys(m.field(1));
                } catch (const RuntimeError&) {
                    p.send({kRefuse, m.seq, {}});
                    continue;
                }
                if (onKeys) {
                    onKeys(id, keys);
                }
                p.send({kAck, m.seq, {}});
            } else {
                p.send({kRefuse, m.seq, {}});
            }
        }
        p.flush();
    }
    std::erase_if(impl_->peers, [](const ipc::Connection& c) { return !c.isOpen(); });
}

WindowStyle WindowHost::requestedStyle() {
    const char* v = std::getenv(kWindowStateVariable);
    if (v == nullptr) {
        return WindowStyle::NormalFocus;
    }
    switch (std::atoi(v)) {
    case 0:
        return WindowStyle::Hide;
    case 2:
        return WindowStyle::MinimizedFocus;
    case 3:
        return WindowStyle::MaximizedFocus;
    case 4:
        return WindowStyle::NormalNoFocus;
    case 6:
        return WindowStyle::MinimizedNoFocus;
    default:
        return WindowStyle::NormalFocus;
    }
}

} // namespace dw::desktop
