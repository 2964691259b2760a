/*
 * Sets up Chinese for the program before and after the application object exists.
 * preferChineseFormats adjusts the locale environment, and installChineseQtTexts installs Qt's own
 * Chinese translation plus a small translator for the texts it lacks.
 */
#include "ui/chinese_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstring>

namespace qv {

namespace {

// Texts of Qt's file icon provider that Qt's Chinese translation leaves in
// English.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // An empty answer lets Qt ask the next translator, so every other context passes through
        // untouched.
        if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char *english;
            const char *chinese;
        } texts[] = {{"Folder", "文件夹"}, {"Drive", "驱动器"}, {"Shortcut", "快捷方式"}, {"Unknown", "未知"}};
        for (const auto &t : texts)
            if (std::strcmp(sourceText, t.english) == 0)
                return QString::fromUtf8(t.chinese);
        return {};
    }
};

bool isChinese(const QByteArray &name)
{
    return name.startsWith("zh");
}

}  // namespace

void preferChineseFormats()
{
    const QByteArray all = qgetenv("LC_ALL");
    // A non-Chinese LC_ALL would override the categories set below, so it becomes LANG instead.
    // LC_ALL=en_US.UTF-8 ends as LANG=en_US.UTF-8, with time and messages in zh_CN.
    if (!all.isEmpty() && !isChinese(all)) {
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    // A Chinese LC_ALL (any "zh" prefix, zh_TW too) is kept as it is.
    if (isChinese(qgetenv("LC_ALL")))
        return;
    for (const char *category : {"LC_TIME", "LC_MESSAGES"})
        qputenv(category, "zh_CN.UTF-8");
}

void installChineseQtTexts(QCoreApplication &app)
{
    auto *qtChinese = new QTranslator(&app);
    // When no translation file is found, the translator is not installed but is still freed with
    // the application.
    if (qtChinese->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtChinese);
    // Installed last, asked first; answers only the texts above.
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
}

}  // namespace qv
