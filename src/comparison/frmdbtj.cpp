#include "comparison/frmdbtj.h"

namespace qv {

Frmdbtj::Frmdbtj(QWidget *parent) : QWidget(parent) {}

}  // namespace qv
