// The print preview window: shows a recorded document, prints it or saves
// it as a PDF (the painting itself is in output/page_render.cpp).
#include "output/page_render.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"

#include "ui/prompter.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {
// A function-local static that is created on first use; when it is set, showPreview calls it
// instead of opening the dialog.
PreviewHook &hook()
{
    static PreviewHook h;
    return h;
}

// A modal preview that draws only the page on view, at the current zoom, from the recorded
// document.
class PreviewDialog : public QDialog {
public:
    // pages_ is at least 1, so page clamping works even for a document with no pages. doc_ is only
    // a reference, so the document must outlive the dialog; showPreview runs the dialog modally
    // while the document exists.
    PreviewDialog(const RecordingPageWriter &doc, const QString &caption, QWidget *parent)
        : QDialog(parent), doc_(doc), pages_(std::max(1, doc.pageCount()))
    {
        setObjectName(QStringLiteral("PrintPreview"));
        setWindowTitle(caption.isEmpty() ? QStringLiteral("打印预览") : caption);
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
        // Only the page on view is drawn: the first page of a document of
        // thousands of pages shows at once, and turning a page draws one.
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName(QStringLiteral("pageScroll"));
        scroll_->setAlignment(Qt::AlignCenter);
        scroll_->setBackgroundRole(QPalette::Dark);
        page_ = new QLabel(scroll_);
        page_->setObjectName(QStringLiteral("pageView"));
        scroll_->setWidget(page_);

        auto *bar = new QToolBar(this);
        QAction *print = bar->addAction(QStringLiteral("打印"));
        print->setObjectName(QStringLiteral("printAction"));
        QAction *pdf = bar->addAction(QStringLiteral("保存为PDF文件"));
        pdf->setObjectName(QStringLiteral("pdfAction"));
        bar->addSeparator();
        QAction *first = bar->addAction(QStringLiteral("首页"));
        QAction *prev = bar->addAction(QStringLiteral("上一页"));
        prev->setObjectName(QStringLiteral("prevAction"));
        QAction *next = bar->addAction(QStringLiteral("下一页"));
        next->setObjectName(QStringLiteral("nextAction"));
        QAction *last = bar->addAction(QStringLiteral("末页"));
        pageLabel_ = new QLabel(this);
        pageLabel_->setObjectName(QStringLiteral("pageLabel"));
        bar->addWidget(pageLabel_);
        bar->addSeparator();
        QAction *zoomIn = bar->addAction(QStringLiteral("放大"));
        QAction *zoomOut = bar->addAction(QStringLiteral("缩小"));
        QAction *fitWidth = bar->addAction(QStringLiteral("适合宽度"));
        QAction *wholePage = bar->addAction(QStringLiteral("整页"));
        bar->addSeparator();
        QAction *close = bar->addAction(QStringLiteral("关闭"));

        connect(print, &QAction::triggered, this, &PreviewDialog::print);
        connect(pdf, &QAction::triggered, this, &PreviewDialog::savePdf);
        connect(first, &QAction::triggered, this, [this] { showPage(1); });
        // Previous and next rely on the clamp in showPage, so at either end they redraw the same
        // page.
        connect(prev, &QAction::triggered, this, [this] { showPage(current_ - 1); });
        connect(next, &QAction::triggered, this, [this] { showPage(current_ + 1); });
        connect(last, &QAction::triggered, this, [this] { showPage(pages_); });
        // Zooming in or out sets zoomed_, which stops window resizes from refitting the page.
        connect(zoomIn, &QAction::triggered, this, [this] {
            zoomed_ = true;
            setZoom(zoom_ * 1.25);
        });
        connect(zoomOut, &QAction::triggered, this, [this] {
            zoomed_ = true;
            setZoom(zoom_ / 1.25);
        });
        // Fit to width clears zoomed_, so later resizes keep the page at the window's width; whole
        // page sets it so its fit stays put.
        connect(fitWidth, &QAction::triggered, this, [this] {
            zoomed_ = false;
            fit(false);
        });
        connect(wholePage, &QAction::triggered, this, [this] {
            zoomed_ = true;
            fit(true);
        });
        // Closing leaves outcome_ as it is, so an earlier print or PDF save still counts.
        connect(close, &QAction::triggered, this, &QDialog::accept);

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar);
        layout->addWidget(scroll_, 1);
        if (QScreen *s = QGuiApplication::primaryScreen()) {
            const QRect g = s->availableGeometry();
            // The dialog takes 90% of the screen's height and of its width, but is never wider
            // than 1000 px.
            resize(std::min(1000, g.width() * 9 / 10), g.height() * 9 / 10);
        }
        fit(false);
    }

    // What the user did before closing: printing or saving counts once it
    // went through; a later one replaces an earlier one.
    PreviewOutcome outcome() const { return outcome_; }

