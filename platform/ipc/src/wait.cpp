#include "dw/ipc/wait.h"

#include <algorithm>
#include <chrono>

#include "dw/forms/application.h"
#include "dw/runtime/error.h"

namespace dw::ipc {

void ApplicationPump::pumpEvents() {
    const EscapeLatch::Waiting waiting(escape_);
    app_.doEvents();
}

void waitUntil(EventPump& pump, int timeoutMs, int32_t timeoutError,
               const std::function<bool(int sliceMs)>& poll) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        int slice = kPollSliceMs;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            slice = static_cast<int>(std::clamp<int64_t>(left, 0, kPollSliceMs));
        }
        if (poll(slice)) {
            return;
        }
        pump.pumpEvents();
        if (pump.takeEscape()) {
            raise(err::kDdeUserEscape);
        }
        if (timeoutMs >= 0 && Clock::now() >= deadline) {
            raise(timeoutError);
        }
    }
}

} // namespace dw::ipc
