#pragma once
// The page table's indexes and the navigation that pages and writers call. The navigation
// itself (the page sequences) lives with the main window; modules below it see only this.

namespace dw::shell {

/// Indexes of the page table.
namespace page {
inline constexpr int kWelcome = 0;
inline constexpr int kNewOrOpen = 1;
inline constexpr int kRegions = 2;
inline constexpr int kPlatform = 3;
inline constexpr int kPublicHoliday = 4;
inline constexpr int kSelection = 5;
inline constexpr int kSaveSelection = 6;
inline constexpr int kSaveRTFOutput = 7;
inline constexpr int kPsion = 8;
inline constexpr int kFinished = 9;
inline constexpr int kOutlook = 10;
inline constexpr int kSchedulePlus = 11;
inline constexpr int kPsion5 = 12;
inline constexpr int kWinCEPlatform = 13;
inline constexpr int kOrganiser = 14;
inline constexpr int kActInfo = 15;
inline constexpr int kAct2Status = 16;
inline constexpr int kMaximizer = 17;
inline constexpr int kDayTimersSelect = 18;
inline constexpr int kDayTimersStatus = 19;
inline constexpr int kPageCount = 20;
} // namespace page

class Navigation {
public:
    virtual ~Navigation() = default;
    /// Moves forward from the current page.
    virtual void Bmm_FormAdvance() = 0;
    /// Moves back from the current page.
    virtual void Bmm_FormReverse() = 0;
    /// Shows page target in place of the current page.
    virtual void Bmm_ChangeForms(int target) = 0;
    /// Asks whether to quit, and quits on Yes.
    virtual void Bmm_CancelProgram() = 0;
    /// Shows the Finished page with the failure text.
    virtual void Bmm_FailedInstallation() = 0;
    virtual int currentPage() const = 0;
};

} // namespace dw::shell
