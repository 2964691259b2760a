// A Prompter for tests: records every box and answers from a queue.
#pragma once

#include "ui/prompter.h"

#include <QStringList>
#include <QVector>
#include <deque>
#include <optional>

namespace qv::test {

struct Box {
    QString kind;  // warn, info, notice, ask, input, choose, open, save, password
    QString title;
    QString text;
};

class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // Answers, taken in order by the boxes that need one.
    ScriptedPrompter &yes() { answers.push_back(QStringLiteral("yes")); return *this; }
    ScriptedPrompter &no() { answers.push_back(QStringLiteral("no")); return *this; }
    ScriptedPrompter &text(const QString &t) { answers.push_back(t); return *this; }
    ScriptedPrompter &cancel() { answers.push_back(std::nullopt); return *this; }

    void warn(const QString &title, const QString &text) override { boxes.push_back({"warn", title, text}); }
    void info(const QString &title, const QString &text) override { boxes.push_back({"info", title, text}); }
    void notice(const QString &title, const QString &text) override { boxes.push_back({"notice", title, text}); }
    bool ask(const QString &title, const QString &text) override;
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &def) override;
    // Recorded as a "choose" box; the items offered are kept in lastItems.
    std::optional<QString> choose(const QString &title, const QString &prompt, const QStringList &items) override;
    std::optional<QString> openFile(const QString &title, const QString &filter, int index, const QString &ext) override;
    std::optional<QString> saveFile(const QString &title, const QString &filter, int index, const QString &ext) override;
    QString password() override;
    // Recorded as a password box whose text is the file named.
    QString passwordFor(const QString &file) override;
    void beep() override { ++beeps; }

    // The texts of the boxes shown, in order.
    QStringList texts() const;
    QStringList kinds() const;
    const Box &last() const { return boxes.back(); }
    void clear() { boxes.clear(); }

    QVector<Box> boxes;
    std::deque<std::optional<QString>> answers;
    int beeps = 0;
    // Arguments of the last file dialog.
    QString lastFilter, lastTitle, lastExt;
    // The items of the last list box.
    QStringList lastItems;
    int lastIndex = 0;

private:
    std::optional<QString> take(const char *what);
};

}  // namespace qv::test
