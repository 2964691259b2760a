// The next-exam preparation window (准备下一次考试).
#pragma once

#include <QWidget>

namespace qv {

class Frmxyc : public QWidget {
public:
    explicit Frmxyc(QWidget *parent = nullptr);
};

}  // namespace qv
