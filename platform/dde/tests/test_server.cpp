// A DDE server for the tests across processes: dde_test_server <service>.
// Requests "echo:<x>" answer x, "get:<item>" the last poked value; executes are logged and
// answered, except "fail" (refused) and "Quit" (answered, then the server ends).
#include <map>
#include <string>

#include "dw/dde/server.h"

namespace {

class TestService final : public dw::dde::Service {
public:
    bool quit = false;
    bool acceptTopic(const std::string& topic) override { return topic != "Refused"; }
    dw::dde::Reply request(const dw::dde::Conversation&, const std::string& item) override {
        if (item.rfind("echo:", 0) == 0) {
            return dw::dde::Reply::ack(item.substr(5));
        }
        if (item.rfind("get:", 0) == 0) {
            return dw::dde::Reply::ack(values_[item.substr(4)]);
        }
        if (item == "log") {
            return dw::dde::Reply::ack(log_);
        }
        return dw::dde::Reply::refuse();
    }
    dw::dde::Reply poke(const dw::dde::Conversation&, const std::string& item,
                        const std::string& value) override {
        values_[item] = value;
        return dw::dde::Reply::ack();
    }
    dw::dde::Reply execute(const dw::dde::Conversation&, const std::string& command) override {
        if (command == "fail") {
            return dw::dde::Reply::refuse();
        }
        quit = quit || command == "Quit";
        log_ += "[" + command + "]";
        return dw::dde::Reply::ack();
    }

private:
    std::map<std::string, std::string> values_;
    std::string log_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    TestService service;
    dw::dde::Server server(argv[1], service);
    while (!service.quit) {
        server.poll(100);
    }
    server.poll(0); // let the answer to Quit go out
    return 0;
}
