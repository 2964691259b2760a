// The program's own help window: the HTML pages of the readme folder in a
// browser with links, back and forward, so help works without a desktop browser.
#pragma once

#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace qv {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);
    // The one help window, made on first use.
    static HelpWindow *instance();
    // The open help window, or nullptr when none has been made.
    static HelpWindow *current();
    // Shows the page (a full file path) and brings the window forward.
    void showPage(const QString &path, const QString &part = {});

    QTextBrowser *Browser;
    QPushButton *BackButton;
    QPushButton *ForwardButton;
    QPushButton *HomeButton;
};

}  // namespace qv
