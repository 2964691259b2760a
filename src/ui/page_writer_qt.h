// The print preview of the recorded documents (output/page_writer.h): the
// program's page writer shows its document there at the end, and the user
// prints it or saves a PDF. Needs the widgets.
#pragma once

#include "output/page_writer.h"

#include <QString>
#include <functional>

namespace qv {

// The text shown when the user asks to print and there is no printer.
QString noPrinterText();

// What the user did with a document in the print preview.
enum class PreviewOutcome {
    Closed,    // closed it without printing or saving (also: printing refused, no printer)
    Printed,   // printed it
    SavedPdf,  // saved it as a PDF file
};

// Shows a finished document in the print preview, whose window carries
// `caption`; the user prints from there or saves a PDF. Returns when the
// preview is closed, with what the user did.
PreviewOutcome showPreview(const RecordingPageWriter &doc, const QString &caption);
// Tests replace the preview window: the hook gets the document instead and
// says what the user did.
using PreviewHook = std::function<PreviewOutcome(const RecordingPageWriter &doc, const QString &caption)>;
void setPreviewHook(PreviewHook hook);

// The program's writer: at endDoc() the document is shown in the preview.
class QtPageWriter : public RecordingPageWriter {
public:
    explicit QtPageWriter(const QString &caption = {}) : caption_(caption) {}
    void endDoc() override;
    // What the user did in the preview shown at endDoc().
    PreviewOutcome outcome() const { return outcome_; }

private:
    QString caption_;
    PreviewOutcome outcome_ = PreviewOutcome::Closed;
};

}  // namespace qv
