// Saving a workbook never destroys a file and never reports a short write as
// success: an existing file is left alone, a write that runs out of room
// (here a file-size limit, as a full disk would) fails with a Chinese
// sentence and leaves nothing behind, and the messages carry no English.
#include "output/excel_workbook.h"
#include "output/sheet_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace qv;

namespace {

// A sheet whose XML takes a few megabytes but packs into a few hundred
// kilobytes.
Workbook bigBook()
{
    Workbook book;
    Sheet &s = book.addSheet(QStringLiteral("成绩"), {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("语文"),
                                                      QStringLiteral("数学"), QStringLiteral("英语")});
    for (int r = 0; r < 30000; ++r)
        s.rows.push_back({QString::number(100000 + r), QStringLiteral("学生%1").arg(r % 50), 60 + r % 41, 70.5 + r % 29,
                          double(r % 151)});
    return book;
}

QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Words in Latin letters outside the file's path: English that reached a message.
bool hasEnglish(QString text, const QString &path)
{
    text.remove(QDir::toNativeSeparators(path));
    text.remove(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    text.remove(QStringLiteral("EXCEL"));
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")));
}

class Formats : public ::testing::TestWithParam<const char *> {
protected:
    QTemporaryDir dir;
    QString file(const QString &base) const { return dir.filePath(base + QLatin1String(GetParam())); }
};

TEST_P(Formats, AnExistingFileIsNeverReplaced)
{
    const QString path = file(QStringLiteral("成绩"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the grade database");
    }
    Workbook book;
    book.addSheet(QStringLiteral("sheet1"), {QStringLiteral("学号")}).rows = {{1.0}};
    try {
        book.save(path);
        ADD_FAILURE() << "an existing file was written over";
    } catch (const ExcelError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("已经存在，没有覆盖它"))) << e.text().toStdString();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the grade database"));
    EXPECT_EQ(filesIn(dir).size(), 1);

    // A new file is an ordinary file others may read, as any other document.
    const QString fresh = file(QStringLiteral("新"));
    book.save(fresh);
    EXPECT_TRUE(QFile::permissions(fresh) & QFileDevice::ReadOther);
    EXPECT_EQ(SheetReader::read(fresh).rows.size(), 1);
}

TEST_P(Formats, AFolderThatDoesNotExistIsToldInChinese)
{
    const QString path = dir.filePath(QStringLiteral("没有这个文件夹/成绩") + QLatin1String(GetParam()));
    Workbook book;
    book.addSheet(QStringLiteral("sheet1"), {QStringLiteral("学号")});
    try {
        book.save(path);
        ADD_FAILURE() << "saved into a folder that does not exist";
    } catch (const ExcelError &e) {
        EXPECT_EQ(e.text().toStdString(), QStringLiteral("文件夹“%1”不存在，请换一个文件夹。")
                                              .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("没有这个文件夹"))))
                                              .toStdString());
    }
}

#ifdef Q_OS_UNIX
// Lowers the largest file this process may write while it lives; a write
// beyond it fails, as on a full disk (the signal it would raise is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = old_.rlim_max == RLIM_INFINITY ? bytes : std::min(bytes, old_.rlim_max);
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*handler_)(int) = nullptr;
    bool ok_ = false;
};

TEST_P(Formats, AWriteCutShortIsNeverSuccess)
{
    const Workbook book = bigBook();
    // 1 MB cuts the sheet's scratch file of the .xlsx writer (whose zip
    // would still fit) and the .xls file itself; 64 KB cuts the zip too.
    for (rlim_t limit : {rlim_t(1) << 20, rlim_t(64) << 10}) {
        SCOPED_TRACE(limit);
        const QString path = file(QStringLiteral("成绩单"));
        QString failure;
        {
            FileSizeLimit cap(limit);
            ASSERT_TRUE(cap.ok());
            try {
                book.save(path);
            } catch (const ExcelError &e) {
                failure = e.text();
            }
        }
        EXPECT_TRUE(failure.contains(QStringLiteral("文件没有导出"))) << failure.toStdString();
        EXPECT_FALSE(hasEnglish(failure, path)) << failure.toStdString();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(filesIn(dir).isEmpty()) << filesIn(dir).join(QLatin1Char(' ')).toStdString();
    }
    // Without the limit the same workbook is written whole.
    const QString path = file(QStringLiteral("成绩单"));
    book.save(path);
    const Sheet back = SheetReader::read(path);
    ASSERT_EQ(back.rows.size(), 30000);
    EXPECT_DOUBLE_EQ(back.rows.last()[4].toDouble(), double(29999 % 151));
}
#endif

INSTANTIATE_TEST_SUITE_P(Excel, Formats, ::testing::Values(".xls", ".xlsx"));

}  // namespace
