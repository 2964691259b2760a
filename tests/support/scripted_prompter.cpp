/*
 * Records every box in boxes as its kind, title and text, and answers the boxes that need one from
 * the answers queue in order. Each answering method records its box first and then calls take,
 * which pops the front of answers, so the queue is used up in the order the boxes are asked.
 * Constructing the object installs it through setPrompter and destroying it removes it, so a
 * test's scripted span lasts as long as the object. Running out of answers fails the test without
 * stopping it and acts like a cancel.
 */
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

namespace qv::test {

ScriptedPrompter::ScriptedPrompter() { setPrompter(this); }

ScriptedPrompter::~ScriptedPrompter() { setPrompter(nullptr); }

std::optional<QString> ScriptedPrompter::take(const char *what)
{
    // With the queue empty, a non-fatal gtest failure names the kind of box, and the box behaves
    // as if cancelled so the code under test can go on.
    if (answers.empty()) {
        ADD_FAILURE() << "no scripted answer left for " << what;
        return std::nullopt;
    }
    // A cancelled answer is an empty optional; a text answer is kept apart so
    // the optimiser sees every path initialise what it returns.
    const bool cancelled = !answers.front().has_value();
    const QString answer = answers.front().value_or(QString());
    answers.pop_front();
    if (cancelled)
        return std::nullopt;
    return answer;
}

bool ScriptedPrompter::ask(const QString &title, const QString &text)
{
    boxes.push_back({"ask", title, text});
    auto a = take("ask");
    // Only the exact text "yes" answers true. "no", any other text, a cancel or an empty queue all
    // answer false.
    return a && *a == QLatin1String("yes");
}

std::optional<QString> ScriptedPrompter::input(const QString &title, const QString &prompt, const QString &)
{
    boxes.push_back({"input", title, prompt});
    return take("input");
}

std::optional<QString> ScriptedPrompter::choose(const QString &title, const QString &prompt, const QStringList &items)
{
    boxes.push_back({"choose", title, prompt});
    lastItems = items;
    return take("choose");
}

std::optional<QString> ScriptedPrompter::openFile(const QString &title, const QString &filter, int index,
                                                  const QString &ext)
{
    boxes.push_back({"open", title, filter});
    lastTitle = title, lastFilter = filter, lastIndex = index, lastExt = ext;
    auto a = take("open");
    // An empty text answer counts as a cancelled dialog, so text("") and cancel() both make the
    // file dialog return nullopt.
    if (a && a->isEmpty())
        return std::nullopt;
    return a;
}

std::optional<QString> ScriptedPrompter::saveFile(const QString &title, const QString &filter, int index,
                                                  const QString &ext)
{
    boxes.push_back({"save", title, filter});
    lastTitle = title, lastFilter = filter, lastIndex = index, lastExt = ext;
    auto a = take("save");
    if (a && a->isEmpty())
        return std::nullopt;
    return a;
}

QString ScriptedPrompter::password()
{
    boxes.push_back({"password", QStringLiteral("请输入密码"), {}});
    auto a = take("password");
    // A cancel gives an empty string, and text answers are trimmed: text("  abc ") yields "abc".
    return a ? a->trimmed() : QString();
}

QString ScriptedPrompter::passwordFor(const QString &file)
{
    boxes.push_back({"password", QStringLiteral("请输入密码"), file});
    auto a = take("password");
    return a ? a->trimmed() : QString();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Box &b : boxes)
        out << b.text;
    return out;
}

QStringList ScriptedPrompter::kinds() const
{
    QStringList out;
    for (const Box &b : boxes)
        out << b.kind;
    return out;
}

}  // namespace qv::test
