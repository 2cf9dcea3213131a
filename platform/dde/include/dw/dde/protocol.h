#pragma once
// The DDE conversation protocol over ipc frames. A server listens on
// <runtime folder>/dde-<service>.sock; one connection carries one conversation.
//
//   client -> server             fields               answer
//   kInitiate                    topic                kAck, or kRefuse (topic not served)
//   kRequest                     item                 kAck (value), kRefuse, kBusy
//   kPoke                        item, value          kAck, kRefuse, kBusy
//   kExecute                     command              kAck, kRefuse, kBusy
//   kTerminate                   -                    none; the connection closes
//
// An answer carries the sequence number of its question; a client drops answers to questions
// it has given up on. Texts travel in Windows-1252.

#include <cstdint>
#include <filesystem>
#include <string>

namespace dw::dde {

enum Kind : uint8_t {
    kInitiate = 1,
    kRequest = 2,
    kPoke = 3,
    kExecute = 4,
    kTerminate = 5,
    kAck = 10,
    kRefuse = 11,
    kBusy = 12,
};

/// Where the server of a service listens (service names are case-insensitive).
std::filesystem::path servicePath(const std::string& service);

} // namespace dw::dde
