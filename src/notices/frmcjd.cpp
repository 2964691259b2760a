#include "notices/frmcjd.h"

namespace qv {

Frmcjd::Frmcjd(QWidget *parent) : QWidget(parent) {}

}  // namespace qv
