// Small helpers for building windows: controls carry their name as
// objectName, so tests and the code speak of them alike.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

namespace qv {

template <typename T>
T *named(T *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

inline QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text, const QString &tip = {})
{
    auto *b = named(new QPushButton(text, parent), name);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

inline QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, bool wrap = false)
{
    auto *l = named(new QLabel(text, parent), name);
    l->setWordWrap(wrap);
    return l;
}

}  // namespace qv
