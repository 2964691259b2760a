// The class comparison window (各班各科成绩对比表).
#pragma once

#include <QWidget>

namespace qv {

class Frmdbtj : public QWidget {
public:
    explicit Frmdbtj(QWidget *parent = nullptr);
};

}  // namespace qv
