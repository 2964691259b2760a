/*
 * Provides one help window that browses local HTML pages. instance() creates it on first use and
 * keeps a QPointer to it; because the window deletes itself on close, that pointer then clears and
 * a later call makes a new window. The back and forward buttons drive the browser's history, the
 * browser's availability signals enable and disable them, and the window title follows each page's
 * title. showPage loads a file, optionally at an anchor, and brings the window to the front.
 */
#include "ui/help_window.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

namespace {
// The pointer becomes null when the window is deleted on close, so current() then returns nullptr.
QPointer<HelpWindow> theWindow;
}

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("帮助"));
    // Closing deletes the window rather than hiding it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 600);

    BackButton = new QPushButton(QStringLiteral("后 退"), this);
    BackButton->setObjectName(QStringLiteral("BackButton"));
    ForwardButton = new QPushButton(QStringLiteral("前 进"), this);
    ForwardButton->setObjectName(QStringLiteral("ForwardButton"));
    HomeButton = new QPushButton(QStringLiteral("目 录"), this);
    HomeButton->setObjectName(QStringLiteral("HomeButton"));
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // Links to other help pages open here; links to web sites go to the desktop.
    Browser->setOpenExternalLinks(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(BackButton);
    bar->addWidget(ForwardButton);
    bar->addWidget(HomeButton);
    bar->addStretch(1);
    auto *l = new QVBoxLayout(this);
    l->addLayout(bar);
    l->addWidget(Browser, 1);

    connect(BackButton, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardButton, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    // The home button jumps to index.htm in the same folder as the current page. It does nothing
    // while the current source is not a local file, for example before any page has been shown.
    connect(HomeButton, &QPushButton::clicked, this, [this] {
        const QUrl src = Browser->source();
        if (src.isLocalFile())
            Browser->setSource(QUrl::fromLocalFile(QFileInfo(src.toLocalFile()).dir().filePath(QStringLiteral("index.htm"))));
    });
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QPushButton::setEnabled);
    // The title becomes "帮助 - <page title>", or just "帮助" when the page has no title.
    connect(Browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString t = Browser->documentTitle();
        setWindowTitle(t.isEmpty() ? QStringLiteral("帮助") : QStringLiteral("帮助 - ") + t);
    });
}

HelpWindow *HelpWindow::instance()
{
    if (!theWindow)
        theWindow = new HelpWindow;
    return theWindow;
}

HelpWindow *HelpWindow::current() { return theWindow; }

void HelpWindow::showPage(const QString &path, const QString &part)
{
    QUrl url = QUrl::fromLocalFile(path);
    if (!part.isEmpty())
        url.setFragment(part);
    Browser->setSource(url);
    // A minimized window is restored; otherwise it is simply shown.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

}  // namespace qv
