// The class comparison chart window (各班成绩分析对比图).
#pragma once

#include <QWidget>

namespace qv {

class Formchart : public QWidget {
public:
    explicit Formchart(QWidget *parent = nullptr);
};

}  // namespace qv
