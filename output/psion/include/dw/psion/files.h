#pragma once
// Small file helpers of the Psion writers: whole files read and replaced through a temporary
// file beside them, errno turned into the run-time error numbers.

#include <filesystem>
#include <string>
#include <string_view>

namespace dw::psion {

/// The run-time error number for a failed file call's errno.
int32_t fileErrorNumber(int error);
/// The whole file; raises 53 when it does not exist, else the errno's number.
std::string readWholeFile(const std::filesystem::path& path);
/// Replaces the file by `bytes`: a temporary file beside it, flushed, then renamed over it.
void replaceFile(const std::filesystem::path& path, std::string_view bytes);
/// Appends bytes to the file, creating it when missing.
void appendToFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace dw::psion
