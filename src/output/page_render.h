// Painting recorded documents: on a printer (the preview prints through it)
// or as a PDF file. Needs QtGui only (library qv_render), so the command-line
// program writes PDFs without the widgets; it needs a QGuiApplication for
// the fonts.
#pragma once

#include <QString>

class QImage;
class QPagedPaintDevice;

namespace qv {

class RecordingPageWriter;

// Paints the recorded document on a printer or PDF writer set up with
// setupA4(), page by page, placed in millimetres whatever the device's
// resolution. False when the device could not be painted on.
bool renderDocument(const RecordingPageWriter &doc, QPagedPaintDevice &device);
// Writes the document as a PDF file whose copied-out text reads as the
// characters printed. A file that was there stays whole when the writing
// fails. False when it could not be written.
bool renderToPdf(const RecordingPageWriter &doc, const QString &path);
// One page (1-based) of the document as a picture of the whole A4 sheet,
// white, at `dotsPerMm` pixels per millimetre: the preview draws only the
// page shown, so a document of thousands of pages opens at once.
QImage renderPage(const RecordingPageWriter &doc, int page, double dotsPerMm);
// Sets a printer or PDF writer to the pages the documents are laid out on:
// A4 portrait with 5 mm margins, painted from the top left corner of the
// printable area.
void setupA4(QPagedPaintDevice &device);

}  // namespace qv
