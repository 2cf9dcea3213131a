#pragma once
// A DDE server on a thread of its own, as the program a writer talks to would run it.

#include <atomic>
#include <string>
#include <thread>

#include "dw/dde/server.h"

namespace dw::output::testing {

/// Serves `service` under `name`, polling until it is destroyed. Make it the last member of
/// the fake it serves, so the thread stops before the fake's state goes.
class ServerThread {
public:
    ServerThread(const std::string& name, dde::Service& service)
        : server_(name, service), thread_([this] {
              while (!stop_) {
                  server_.poll(5);
              }
          }) {}
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;
    ~ServerThread() {
        stop_ = true;
        thread_.join();
    }

private:
    dde::Server server_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

} // namespace dw::output::testing
