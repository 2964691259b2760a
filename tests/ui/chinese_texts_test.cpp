/*
 * Tests the two Chinese-locale helpers. installChineseQtTexts is checked through the type column
 * of a QFileSystemModel, and preferChineseFormats through the locale variables it leaves in the
 * process environment. The second test rewrites LC_ALL, LANG, LC_TIME and LC_MESSAGES for each
 * case and puts the saved values back at the end.
 */
#include "ui/chinese_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

// The file dialog's type column names a folder in Chinese (Qt's own Chinese
// translation leaves "Folder" in English).
TEST(ChineseTexts, FileDialogNamesAFolderInChinese)
{
    installChineseQtTexts(*QCoreApplication::instance());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("成绩")));
    QFileSystemModel model;
    // The spy is connected before setRootPath so the asynchronous directoryLoaded signal cannot be
    // missed; wait runs the event loop for up to five seconds.
    QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
    const QModelIndex root = model.setRootPath(dir.path());
    ASSERT_TRUE(loaded.wait(5000));
    ASSERT_EQ(model.rowCount(root), 1);
    // Column 2 of a QFileSystemModel is its type column, and the only row is the folder made
    // above.
    EXPECT_EQ(model.data(model.index(0, 2, root)).toString(), QStringLiteral("文件夹"));
}

// Dates and sizes follow LC_TIME / LC_MESSAGES (or an LC_ALL over them);
// the desktop's other settings stay as they were.
TEST(ChineseTexts, AsksForChineseFormatsKeepingTheDesktopsOtherSettings)
{
    struct Case {
        const char *lcAll, *lang;            // before ("" = not set)
        const char *wantLcAll, *wantLang, *wantTime;  // after
    } cases[] = {
        {"", "en_US.UTF-8", "", "en_US.UTF-8", "zh_CN.UTF-8"},
        {"en_US.UTF-8", "C", "", "en_US.UTF-8", "zh_CN.UTF-8"},
        {"zh_CN.UTF-8", "C", "zh_CN.UTF-8", "C", ""},
    };
    const QByteArray savedAll = qgetenv("LC_ALL"), savedLang = qgetenv("LANG"), savedTime = qgetenv("LC_TIME"),
                     savedMessages = qgetenv("LC_MESSAGES");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lcAll) + " / " + c.lang);
        // Each case starts from a cleared environment so that one case's results cannot feed the
        // next.
        for (const char *v : {"LC_ALL", "LANG", "LC_TIME", "LC_MESSAGES"})
            qunsetenv(v);
        if (*c.lcAll)
            qputenv("LC_ALL", c.lcAll);
        qputenv("LANG", c.lang);
        preferChineseFormats();
        // From the cases: an LC_ALL that is not Chinese is removed and its value goes to LANG,
        // with LC_TIME and LC_MESSAGES set to zh_CN.UTF-8. A Chinese LC_ALL is left in place and
        // the other two stay unset.
        EXPECT_EQ(qgetenv("LC_ALL"), QByteArray(c.wantLcAll));
        EXPECT_EQ(qgetenv("LANG"), QByteArray(c.wantLang));
        EXPECT_EQ(qgetenv("LC_TIME"), QByteArray(c.wantTime));
        EXPECT_EQ(qgetenv("LC_MESSAGES"), QByteArray(c.wantTime));
    }
    auto restore = [](const char *name, const QByteArray &value) {
        // An empty saved value is restored as unset, so a variable that was set to the empty
        // string comes back unset.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("LC_ALL", savedAll);
    restore("LANG", savedLang);
    restore("LC_TIME", savedTime);
    restore("LC_MESSAGES", savedMessages);
}
