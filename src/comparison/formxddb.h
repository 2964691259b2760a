// The selected-students comparison window (特定几个学生成绩对比).
#pragma once

#include <QWidget>

namespace qv {

class Formxddb : public QWidget {
public:
    explicit Formxddb(QWidget *parent = nullptr);
};

}  // namespace qv
