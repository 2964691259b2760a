#include "comparison/formcjzs.h"

namespace qv {

Formcjzs::Formcjzs(QWidget *parent) : QWidget(parent) {}

}  // namespace qv
