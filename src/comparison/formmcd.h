// The rank-segment window (各班名次段分布对比).
#pragma once

#include <QWidget>

namespace qv {

class Formmcd : public QWidget {
public:
    explicit Formmcd(QWidget *parent = nullptr);
};

}  // namespace qv
