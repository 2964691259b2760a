#include "exam/frmxyc.h"

namespace qv {

Frmxyc::Frmxyc(QWidget *parent) : QWidget(parent) {}

}  // namespace qv
