// The grade notice window (打印学生成绩通知单).
#pragma once

#include <QWidget>

namespace qv {

class Frmcjd : public QWidget {
public:
    explicit Frmcjd(QWidget *parent = nullptr);
};

}  // namespace qv
