#include "dw/shell/placement.h"

#include <cmath>

#include "dw/forms/application.h"
#include "dw/shell/errors.h"

namespace dw::shell {

int centredOffset(int outer, int inner) {
    const double offset = (static_cast<double>(outer) - static_cast<double>(inner)) / 2.0;
    return static_cast<int>(std::nearbyint(offset));
}

void Placement::Err_Bpo_CenterForm(forms::Form& form) {
    errors_.guard("Err_Bpo_CenterForm", [&] {
        form.move(centredOffset(app_.screenWidth(), form.width()),
                  centredOffset(app_.screenHeight(), form.height()), form.width(), form.height());
    });
}

void Placement::Bpo_ChildCentre(forms::Form& form) {
    errors_.guard("Bpo_ChildCentre", [&] {
        const forms::Form& main = app_.form(kMainWindowForm);
        form.move(centredOffset(main.scaleWidth(), form.width()),
                  centredOffset(main.scaleHeight(), form.height()), form.width(), form.height());
    });
}

void Placement::Bpo_StayOnTop(forms::Form& form) {
    errors_.guard("Bpo_StayOnTop", [&] { form.setTopmost(true); });
}

} // namespace dw::shell
