// The notice window's own texts: the notes and the comment it starts with,
// and what the teacher typed last time (kept in the grade database).
#include "notices/notices.h"

#include "state/database.h"
#include "state/saved_settings.h"

#include <QDate>
#include <QRegularExpression>

namespace qv::notices {

namespace {

const QString ConciseItem = QStringLiteral("通知单简洁式附言");
const QString CommentItem = QStringLiteral("通知单教师评语");
const QString DetailedItem = QStringLiteral("通知单详细型附言");
// In a kept title: where the class number and the student's name stood.
const QString ClassToken = QStringLiteral("〔班级〕");
const QString NameToken = QStringLiteral("〔姓名〕");

QString titleItem(TitleKind kind)
{
    switch (kind) {
    case TitleKind::Concise:
        return QStringLiteral("通知单简洁式标题");
    case TitleKind::ClassDetailed:
        return QStringLiteral("通知单详细型全班标题");
    case TitleKind::StudentDetailed:
        break;
    }
    return QStringLiteral("通知单详细型逐个标题");
}

// A kept text, or `fallback` when none is kept (or the file cannot say).
QString kept(Database &db, const QString &item, const QString &fallback)
{
    try {
        const std::optional<QString> t = readSavedSetting(db, item);
        return t && !t->isEmpty() ? *t : fallback;
    } catch (const DbError &) {
        return fallback;
    }
}

// Keeps a text; one equal to its default is kept as nothing, so that the
// default (which follows the date and the school) comes back next time.
void keep(Database &db, const QString &item, const QString &text, const QString &fallback)
{
    writeSavedSetting(db, item, text == fallback ? QString() : text);
}

QString holiday(const QDate &today) { return today.month() >= 2 && today.month() <= 7 ? QStringLiteral("暑假") : QStringLiteral("寒假"); }

}  // namespace

QString termOf(const QDate &today)
{
    const int m = today.month();
    if (m >= 2 && m <= 7)
        return QStringLiteral("%1年春季学期").arg(today.year());
    return QStringLiteral("%1年秋季学期").arg(m == 1 ? today.year() - 1 : today.year());
}

QString defaultConciseNote(const QDate &today)
{
    return QStringLiteral("本学期（%1）即将结束，下学期报名开学的时间请留意学校的通知。祝同学们%2愉快！")
        .arg(termOf(today), holiday(today));
}

QString defaultComment()
{
    return QStringLiteral("该生在校遵守校纪校规，尊敬师长，团结同学，热爱劳动。学习上刻苦努力，成绩较好，是一个各方面都很优秀的学生。");
}

QString defaultDetailedNote(const QDate &today)
{
    return QStringLiteral("本学期（%1）即将结束，下学期报名开学的时间请留意学校的通知。祝同学们%2愉快!请家长们注意孩子假期的安全，"
                          "在家督促孩子学习，引导孩子定时定量的完成假期作业，多带孩子参加社会实践，让孩子的假期充实而有意义。")
        .arg(termOf(today), holiday(today));
}

NoticeTexts noticeTexts(Database &db, const QDate &today)
{
    return {kept(db, ConciseItem, defaultConciseNote(today)), kept(db, CommentItem, defaultComment()),
            kept(db, DetailedItem, defaultDetailedNote(today))};
}

void saveNoticeTexts(Database &db, const NoticeTexts &texts, const QDate &today)
{
    Database::Transaction t(db);
    keep(db, ConciseItem, texts.conciseNote, defaultConciseNote(today));
    keep(db, CommentItem, texts.comment, defaultComment());
    keep(db, DetailedItem, texts.detailedNote, defaultDetailedNote(today));
    t.commit();
}

QString noticeTitle(Database &db, TitleKind kind, const QString &klass, const QString &name, const QString &example)
{
    QString title = kept(db, titleItem(kind), QString());
    if (title.isEmpty())
        return example;
    title.replace(ClassToken, klass.trimmed());
    title.replace(NameToken, name.trimmed());
    return title;
}

void saveNoticeTitle(Database &db, TitleKind kind, const QString &typed, const QString &klass, const QString &name,
                     const QString &example)
{
    const QString title = typed.trimmed();
    if (title.isEmpty())
        return;  // "no title" this once; the kept title stays
    if (title == example.trimmed()) {
        writeSavedSetting(db, titleItem(kind), QString());
        return;
    }
    QString pattern = title;
    // The class number before 班 and the student's name stand for the class
    // and the student of the next print.
    if (!klass.trimmed().isEmpty()) {
        const QRegularExpression number(QStringLiteral("(?<!\\d)%1(?=\\s*班)").arg(QRegularExpression::escape(klass.trimmed())));
        pattern.replace(number, ClassToken);
    }
    if (!name.trimmed().isEmpty())
        pattern.replace(name.trimmed(), NameToken);
    writeSavedSetting(db, titleItem(kind), pattern);
}

}  // namespace qv::notices
