#include "dw/rtf/text_output.h"

#include "dw/database/database.h"
#include "dw/forms/application.h"
#include "dw/rtf/document.h"
#include "dw/rtf/file_name.h"
#include "dw/rtf/output_file.h"
#include "dw/rtf/save_rtf_output_page.h"
#include "dw/selection/tables.h"
#include "dw/shell/errors.h"

namespace dw::rtf {

std::string savedText(const std::string& path) {
    return "The RTF file was saved as:\r\r" + path +
           "\r\rYou may open it using most word processing packages.";
}

TextOutput::TextOutput(forms::Application& app, shell::ErrorReport& errors, const Locale& locale,
                       selection::WrittenIdTable& writtenIds, TextOutputServices& services)
    : app_(app), errors_(errors), locale_(locale), writtenIds_(writtenIds), services_(services) {}

void TextOutput::Brtf_RTFFileName(std::string& folder, std::string& fileName) {
    errors_.guard("Brtf_RTFFileName", [&] {
        fileName = rtfFileName(fileName);
        fileName_ = fileName;
        folder = rtfFolder(folder);
        folder_ = folder;
        app_.form<FrmSaveRTFOutput>().txtRTFDirectory.setText(rtfDisplayPath(folder_, fileName_));
    });
}

void TextOutput::Brtf_OutputRTFTextFile() {
    errors_.guard("Brtf_OutputRTFTextFile", [&] {
        database::Snapshot& records = services_.Bsql_SetSnapshot();
        std::string finished;
        if (records.recordCount() == 0) {
            app_.msgBox(kNoRecordsMessage, forms::vbOKOnly + forms::vbExclamation, "Dayweave 1998");
            finished = kNoFileWrittenText;
        } else {
            const std::string path = outputPath();
            OutputFile file(path);
            Document document(file);
            document.header();
            const RecordRules rules{
                [&](const database::Snapshot& row) {
                    // Both halves are always evaluated: a record ID outside the written-ID
                    // table is an error even for a record that is not valid.
                    const bool valid = services_.Bsql_ValidRecord(
                        row.field("Country").asInt16(), row.field("HighRele").asInt(),
                        row.field("LowRele").asInt(), row.field("Region").asInt());
                    const bool unwritten = writtenIds_.at(row.field("ID").asInt()) == 0;
                    return valid && unwritten;
                },
                [&](int32_t id) { writtenIds_.at(id) = -1; },
                [&](int32_t highRele, int32_t lowRele, int32_t highPar, int32_t lowPar) {
                    return services_.Bsql_GetRelevantCountries(highRele, lowRele, highPar, lowPar);
                }};
            writeEntries(records, locale_, rules, document);
            document.closing();
            file.commit();
            services_.Bsav_SaveWrittenIDs();
            finished = savedText(path);
        }
        services_.setFinishedText(finished);
    });
}

} // namespace dw::rtf
