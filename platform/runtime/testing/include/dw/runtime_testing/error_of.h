#pragma once
// The run-time error a call raises, for tests that check error numbers.

#include <cstdint>
#include <utility>

#include "dw/runtime/error.h"

namespace dw::runtime_testing {

/// The number of the RuntimeError that calling f raises; 0 when it raises none.
template <typename F> int32_t errorOf(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace dw::runtime_testing
