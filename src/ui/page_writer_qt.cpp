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
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {
PreviewHook &hook()
{
    static PreviewHook h;
    return h;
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

    // What the user did before closing: printing or saving counts once it
    // went through; a later one replaces an earlier one.
    PreviewOutcome outcome() const { return outcome_; }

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
        else
            outcome_ = PreviewOutcome::Printed;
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
        if (renderToPdf(doc_, *path)) {
            outcome_ = PreviewOutcome::SavedPdf;
            prompter().notice(QStringLiteral("操作提示"), QStringLiteral("已经保存为PDF文件：") + *path);
        } else
            prompter().warn(QStringLiteral("操作提示"), QStringLiteral("无法写入文件“%1”。").arg(*path));
    }

    const RecordingPageWriter &doc_;
    QPrinter printer_;
    QPrintPreviewWidget *view_;
    QLabel *pageLabel_;
    PreviewOutcome outcome_ = PreviewOutcome::Closed;
};
}  // namespace

QString noPrinterText()
{
    return QStringLiteral("没有发现打印机。请确定打印机是开着的，并且正确安装了打印机驱动程序！");
}

void setPreviewHook(PreviewHook h) { hook() = std::move(h); }

PreviewOutcome showPreview(const RecordingPageWriter &doc, const QString &caption)
{
    if (hook())
        return hook()(doc, caption);
    PreviewDialog d(doc, caption, QApplication::activeWindow());
    d.exec();
    return d.outcome();
}

void QtPageWriter::endDoc()
{
    if (ended)
        return;
    RecordingPageWriter::endDoc();
    outcome_ = showPreview(*this, caption_);
}

}  // namespace qv
