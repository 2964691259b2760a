// Every message box, question, input box, file dialog and the password
// prompt of the program goes through a Prompter, so that tests can answer
// them and check exactly which boxes appeared with which words.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QFileDialog;
class QInputDialog;
class QWidget;

namespace qv {

class Prompter {
public:
    virtual ~Prompter() = default;
    // Exclamation icon, OK.
    virtual void warn(const QString &title, const QString &text) = 0;
    // Information icon, OK.
    virtual void info(const QString &title, const QString &text) = 0;
    // No icon, OK.
    virtual void notice(const QString &title, const QString &text) = 0;
    // Question icon, Yes/No. Closing the box counts as No.
    virtual bool ask(const QString &title, const QString &text) = 0;
    // Single-line input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString &title, const QString &prompt, const QString &defaultText) = 0;
    // One of `items` picked from a list (not edited); nullopt when cancelled.
    // A prompter without a list box asks with its input box, offering the
    // first item.
    virtual std::optional<QString> choose(const QString &title, const QString &prompt, const QStringList &items)
    {
        return input(title, prompt, items.value(0));
    }
    // File dialogs. `filter` is written "描述|*.ext|描述|*.ext" ; `index` is
    // 1-based; `ext` is the default extension (".mdb"). nullopt when cancelled
    // or when the name is left empty.
    virtual std::optional<QString> openFile(const QString &title, const QString &filter, int index,
                                            const QString &ext) = 0;
    virtual std::optional<QString> saveFile(const QString &title, const QString &filter, int index,
                                            const QString &ext) = 0;
    // The modal password prompt (pwdDialog). Returns the trimmed password,
    // or an empty text when the user cancelled.
    virtual QString password() = 0;
    // The same prompt for a database other than the current one: the box
    // names that file.
    virtual QString passwordFor(const QString &file)
    {
        (void)file;
        return password();
    }
    // System beep.
    virtual void beep() {}
};

// The program's prompter; set once at start (QtPrompter) or by a test.
Prompter &prompter();
void setPrompter(Prompter *p);

// Message boxes, Qt dialogs and the password dialog.
class QtPrompter : public Prompter {
public:
    void warn(const QString &title, const QString &text) override;
    void info(const QString &title, const QString &text) override;
    void notice(const QString &title, const QString &text) override;
    bool ask(const QString &title, const QString &text) override;
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &defaultText) override;
    std::optional<QString> choose(const QString &title, const QString &prompt, const QStringList &items) override;
    std::optional<QString> openFile(const QString &title, const QString &filter, int index,
                                    const QString &ext) override;
    std::optional<QString> saveFile(const QString &title, const QString &filter, int index,
                                    const QString &ext) override;
    QString password() override;
    QString passwordFor(const QString &file) override;
    void beep() override;
};

// The input box QtPrompter::input shows, wide enough for a title such as a
// school, a grade and a table's name together.
std::unique_ptr<QInputDialog> makeInputDialog(QWidget *parent, const QString &title, const QString &prompt,
                                              const QString &defaultText);
constexpr int InputBoxWidth = 520;

// The file dialog QtPrompter::openFile/saveFile show: Qt's own dialog (its
// words come from the Chinese Qt translation), Chinese dates, and the
// filters read exactly as the program writes them.
std::unique_ptr<QFileDialog> makeFileDialog(QWidget *parent, bool save, const QString &title, const QString &filter,
                                            int index, const QString &ext);

// "描述|*.a|描述|*.b" -> Qt's "描述 (*.a);;描述 (*.b)" list of filters.
QStringList qtFilters(const QString &filter);

}  // namespace qv
