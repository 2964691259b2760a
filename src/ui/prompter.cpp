#include "ui/prompter.h"

#include "ui/password_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace qv {

namespace {
Prompter *current = nullptr;

// The window a box belongs to: the active window, unless it is being
// closed. A window handing over to the next one is closed (hidden, and
// deleted later when it is a delete-on-close window) while it may still be
// the active one; the deletion would run inside the box's own event loop and
// take the box with it. Such a box has no parent.
QWidget *parentWindow()
{
    QWidget *w = QApplication::activeWindow();
    if (!w || !w->isVisible())
        return nullptr;
    return w;
}

// A box shown while the program is busy (a password asked half-way through
// a long run) has the normal pointer over it; the hourglass comes back when
// it closes. Returns Rejected when the box went with its window while it was
// open (the caller must then not touch it).
int execShown(QDialog *d)
{
    const QPointer<QDialog> alive(d);
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = d->exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    return alive ? r : int(QDialog::Rejected);
}

// Runs a box made on the heap and deletes it afterwards, unless its window
// already took it along.
template <typename Dialog>
int execOwned(std::unique_ptr<Dialog> &d)
{
    const QPointer<QDialog> alive(d.get());
    const int r = execShown(d.get());
    if (!alive) {
        (void)d.release();
        return QDialog::Rejected;
    }
    return r;
}

void box(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    auto m = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Ok, parentWindow());
    m->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    execOwned(m);
}
}  // namespace

Prompter &prompter()
{
    static QtPrompter fallback;
    return current ? *current : fallback;
}

void setPrompter(Prompter *p) { current = p; }

void QtPrompter::warn(const QString &title, const QString &text) { box(QMessageBox::Warning, title, text); }
void QtPrompter::info(const QString &title, const QString &text) { box(QMessageBox::Information, title, text); }
void QtPrompter::notice(const QString &title, const QString &text) { box(QMessageBox::NoIcon, title, text); }

bool QtPrompter::ask(const QString &title, const QString &text)
{
    auto m = std::make_unique<QMessageBox>(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                                           parentWindow());
    m->button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    m->button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    m->setDefaultButton(QMessageBox::Yes);
    m->setEscapeButton(QMessageBox::No);
    return execOwned(m) == QMessageBox::Yes;
}

std::unique_ptr<QInputDialog> makeInputDialog(QWidget *parent, const QString &title, const QString &prompt,
                                              const QString &defaultText)
{
    auto d = std::make_unique<QInputDialog>(parent);
    d->setWindowTitle(title);
    d->setLabelText(prompt);
    d->setInputMode(QInputDialog::TextInput);
    d->setTextEchoMode(QLineEdit::Normal);
    d->setTextValue(defaultText);
    d->setOkButtonText(QStringLiteral("确定"));
    d->setCancelButtonText(QStringLiteral("取消"));
    d->setMinimumWidth(InputBoxWidth);
    d->resize(InputBoxWidth, d->sizeHint().height());
    return d;
}

std::optional<QString> QtPrompter::input(const QString &title, const QString &prompt, const QString &defaultText)
{
    auto d = makeInputDialog(parentWindow(), title, prompt, defaultText);
    if (execOwned(d) != QDialog::Accepted)
        return std::nullopt;
    return d->textValue();
}

std::optional<QString> QtPrompter::choose(const QString &title, const QString &prompt, const QStringList &items)
{
    auto d = makeInputDialog(parentWindow(), title, prompt, QString());
    d->setComboBoxItems(items);
    d->setComboBoxEditable(false);
    if (!items.isEmpty())
        d->setTextValue(items.constFirst());
    if (execOwned(d) != QDialog::Accepted)
        return std::nullopt;
    return d->textValue();
}

QStringList qtFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                   QLatin1Char(')');
    return out;
}

std::unique_ptr<QFileDialog> makeFileDialog(QWidget *parent, bool save, const QString &title, const QString &filter,
                                            int index, const QString &ext)
{
    auto d = std::make_unique<QFileDialog>(parent, title);
    // The native dialogs of some desktops ignore the program's language.
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setOption(QFileDialog::DontConfirmOverwrite, true);  // callers check for existing files themselves
    // The descriptions already name their patterns: show them as written,
    // without Qt adding the pattern a second time.
    d->setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = qtFilters(filter);
    d->setNameFilters(filters);
    if (index >= 1 && index <= filters.size())
        d->selectNameFilter(filters.at(index - 1));
    QString suffix = ext;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    d->setDefaultSuffix(suffix);
    // A name typed without extension takes the extension of the chosen filter.
    QFileDialog *dialog = d.get();
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, suffix](const QString &chosen) {
        const int star = chosen.lastIndexOf(QLatin1String("*."));
        const QString ext = star < 0 ? QString() : chosen.mid(star + 2).section(QLatin1Char(')'), 0, 0).trimmed();
        dialog->setDefaultSuffix(ext.isEmpty() || ext == QLatin1String("*") ? suffix : ext);
    });
    return d;
}

namespace {
std::optional<QString> fileDialog(bool save, const QString &title, const QString &filter, int index,
                                  const QString &ext)
{
    auto d = makeFileDialog(parentWindow(), save, title, filter, index, ext);
    if (execOwned(d) != QDialog::Accepted || d->selectedFiles().isEmpty())
        return std::nullopt;
    const QString f = d->selectedFiles().constFirst();
    if (QFileInfo(f).fileName().isEmpty())
        return std::nullopt;
    return f;
}
}  // namespace

std::optional<QString> QtPrompter::openFile(const QString &title, const QString &filter, int index,
                                            const QString &ext)
{
    return fileDialog(false, title, filter, index, ext);
}

std::optional<QString> QtPrompter::saveFile(const QString &title, const QString &filter, int index,
                                            const QString &ext)
{
    return fileDialog(true, title, filter, index, ext);
}

QString QtPrompter::password()
{
    auto d = std::make_unique<PwdDialog>(parentWindow());
    execOwned(d);
    if (!d)
        return {};
    return d->password();
}

QString QtPrompter::passwordFor(const QString &file)
{
    auto d = std::make_unique<PwdDialog>(parentWindow());
    d->setFile(file);
    execOwned(d);
    if (!d)
        return {};
    return d->password();
}

void QtPrompter::beep() { QApplication::beep(); }

}  // namespace qv
