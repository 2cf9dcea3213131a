#include "dw/shell/errors.h"

#include <fstream>

#include "dw/forms/application.h"
#include "dw/runtime/clock.h"
#include "dw/runtime/locale.h"
#include "dw/runtime/text.h"
#include "dw/shell/paths.h"

namespace dw::shell {

namespace {
constexpr int kHelpContextErrorReport = 58;
constexpr size_t kPrintZone = 14;

// Appends an item at the start of the next print zone.
void printItem(std::string& line, const std::string& item, bool first) {
    if (!first) {
        const size_t next = (line.size() / kPrintZone + 1) * kPrintZone;
        line.append(next - line.size(), ' ');
    }
    line += item;
}
} // namespace

ErrorReport::ErrorReport(forms::Application& app, const Clock& clock, const Locale& locale,
                         const Paths& paths)
    : app_(app), clock_(clock), locale_(locale), paths_(paths) {}

std::string ErrorReport::message(int32_t number, std::string_view reportName) {
    std::string m;
    m += "An error has occurred in the application.\r";
    m += "\r";
    m += "Please press F1 for possible solutions to the problem before clicking on "
         "OK which will shut down the application.\r";
    m += "\r";
    m += "If this problem persists, note the details below and contact Velmora.\r";
    m += "\r";
    m += "Details:\t";
    m += reportName;
    m += "\t" + std::to_string(number);
    return m;
}

std::string ErrorReport::logLine(int32_t number, std::string_view reportName) const {
    std::string line;
    printItem(line, locale_.formatShortDate(clock_.today()), true);
    printItem(line, locale_.formatLongTime(clock_.secondsOfDay()), false);
    printItem(line, std::string(reportName), false);
    printItem(line, (number >= 0 ? " " : "") + std::to_string(number), false);
    return line;
}

void ErrorReport::Bmm_ReportError(int32_t number, std::string_view reportName) {
    try {
        app_.msgBox(message(number, reportName), forms::vbOKOnly + forms::vbCritical,
                    "Dayweave 1998", paths_.helpFile().string(), kHelpContextErrorReport);
        std::ofstream log(paths_.errorLog(), std::ios::app | std::ios::binary);
        if (log) {
            log << toAnsi(logLine(number, reportName)) << "\r\n";
        }
    } catch (const forms::ProgramEnd&) {
        // The program is already ending; end it all the same.
    } catch (...) {
        // A failure that cannot be reported or logged still ends the program.
    }
    Bmm_EndProgram();
}

void ErrorReport::Bmm_EndProgram() {
    for (auto& step : closing_) {
        try {
            step();
        } catch (...) {
            // Every step runs whatever the one before did.
        }
    }
    app_.end();
}

} // namespace dw::shell
