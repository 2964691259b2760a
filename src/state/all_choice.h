// The first entry of the class lists (and of the course list of the score
// bands): the whole year-group, shown as 全部. "all", as older versions
// wrote it, is taken too (the command line accepts it).
#pragma once

#include <QLatin1String>
#include <QString>

namespace qv {

inline const QString AllChoice = QStringLiteral("全部");

inline bool isAllChoice(const QString &choice)
{
    const QString c = choice.trimmed();
    return c == AllChoice || c.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
}

}  // namespace qv
