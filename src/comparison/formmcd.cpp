#include "comparison/formmcd.h"

namespace qv {

Formmcd::Formmcd(QWidget *parent) : QWidget(parent) {}

}  // namespace qv
