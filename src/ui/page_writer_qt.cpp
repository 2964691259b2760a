// Painting recorded documents on printers and PDF files, and the print
// preview window.
#include "output/page_writer.h"

#include "ui/prompter.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv {

namespace {
PreviewHook &hook()
{
    static PreviewHook h;
    return h;
}

constexpr double MmPerPoint = 25.4 / 72.0;
// Where the baseline of a line of text sits below its top, in ems.
constexpr double Ascent = 0.86;

void paintOp(QPainter &p, const PageOp &op, double dpmm)
{
    switch (op.kind) {
    case PageOp::Text:
    case PageOp::Box: {
        QFont f(op.font);
        f.setPointSizeF(op.size);
        f.setBold(op.bold);
        f.setItalic(op.italic);
        p.setFont(f);
        p.setPen(Qt::black);
        if (op.kind == PageOp::Text) {
            const double baseline = (op.y + Ascent * op.size * MmPerPoint) * dpmm;
            const QStringList pieces = op.pieces();
            for (int i = 0; i < pieces.size() && i < op.pieceX.size(); ++i)
                if (!pieces[i].isEmpty())
                    p.drawText(QPointF(op.pieceX[i] * dpmm, baseline), pieces[i]);
        } else {
            const QRectF r(QPointF(op.x * dpmm, op.y * dpmm), QPointF(op.x2 * dpmm, op.y2 * dpmm));
            p.save();
            p.setClipRect(r);
            p.drawText(r, op.align | Qt::TextSingleLine, op.text);
            p.restore();
        }
        break;
    }
    case PageOp::Line: {
        QPen pen(Qt::black);
        pen.setWidthF(std::max(1.0, op.width * dpmm));
        p.setPen(pen);
        p.drawLine(QPointF(op.x * dpmm, op.y * dpmm), QPointF(op.x2 * dpmm, op.y2 * dpmm));
        break;
    }
    case PageOp::NewPage:
    case PageOp::End:
        break;
    }
}

class PreviewDialog : public QDialog {
public:
    PreviewDialog(const RecordingPageWriter &doc, const QString &caption, QWidget *parent)
        : QDialog(parent), doc_(doc), printer_(QPrinter::HighResolution)
    {
        setObjectName(QStringLiteral("PrintPreview"));
        setWindowTitle(caption.isEmpty() ? QStringLiteral("打印预览") : caption);
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
        setupA4(printer_);
        view_ = new QPrintPreviewWidget(&printer_, this);
        connect(view_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) { renderDocument(doc_, *p); });

        auto *bar = new QToolBar(this);
        QAction *print = bar->addAction(QStringLiteral("打印"));
        print->setObjectName(QStringLiteral("printAction"));
        QAction *pdf = bar->addAction(QStringLiteral("保存为PDF文件"));
        pdf->setObjectName(QStringLiteral("pdfAction"));
        bar->addSeparator();
        QAction *prev = bar->addAction(QStringLiteral("上一页"));
        QAction *next = bar->addAction(QStringLiteral("下一页"));
        pageLabel_ = new QLabel(this);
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
        connect(prev, &QAction::triggered, this, [this] { view_->setCurrentPage(view_->currentPage() - 1); });
        connect(next, &QAction::triggered, this, [this] { view_->setCurrentPage(view_->currentPage() + 1); });
        connect(zoomIn, &QAction::triggered, view_, [this] { view_->zoomIn(); });
        connect(zoomOut, &QAction::triggered, view_, [this] { view_->zoomOut(); });
        connect(fitWidth, &QAction::triggered, view_, &QPrintPreviewWidget::fitToWidth);
        connect(wholePage, &QAction::triggered, view_, &QPrintPreviewWidget::fitInView);
        connect(close, &QAction::triggered, this, &QDialog::accept);
        connect(view_, &QPrintPreviewWidget::previewChanged, this, &PreviewDialog::showPage);

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar);
        layout->addWidget(view_, 1);
        if (QScreen *s = QGuiApplication::primaryScreen()) {
            const QRect g = s->availableGeometry();
            resize(std::min(1000, g.width() * 9 / 10), g.height() * 9 / 10);
        }
    }

private:
    void showPage()
    {
        pageLabel_->setText(QStringLiteral(" 第 %1 / %2 页 ").arg(view_->currentPage()).arg(view_->pageCount()));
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
        const QPrinterInfo info = QPrinterInfo::defaultPrinter().isNull() ? QPrinterInfo::availablePrinters().first()
                                                                          : QPrinterInfo::defaultPrinter();
        printer.setPrinterName(info.printerName());
        setupA4(printer);
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (!renderDocument(doc_, printer))
            prompter().warn(QStringLiteral("错误提示"), noPrinterText());
    }

    void savePdf()
    {
        const auto path = prompter().saveFile(QStringLiteral("保存为PDF文件"), QStringLiteral("PDF文件(*.pdf)|*.pdf"), 1,
                                              QStringLiteral(".pdf"));
        if (!path || path->trimmed().isEmpty())
            return;
        if (QFileInfo::exists(*path) &&
            !prompter().ask(QStringLiteral("操作询问"), QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(*path)))
            return;
        if (renderToPdf(doc_, *path))
            prompter().notice(QStringLiteral("操作提示"), QStringLiteral("已经保存为PDF文件：") + *path);
        else
            prompter().warn(QStringLiteral("操作提示"), QStringLiteral("无法写入文件“%1”。").arg(*path));
    }

    const RecordingPageWriter &doc_;
    QPrinter printer_;
    QPrintPreviewWidget *view_;
    QLabel *pageLabel_;
};
}  // namespace

QString noPrinterText()
{
    return QStringLiteral("没有发现打印机。请确定打印机是开着的，并且正确安装了打印机驱动程序！");
}

void setupA4(QPrinter &printer)
{
    printer.setFullPage(false);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                      QPageLayout::Millimeter));
}

bool renderDocument(const RecordingPageWriter &doc, QPrinter &printer)
{
    QPainter p;
    if (!p.begin(&printer))
        return false;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const double dpmm = printer.resolution() / 25.4;
    int page = 1;
    for (const PageOp &op : doc.ops) {
        if (op.kind == PageOp::NewPage) {
            printer.newPage();
            page = op.page;
            continue;
        }
        if (op.page == page)
            paintOp(p, op, dpmm);
    }
    return p.end();
}

bool renderToPdf(const RecordingPageWriter &doc, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setupA4(printer);
    return renderDocument(doc, printer) && QFileInfo::exists(path);
}

void setPreviewHook(PreviewHook h) { hook() = std::move(h); }

void showPreview(const RecordingPageWriter &doc, const QString &caption)
{
    if (hook()) {
        hook()(doc, caption);
        return;
    }
    PreviewDialog d(doc, caption, QApplication::activeWindow());
    d.exec();
}

void QtPageWriter::endDoc()
{
    if (ended)
        return;
    RecordingPageWriter::endDoc();
    showPreview(*this, caption_);
}

}  // namespace qv