private:
    // Pixels per millimetre at zoom 1: the page at its real size on the screen.
    double screenDpmm() const { return std::max(1.0, logicalDpiX() / 25.4); }

    void showPage(int page)
    {
        // Out-of-range page numbers are clamped to 1..pages_.
        current_ = std::clamp(page, 1, pages_);
        // The page is rendered at screenDpmm() × zoom_ pixels per millimetre. At 96 dpi and zoom 1
        // that is about 3.78 px/mm, so a 210 mm page is about 794 px wide.
        page_->setPixmap(QPixmap::fromImage(renderPage(doc_, current_, screenDpmm() * zoom_)));
        page_->resize(page_->pixmap().size());
        pageLabel_->setText(QStringLiteral(" 第 %1 / %2 页 ").arg(current_).arg(pages_));
    }

    void setZoom(double zoom)
    {
        // Zoom stays between 0.1 and 5.0, whichever button or fit produced it.
        zoom_ = std::clamp(zoom, 0.1, 5.0);
        showPage(current_);
    }

    // The page as wide as the window (or, `whole`, all of it in the window).
    void fit(bool whole)
    {
        // 24 px is left spare so the fitted page does not force scroll bars. At 96 dpi, an 818 px
        // wide viewport gives 794 / (210 × 3.78) ≈ 1.0.
        const QSize room = scroll_->viewport()->size() - QSize(24, 24);
        const double byWidth = room.width() / (210.0 * screenDpmm());
        const double byHeight = room.height() / (297.0 * screenDpmm());
        setZoom(whole ? std::min(byWidth, byHeight) : byWidth);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QDialog::resizeEvent(event);
        // Opened at the window's width until the user zooms.
        if (!zoomed_)
            fit(false);
    }

    void print()
    {
        // Without a printer the preview and the PDF stay available; only
        // printing itself is refused.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            prompter().warn(QStringLiteral("错误提示"), noPrinterText());
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        // Uses the default printer, or the first available printer when there is no default.
        const QPrinterInfo info = QPrinterInfo::defaultPrinter().isNull() ? QPrinterInfo::availablePrinters().first()
                                                                          : QPrinterInfo::defaultPrinter();
        printer.setPrinterName(info.printerName());
        setupA4(printer);
        QPrintDialog dialog(&printer, this);
        // Cancelling the print dialog leaves outcome_ unchanged.
        if (dialog.exec() != QDialog::Accepted)
            return;
        bool done = false;
        {
            // A long document takes a while: the hourglass says so.
            const BusyPointer busy;
            done = renderDocument(doc_, printer);
        }
        // A failed render gets the same no-printer warning; only a completed render records
        // Printed.
        if (!done)
            prompter().warn(QStringLiteral("错误提示"), noPrinterText());
        else
            outcome_ = PreviewOutcome::Printed;
    }

    void savePdf()
    {
        const auto path = prompter().saveFile(QStringLiteral("保存为PDF文件"), QStringLiteral("PDF文件(*.pdf)|*.pdf"), 1,
                                              QStringLiteral(".pdf"));
        // A cancelled dialog or a blank path saves nothing.
        if (!path || path->trimmed().isEmpty())
            return;
        // An existing file is replaced only after the user confirms.
        if (QFileInfo::exists(*path) &&
            !prompter().ask(QStringLiteral("操作询问"), QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(*path)))
            return;
        bool done = false;
        {
            const BusyPointer busy;
            done = renderToPdf(doc_, *path);
        }
        if (done) {
            outcome_ = PreviewOutcome::SavedPdf;
            prompter().notice(QStringLiteral("操作提示"), QStringLiteral("已经保存为PDF文件：") + *path);
        } else
            prompter().warn(QStringLiteral("操作提示"), QStringLiteral("无法写入文件“%1”。").arg(*path));
    }

    // The hourglass while a whole document is painted.
    struct BusyPointer {
        // Sets the wait cursor for the object's lifetime and restores it in the destructor, even
        // if rendering throws; copying is disabled so it is restored only once.
        BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~BusyPointer() { QApplication::restoreOverrideCursor(); }
        BusyPointer(const BusyPointer &) = delete;
        BusyPointer &operator=(const BusyPointer &) = delete;
    };

    const RecordingPageWriter &doc_;
    int pages_ = 1;
    int current_ = 1;
    double zoom_ = 1.0;
    bool zoomed_ = false;
    QScrollArea *scroll_ = nullptr;
    QLabel *page_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    // Stays Closed unless a print or PDF save completed.
    PreviewOutcome outcome_ = PreviewOutcome::Closed;
};
}  // namespace

QString noPrinterText()
{
    return QStringLiteral("没有发现打印机。请确定打印机是开着的，并且正确安装了打印机驱动程序！");
}

// Installing an empty hook brings back the real dialog.
void setPreviewHook(PreviewHook h) { hook() = std::move(h); }

// When a hook is set, its result replaces the dialog entirely.
PreviewOutcome showPreview(const RecordingPageWriter &doc, const QString &caption)
{
    if (hook())
        return hook()(doc, caption);
    // The dialog's parent is the currently active window, and exec blocks until the dialog is
    // closed.
    PreviewDialog d(doc, caption, QApplication::activeWindow());
    d.exec();
    return d.outcome();
}

void QtPageWriter::endDoc()
{
    // Once ended is set, a further endDoc call shows no second preview.
    if (ended)
        return;
    // The base endDoc runs first, so the recording is finished before the preview reads it.
    RecordingPageWriter::endDoc();
    outcome_ = showPreview(*this, caption_);
}

}  // namespace qv
