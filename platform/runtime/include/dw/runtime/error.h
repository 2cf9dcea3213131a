#pragma once
// Run-time errors as the wizard was designed against: a number and a description.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dw {

/// Error numbers the wizard tests for or reports.
namespace err {
inline constexpr int32_t kIllegalFunctionCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kSubscriptOutOfRange = 9;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kBadFileMode = 54;
inline constexpr int32_t kFileAlreadyOpen = 55;
inline constexpr int32_t kDeviceIoError = 57;
inline constexpr int32_t kBadRecordLength = 59;
inline constexpr int32_t kDiskFull = 61;
inline constexpr int32_t kInputPastEnd = 62;
inline constexpr int32_t kBadRecordNumber = 63;
inline constexpr int32_t kBadFileName = 64;
inline constexpr int32_t kDeviceUnavailable = 68;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kDiskNotReady = 71;
inline constexpr int32_t kPathFileAccess = 75;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kObjectRequired = 424;
inline constexpr int32_t kCantCreateObject = 429;
inline constexpr int32_t kObjectNoAutomation = 430;
inline constexpr int32_t kNoSuchMember = 438;
inline constexpr int32_t kAutomationError = 440;
// DDE failures.
inline constexpr int32_t kDdeNoResponse = 282;
inline constexpr int32_t kDdeChannelLocked = 284;
inline constexpr int32_t kDdeNoAck = 285;
inline constexpr int32_t kDdeTimeout = 286;
inline constexpr int32_t kDdeUserEscape = 287;
inline constexpr int32_t kDdeDestinationBusy = 288;
inline constexpr int32_t kDdeNotSupported = 293;
} // namespace err

/// The description the original run-time gives for a number ("Application-defined or
/// object-defined error" for numbers it does not know).
std::string errorDescription(int32_t number);

/// A run-time error. Every platform call that fails throws one.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int32_t number);
    RuntimeError(int32_t number, std::string description);

    int32_t number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }

private:
    int32_t number_;
    std::string description_;
};

/// Throws RuntimeError(number) with its standard description.
[[noreturn]] void raise(int32_t number);
[[noreturn]] void raise(int32_t number, std::string description);

} // namespace dw
