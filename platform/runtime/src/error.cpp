#include "dw/runtime/error.h"

#include <utility>

namespace dw {

std::string errorDescription(int32_t number) {
    switch (number) {
    case err::kIllegalFunctionCall:
        return "Invalid procedure call or argument";
    case err::kOverflow:
        return "Overflow";
    case err::kSubscriptOutOfRange:
        return "Subscript out of range";
    case err::kTypeMismatch:
        return "Type mismatch";
    case err::kFileNotFound:
        return "File not found";
    case err::kBadFileMode:
        return "Bad file mode";
    case err::kFileAlreadyOpen:
        return "File already open";
    case err::kDeviceIoError:
        return "Device I/O error";
    case err::kBadRecordLength:
        return "Bad record length";
    case err::kDiskFull:
        return "Disk full";
    case err::kInputPastEnd:
        return "Input past end of file";
    case err::kBadRecordNumber:
        return "Bad record number";
    case err::kBadFileName:
        return "Bad file name";
    case err::kDeviceUnavailable:
        return "Device unavailable";
    case err::kPermissionDenied:
        return "Permission denied";
    case err::kDiskNotReady:
        return "Disk not ready";
    case err::kPathFileAccess:
        return "Path/File access error";
    case err::kPathNotFound:
        return "Path not found";
    case err::kObjectRequired:
        return "Object required";
    case err::kCantCreateObject:
        return "ActiveX component can't create object";
    case err::kObjectNoAutomation:
        return "Class does not support Automation or does not support expected interface";
    case err::kNoSuchMember:
        return "Object doesn't support this property or method";
    case err::kAutomationError:
        return "Automation error";
    case err::kDdeNoResponse:
        return "No foreign application responded to a DDE initiate";
    case err::kDdeChannelLocked:
        return "Can't open DDE channel";
    case err::kDdeNoAck:
        return "Foreign application won't perform DDE method or operation";
    case err::kDdeTimeout:
        return "Timeout while waiting for DDE response";
    case err::kDdeUserEscape:
        return "User pressed Escape key during DDE operation";
    case err::kDdeDestinationBusy:
        return "Destination is busy";
    case err::kDdeNotSupported:
        return "DDE method invoked with no channel open";
    default:
        return "Application-defined or object-defined error";
    }
}

RuntimeError::RuntimeError(int32_t number) : RuntimeError(number, errorDescription(number)) {}

RuntimeError::RuntimeError(int32_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

void raise(int32_t number) {
    throw RuntimeError(number);
}
void raise(int32_t number, std::string description) {
    throw RuntimeError(number, std::move(description));
}

} // namespace dw
