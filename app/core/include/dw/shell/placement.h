#pragma once
// Window placement: centred on the screen, centred in the main window, always on top.
// Positions are whole twips; a half twip rounds to the even neighbour, as the original
// run-time's conversions do.

namespace dw::forms {
class Application;
class Form;
} // namespace dw::forms

namespace dw::shell {

class ErrorReport;

/// The form name of the main window.
inline constexpr const char* kMainWindowForm = "frmMDIMain";

class Placement {
public:
    Placement(forms::Application& app, ErrorReport& errors) : app_(app), errors_(errors) {}

    /// Centres the window on the screen.
    void Err_Bpo_CenterForm(forms::Form& form);
    /// Centres a page or dialog in the main window's client area (loading the main window
    /// when it is not yet loaded). A window larger than the client area gets a negative
    /// left or top.
    void Bpo_ChildCentre(forms::Form& form);
    /// Makes the window topmost without moving or resizing it.
    void Bpo_StayOnTop(forms::Form& form);

private:
    forms::Application& app_;
    ErrorReport& errors_;
};

/// Half of the difference of two sizes, rounded to a whole twip (half to even).
int centredOffset(int outer, int inner);

} // namespace dw::shell
