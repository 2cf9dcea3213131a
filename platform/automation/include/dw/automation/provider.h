#pragma once
// The entry point of an automation provider: a shared library that serves one or more
// program ids. The class registry loads it with dlopen (the path comes from the resolver,
// HKEY_CLASSES_ROOT\<ProgID>\InprocServer32) and calls
//
//     extern "C" int dwAutomationCreateObject(int abiVersion, const char* progId,
//                                             dw::automation::DispatchPtr* out);
//
// abiVersion is kProviderAbiVersion of the caller; a provider built for another version
// answers 429. progId is the program id as the caller spelled it (compare without case).
// On success the provider stores a new object in *out and returns 0; otherwise it returns a
// run-time error number (429 for a class it does not serve) and leaves *out alone. It must not
// let an exception escape. Provider and caller are built from this tree with the same compiler,
// so the C++ object crosses the boundary safely; the provider stays loaded for the process.
//
// A provider writes its entry point with DW_AUTOMATION_PROVIDER:
//
//     DW_AUTOMATION_PROVIDER(abi, progId, out) {
//         return dw::automation::provide(abi, progId, out, "AGNSYNC.OBJAGENDA",
//                                        [] { return std::make_shared<AgendaApp>(); });
//     }

#include <exception>
#include <string_view>

#include "dw/automation/registry.h"
#include "dw/runtime/error.h"
#include "dw/runtime/text.h"

namespace dw::automation {

inline constexpr int kProviderAbiVersion = 1;
inline constexpr const char* kProviderEntryPoint = "dwAutomationCreateObject";

using ProviderEntryPoint = int(int abiVersion, const char* progId, DispatchPtr* out);

/// The body of a provider's entry point that serves one program id.
inline int provide(int abiVersion, const char* progId, DispatchPtr* out, std::string_view served,
                   const ObjectFactory& factory) noexcept {
    if (abiVersion != kProviderAbiVersion || progId == nullptr || out == nullptr ||
        !equalsNoCase(progId, served)) {
        return err::kCantCreateObject;
    }
    try {
        DispatchPtr object = factory();
        if (!object) {
            return err::kCantCreateObject;
        }
        *out = std::move(object);
        return 0;
    } catch (const RuntimeError& e) {
        return e.number();
    } catch (...) {
        return err::kCantCreateObject;
    }
}

} // namespace dw::automation

#define DW_AUTOMATION_PROVIDER(abi, progId, out)                                                   \
    extern "C" __attribute__((visibility("default"))) int dwAutomationCreateObject(                \
        int abi, const char* progId, dw::automation::DispatchPtr* out)
