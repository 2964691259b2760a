// The desktop program qorvane.
#include "app/windows.h"
#include "state/isolated_read.h"
#include "ui/chinese_texts.h"
#include "ui/prompter.h"
#include "ui/window_flow.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

int main(int argc, char **argv)
{
    // Started as the reading child of an Access import: serve it and end.
    qv::serveIsolatedChild(argc, argv);
    qv::preferChineseFormats();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qorvane"));
    QApplication::setOrganizationName(QStringLiteral("Qorvane"));
    // The fonts the documents ask for by their Chinese names.
    QFont::insertSubstitution(QStringLiteral("黑体"), QStringLiteral("Noto Sans CJK SC"));
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
    QFont f = QApplication::font();
    f.setFamilies({f.family(), QStringLiteral("Noto Sans CJK SC")});
    QApplication::setFont(f);
    QApplication::setQuitOnLastWindowClosed(true);
    // Qt's own dialogs (file dialogs, standard buttons) in Chinese, with
    // Chinese dates and numbers.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    qv::installChineseQtTexts(app);

    qv::QtPrompter prompter;
    qv::setPrompter(&prompter);
    qv::registerAllWindows();
    qv::showWindow(qv::Win::Start);
    return app.exec();
}
