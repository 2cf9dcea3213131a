#include "dw/app/platform_choice.h"

#include <string>

#include "dw/forms/application.h"
#include "dw/runtime/error.h"
#include "dw/shell/pages.h"
#include "dw/shell/state.h"

namespace dw::app {

namespace {
void checkSlot(int slot) {
    if (slot < 0 || slot >= shell::kPlatformSlots) {
        raise(err::kSubscriptOutOfRange);
    }
}
} // namespace

int ShellPlatformChoice::shownPlatformCount() const {
    return state_.shownPlatformCount;
}

int ShellPlatformChoice::platformInSlot(int slot) const {
    checkSlot(slot);
    return state_.platformSlots[static_cast<size_t>(slot)];
}

int ShellPlatformChoice::chosenPlatformId() const {
    return state_.chosenPlatformId;
}

void ShellPlatformChoice::selectPlatformOption(int slot) {
    checkSlot(slot);
    auto* page = dynamic_cast<shell::FrmPlatform*>(&app_.form(shell::FrmPlatform::kName));
    if (page == nullptr) {
        raise(err::kTypeMismatch);
    }
    page->optPlatformSelection[static_cast<size_t>(slot)]->setValue(true);
}

} // namespace dw::app
