#pragma once
// Shared libraries bound by name at their first call, as the wizard binds its libraries.

#include <memory>
#include <string>
#include <vector>

#include "dw/runtime/error.h"

namespace dw {

namespace err {
/// The library was found but could not be loaded.
inline constexpr int32_t kDllLoadError = 48;
/// The library has no entry point of that name.
inline constexpr int32_t kDllEntryPointNotFound = 453;
} // namespace err

/// A shared library, loaded at the first symbol lookup and unloaded with the last copy of the
/// handle. A name with a '/' is a path; a bare name is looked for in the search folders in
/// order, then by the system's usual rules (LD_LIBRARY_PATH, the run path, the cache).
///
/// Failures raise run-time errors: 53 when the library cannot be found, 48 when it is found but
/// cannot be loaded, 453 when it has no such symbol.
class DynamicLibrary {
public:
    explicit DynamicLibrary(std::string name, std::vector<std::string> searchFolders = {});

    /// Loads the library now if it is not loaded yet.
    void load();
    bool loaded() const { return static_cast<bool>(handle_); }
    /// The path the library was loaded from (empty before loading; the bare name when the
    /// system's search found it).
    const std::string& loadedFrom() const { return loadedFrom_; }
    const std::string& name() const { return name_; }

    /// The address of `symbol`, loading the library first.
    void* symbol(const std::string& symbol);
    /// The address of the entry point for an ordinal, by the naming rule ordinalSymbol().
    void* ordinal(int ordinal) { return symbol(ordinalSymbol(ordinal)); }

    /// A function pointer of type F* for `symbol`.
    template <typename F> F* function(const std::string& name) {
        return reinterpret_cast<F*>(symbol(name));
    }

    /// The naming rule for libraries that stand in for ones imported by ordinal: ordinal 12 is
    /// the exported symbol "Ordinal_12".
    static std::string ordinalSymbol(int ordinal) { return "Ordinal_" + std::to_string(ordinal); }

    /// Keep the library in memory until the process ends, even after the handle goes (for
    /// providers whose objects may outlive the handle). Call before the first load.
    void keepLoaded() { keep_ = true; }

private:
    struct Closer {
        void operator()(void* handle) const;
    };
    std::string name_;
    std::vector<std::string> searchFolders_;
    std::string loadedFrom_;
    std::unique_ptr<void, Closer> handle_;
    bool keep_ = false;
};

/// A function of a shared library bound at its first call, like a declared library routine:
/// neither the library nor the symbol is looked up before the call, and a failure to find
/// either raises at the call (53, 48, 453) and is tried again at the next.
template <typename Signature> class LibraryFunction;

template <typename R, typename... Args> class LibraryFunction<R(Args...)> {
public:
    LibraryFunction(std::shared_ptr<DynamicLibrary> library, std::string name)
        : library_(std::move(library)), name_(std::move(name)) {}

    R operator()(Args... args) {
        if (function_ == nullptr) {
            function_ = library_->function<R(Args...)>(name_);
        }
        return function_(args...);
    }
    bool bound() const { return function_ != nullptr; }

private:
    std::shared_ptr<DynamicLibrary> library_;
    std::string name_;
    R (*function_)(Args...) = nullptr;
};

} // namespace dw
