// The grade trend window (学生成绩发展走势).
#pragma once

#include <QWidget>

namespace qv {

class Formcjzs : public QWidget {
public:
    explicit Formcjzs(QWidget *parent = nullptr);
};

}  // namespace qv
